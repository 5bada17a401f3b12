#pragma once

#include "app/vispanel.h"
#include "app/visualproject.h"
#include "core/wemmessagedescription.h"
#include "core/wemparameter.h"
#include "equipment/eqmdta.h"
#include "equipment/eqparameters.h"
#include "equipment/eqvarset.h"
#include "messages/eqmessages.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/fakecardreader.h"
#include "tests/support/testequipment.h"
#include "visual/useractioncontroller.h"
#include "visual/visgroupctrl.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

// A controller for the indicators' clicks that records what it is told: the maps of
// confirmAction and actionDone, and doAction's; confirmAction answers `confirms`.
class RecordingController : public UserActionController
{
public:
    explicit RecordingController(QObject *parent = nullptr)
        : UserActionController(parent)
    {
    }

    bool confirms = true;
    QList<UserActionParams> confirmed;
    QList<UserActionParams> done;

    bool canBeChildOf(Component *parent, int) override { return qobject_cast<VisGroupCtrl *>(parent) != nullptr; }
    bool doAction(QObject *, UserActionParams params) override
    {
        done << params;
        return true;
    }
    bool confirmAction(UserActionParams params) override
    {
        confirmed << params;
        return confirms;
    }
    bool actionDone(UserActionParams params) override
    {
        done << params;
        return true;
    }
};

// A small running plant with a screen for labels and indicators, all on the plant's
// controller: in the folder "Plant" (tag path "Line") the variable set "Vars" (V0 .. V5,
// all 0), the parameter set "Params" titled "Силос 1" (0 the heading "Режим", 1
// "Уставка" on Line.SetPoint with the transform /10 and one decimal, 2 "Привод" on
// Line.Drive with the values 0=Выкл and 1=Вкл, 3 "Потерян" on a tag that is not there),
// the message object "Alarms" (text "Перегрев" while Line.Hot is 1); in the unit the
// analog sensor "T1"; and the screens "Screens" with the page "Page" and the controller
// group "Ctrl" holding "Ctrl/Rec". The user "Иванов" may set parameters (right 4).
//
//     IndicatorScreen screen;
//     auto *label = screen.add(new VisLabel, "L1");
//     screen.run();
struct IndicatorScreen
{
    EquipmentPlant plant;
    FakeCardReader reader;
    EqVarSet *vars = new EqVarSet;
    EqParameters *params = new EqParameters;
    EqMessages *alarms = new EqMessages;
    EqMDTA *sensor = new EqMDTA;
    VisualProject screens;
    VisPanel *page = new VisPanel;
    VisGroupCtrl *group = new VisGroupCtrl;
    RecordingController *controller = new RecordingController;

    IndicatorScreen()
    {
        vars->setVarNames({"V0", "V1", "V2", "V3", "V4", "V5"});
        for (int i = 0; i < 6; ++i)
            plant.provider.addTag(QStringLiteral("Line.V%1").arg(i), IWemCurrentTag::TagInt, 0);
        plant.addToFolder(vars, "Vars");

        params->setTitle(QStringLiteral("Силос 1"));
        params->setParameters({testParameter("Режим", ""), testParameter("Уставка", "SetPoint", {}, {"/10"}, 1),
                               testParameter("Привод", "Drive", {"0=Выкл", "1=Вкл"}),
                               testParameter("Потерян", "Lost")});
        plant.provider.addTag("Line.SetPoint", IWemCurrentTag::TagInt, 125);
        plant.provider.addTag("Line.Drive", IWemCurrentTag::TagInt, 1);
        plant.addToFolder(params, "Params");

        WemMessageDescription hot;
        hot.text = QStringLiteral("Перегрев");
        hot.tagName = QStringLiteral("Hot");
        hot.rule = 0;
        hot.value = 1;
        alarms->setMessages({hot});
        plant.provider.addTag("Line.Hot", IWemCurrentTag::TagInt, 0);
        plant.addToFolder(alarms, "Alarms");

        plant.add(sensor, "T1");
        plant.provider.addTag("Line.MDTA_T1_Sost", IWemCurrentTag::TagInt, 0);
        plant.provider.addTag("Line.MDTA_T1_Value", IWemCurrentTag::TagInt, 0);

        screens.setObjectName("Screens");
        screens.setCardReader(WemLink(&reader));
        page->setObjectName("Page");
        group->setObjectName("Ctrl");
        controller->setObjectName("Rec");
        if (!screens.addChild(page) || !screens.addChild(group) || !group->addChild(controller))
            qFatal("IndicatorScreen: the screen does not fit together");
        screens.user()->setClassic(QStringLiteral("Иванов"), 5, {4});
    }
    ~IndicatorScreen()
    {
        stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Puts a visual on the page.
    template <class Visual>
    Visual *add(Visual *visual, const QString &name)
    {
        visual->setObjectName(name);
        if (!page->addChild(visual))
            qFatal("IndicatorScreen: the visual does not fit on the page");
        return visual;
    }

    // Equipment, then screens, then the controller's cycle, and one refresh.
    void run()
    {
        plant.group.start(&plant.controller);
        screens.start(&plant.controller);
        plant.controller.start();
        running = true;
        EquipmentPlant::tick();
    }
    void stop()
    {
        if (!running)
            return;
        running = false;
        screens.workStop();
        plant.group.workStop();
    }
    static void tick(int cycles = 1) { EquipmentPlant::tick(cycles); }
    void setVar(int i, int value) { plant.provider.setValue(QStringLiteral("Line.V%1").arg(i), value); }

    bool running = false;
};
