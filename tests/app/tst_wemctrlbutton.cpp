/*
 * Tests a button that asks an optional action controller before it accepts a click, and the simple
 * AcSvetofor indicator. The click tests build a Screen, whose stored actions connect the button's
 * start() and stop() to a Receiver, while AnsweringController stands in for the controller and
 * decides the answer. A click thus runs from the push button through doAction() to the caption and
 * the recorded calls. The tests of enabling use a ProcessController moved on by WemClock, because
 * the button changes its enabled state on the controller's refresh.
 */
#include "tests/support/wemtest.h"

#include "app/acsvetofor.h"
#include "app/visualproject.h"
#include "app/wemctrlbutton.h"
#include "app/wemimagebox.h"
#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemaction.h"
#include "core/wemclock.h"
#include "tests/support/fakeprocessclient.h"
#include "visual/useractioncontroller.h"
#include "visual/visgroupctrl.h"
#include "visual/vislayoutpage.h"
#include "visual/vistabpage.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <functional>
#include <memory>

namespace {

// A controller that answers as the test says and records what it was handed.
class AnsweringController : public UserActionController
{
    Q_OBJECT
public:
    bool answer = true;
    // One entry is added here and in maps for each doAction() call, so the same index in both
    // belongs to the same click. The pointers are only compared: a visual may have been deleted
    // since.
    QList<QObject *> visuals;
    QList<UserActionParams> maps;
    // Runs inside doAction, where the real controllers wait in a modal window.
    std::function<void()> whileAsking;

    // Only a VisGroupCtrl is accepted as parent, which is why Screen puts a group between the
    // project and the controller.
    bool canBeChildOf(Component *parent, int) override { return qobject_cast<VisGroupCtrl *>(parent) != nullptr; }
    bool doAction(QObject *visual, UserActionParams params) override
    {
        visuals << visual;
        maps << params;
        // The call is recorded before the callback runs, and answer is read after it, so a
        // callback can still change the answer for the click in progress.
        if (whileAsking)
            whileAsking();
        return answer;
    }
    // These two answer without recording anything, so the size of visuals counts doAction() calls
    // alone.
    bool confirmAction(UserActionParams) override { return answer; }
    bool actionDone(UserActionParams) override { return answer; }
};

// Records which of the button's signals reached it through the stored actions.
class Receiver : public Component
{
    Q_OBJECT
public:
    QStringList calls;
public slots:
    void turnOn() { calls << "on"; }
    void turnOff() { calls << "off"; }
};

// A page with the button, a controller group with a controller, and a receiver whose
// slots the button's stored actions call.
struct Screen
{
    // The components made with new are handed to the project's tree in the constructor, and Screen
    // deletes none of them itself. The receiver is a plain member outside that tree and is reached
    // only through the stored actions.
    VisualProject project;
    VisLayoutPage *page = new VisLayoutPage;
    WemCtrlButton *button = new WemCtrlButton;
    VisGroupCtrl *group = new VisGroupCtrl;
    AnsweringController *controller = new AnsweringController;
    Receiver receiver;

    Screen()
    {
        page->setObjectName("page");
        button->setObjectName("button");
        group->setObjectName("ctrl");
        controller->setObjectName("answering");
        receiver.setObjectName("receiver");
        // addChild() can refuse a child, and a half-built screen would make the later checks
        // meaningless, so the run is aborted here.
        if (!project.addChild(page) || !page->addChild(button) || !project.addChild(group)
            || !group->addChild(controller))
            qFatal("the screen does not fit together");
        // These two links are the stored actions each Screen starts with; tests that count actions
        // begin from 2.
        link(QStringLiteral("start()"), QStringLiteral("turnOn()"));
        link(QStringLiteral("stop()"), QStringLiteral("turnOff()"));
    }
    void link(const QString &signal, const QString &slot)
    {
        auto *action = new WemAction;
        action->setSignal(signal);
        action->setSlot(slot);
        action->setReceiver(&receiver);
        if (!button->addAction(action))
            qFatal("the action was refused");
    }
    // Starts the button alone, as the project's start would reach it.
    void startButton(ProcessController *controller = nullptr) { static_cast<Component *>(button)->start(controller); }
    // The mouse click goes to the inner push button, so Qt toggles a checkable one before the
    // button's own handling of the click begins.
    void click() { QTest::mouseClick(button->button(), Qt::LeftButton); }
};

QIcon::State stateOf(bool checked)
{
    return checked ? QIcon::On : QIcon::Off;
}

} // namespace

class TestWemCtrlButton : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // initTestCase() runs before the other tests, as it must: createComponent() finds classes
        // by name, and the icon tests give picture names without a directory.
        registerComponentClasses();
        imagesPath = QStringLiteral(WEM_IMAGES_DIR "/");
    }

    void aNewButtonIsAnUncheckableOffButton()
    {
        // The component is made by name, as a string, and comes back as a plain Component. The
        // cast yields null for any other class, so it is verified before use.
        std::unique_ptr<Component> made(createComponent("WemCtrlButton"));
        auto *button = qobject_cast<WemCtrlButton *>(made.get());
        QVERIFY(button);
        QCOMPARE(button->widget(), static_cast<QWidget *>(button->button()));
        QCOMPARE(button->textSelected(), QString("On"));
        QCOMPARE(button->textUnselected(), QString("Off"));
        QCOMPARE(button->button()->text(), QString("Off"));
        QCOMPARE(button->enableState(), WemCtrlButton::All);
        QVERIFY(!button->checkable());
        QCOMPARE(button->button()->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(button->button()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QVERIFY(button->iconOff().isEmpty());
        QVERIFY(button->controller().object() == nullptr);

        // Geometry lives in the push button.
        button->setProperty("pos", QPoint(12, 30));
        button->setProperty("size", QSize(90, 40));
        QCOMPARE(button->button()->geometry(), QRect(12, 30, 90, 40));
        // The state is given by its key name, so this also checks that the property system can
        // turn the text into the enum value.
        button->setProperty("enableState", "Working");
        QCOMPARE(button->enableState(), WemCtrlButton::Working);
    }

    void aClickShowsTheNewStateAndEmitsItsSignal_data()
    {
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("withController");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("captions");
        // The button starts unchecked, so three clicks on a checkable one give checked, unchecked,
        // checked: start(), stop(), start(), with the selected caption shown after the first and
        // third.
        QTest::newRow("checkable, no controller")
            << true << false << QStringList{"on", "off", "on"} << QStringList{"Пуск идёт", "Стоп", "Пуск идёт"};
        QTest::newRow("checkable, agreeing controller")
            << true << true << QStringList{"on", "off", "on"} << QStringList{"Пуск идёт", "Стоп", "Пуск идёт"};
        // Not checkable: every click reports the unchecked state.
        QTest::newRow("plain, no controller")
            << false << false << QStringList{"off", "off", "off"} << QStringList{"Стоп", "Стоп", "Стоп"};
        QTest::newRow("plain, agreeing controller")
            << false << true << QStringList{"off", "off", "off"} << QStringList{"Стоп", "Стоп", "Стоп"};
    }
    void aClickShowsTheNewStateAndEmitsItsSignal()
    {
        QFETCH(bool, checkable);
        QFETCH(bool, withController);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, captions);
        Screen screen;
        screen.button->setCheckable(checkable);
        screen.button->setTextSelected("Пуск идёт");
        screen.button->setTextUnselected("Стоп");
        if (withController)
            screen.button->setController(WemLink(screen.controller));
        // The link is set before the start.
        screen.startButton();
        QStringList shown;
        // The captions are gathered click by click, because each click overwrites the text;
        // comparing only the last would miss a wrong one in between.
        for (int i = 0; i < calls.size(); ++i) {
            screen.click();
            shown << screen.button->button()->text();
        }
        QCOMPARE(screen.receiver.calls, calls);
        QCOMPARE(shown, captions);
        // The controller is asked exactly once per click, or not at all when the button is not
        // linked to it, even though it exists on the screen.
        QCOMPARE(screen.controller->visuals.size(), withController ? calls.size() : 0);
        if (withController) {
            QCOMPARE(screen.controller->visuals.first(), static_cast<QObject *>(screen.button));
            // The button identifies itself as the visual and adds no parameters of its own.
            QVERIFY(screen.controller->maps.first().isEmpty());
        }
    }

    void aRefusingControllerStopsTheClick()
    {
        Screen screen;
        screen.button->setCheckable(true);
        screen.button->setController(WemLink(screen.controller));
        screen.controller->answer = false;
        screen.startButton();
        screen.click();
        // The push button toggled by itself; caption and signals stay.
        QVERIFY(screen.button->button()->isChecked());
        QCOMPARE(screen.button->button()->text(), QString("Off"));
        QVERIFY(screen.receiver.calls.isEmpty());
        QCOMPARE(screen.controller->visuals.size(), 1);

        // The refused click left the push button checked, so this one unchecks it. The receiver
        // therefore gets "off" without ever having had an "on".
        screen.controller->answer = true;
        screen.click();
        QCOMPARE(screen.receiver.calls, QStringList{"off"});
    }

    void aControllerDeletedAfterTheStartRefusesTheClick()
    {
        Screen screen;
        screen.button->setController(WemLink(screen.controller));
        screen.startButton();
        // A button that never had a controller lets its clicks through. One whose controller has
        // gone since the start must not be treated the same way, or deleting the controller would
        // lift the check.
        delete screen.controller;
        screen.controller = nullptr;
        screen.click();
        QVERIFY(screen.receiver.calls.isEmpty());
        QCOMPARE(screen.button->button()->text(), QString("Off"));
    }

    void aButtonDeletedWhileItsControllerAsksEndsTheClick()
    {
        // The operator's stop, confirmed while the rights check waits, takes the screens
        // with it.
        Screen screen;
        screen.button->setController(WemLink(screen.controller));
        screen.startButton();
        // The click deletes the button, which leaves screen.button dangling. The QPointer turns
        // null instead, so the checks after the click use that.
        QPointer<WemCtrlButton> button = screen.button;
        QPointer<QPushButton> push = screen.button->button();
        // The answer stays true, so it is not a refusal that ends this click: after doAction()
        // returns, the button's code must notice that its object is gone before touching the
        // caption or emitting a signal.
        screen.controller->whileAsking = [&] { delete button.data(); };
        QTest::mouseClick(push, Qt::LeftButton);
        QVERIFY(button.isNull());
        QVERIFY(screen.receiver.calls.isEmpty());
    }

    void aLinkToSomethingElseThanAControllerRefusesTheClick()
    {
        QVERIFY(QDir().mkpath("logs"));
        QFile ini("logger.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The refusal is logged by the controller link the control buttons share.
        ini.write("[WARN]\nWemCtrlButton=1\nVisControllerLink=1\n");
        // Closing flushes the settings to disk before the logger is initialised. The file and the
        // logs directory are relative to the working directory of the test.
        ini.close();
        initClassLogger("./logs/");
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        // The spy is captured by reference, so the search sees entries logged after this point. It
        // looks for a part of the first signal argument, which lets the message carry other text
        // around it.
        auto loggedText = [&logged](const QString &text) {
            for (const QList<QVariant> &entry : logged) {
                if (entry.at(0).toString().contains(text))
                    return true;
            }
            return false;
        };

        Screen screen;
        // The page is a valid component, but no action controller. Such a link must refuse clicks
        // and not count as having no controller.
        screen.button->setController(WemLink(screen.page));
        screen.startButton();
        screen.click();
        QVERIFY(screen.receiver.calls.isEmpty());
        QCOMPARE(screen.button->button()->text(), QString("Off"));
        QVERIFY(loggedText("это не контроллер действий"));
        QVERIFY(loggedText("нажатие отклонено"));

        // Linked again to a real controller, the next start lets the clicks through.
        screen.button->workStop();
        screen.button->setController(WemLink(screen.controller));
        screen.startButton();
        screen.click();
        QCOMPARE(screen.receiver.calls, QStringList{"off"});
    }

    void theCaptionSettersShowOnlyTheCaptionOfTheCurrentState()
    {
        WemCtrlButton button;
        button.setCheckable(true);
        button.setTextSelected("Работа");
        QCOMPARE(button.button()->text(), QString("Off"));
        button.setTextUnselected("Ожидание");
        QCOMPARE(button.button()->text(), QString("Ожидание"));
        // setChecked() changes the state without a click. The next setter must look at the state
        // at the time of its call, so now the selected caption is shown and the unselected one is
        // only stored.
        button.button()->setChecked(true);
        button.setTextSelected("Работа 2");
        QCOMPARE(button.button()->text(), QString("Работа 2"));
        button.setTextUnselected("Ожидание 2");
        QCOMPARE(button.button()->text(), QString("Работа 2"));
    }

    void enabledAsTheEnableStateSaysForTheCycleState_data()
    {
        QTest::addColumn<int>("enableState");
        QTest::addColumn<bool>("whileIdle");
        QTest::addColumn<bool>("whileWorking");
        // The enum travels as an int, which a test column can hold without a metatype declaration,
        // and is cast back in the test.
        QTest::newRow("None") << int(WemCtrlButton::None) << false << false;
        QTest::newRow("All") << int(WemCtrlButton::All) << true << true;
        QTest::newRow("Sleep") << int(WemCtrlButton::Sleep) << true << false;
        QTest::newRow("Working") << int(WemCtrlButton::Working) << false << true;
    }
    void enabledAsTheEnableStateSaysForTheCycleState()
    {
        QFETCH(int, enableState);
        QFETCH(bool, whileIdle);
        QFETCH(bool, whileWorking);
        ProcessController controller;
        FakeProcessClient client;
        controller.setUp(QString(), QString(), nullptr);
        // The controller is given the address of a local object, so it must be stopped before the
        // test returns and the client is destroyed.
        controller.addClient(&client);
        WemCtrlButton button;
        button.setEnableState(WemCtrlButton::EnableStates(enableState));
        static_cast<Component &>(button).start(&controller);
        controller.start();
        QCOMPARE(button.button()->isEnabled(), whileIdle);

        // The client asks for work: the cycle connects (no servers) and works.
        client.active = true;
        WemClock::advance(3000);
        // The cycle state is checked before the button, so a cycle that failed to reach Working is
        // reported as such and not as a wrongly enabled button.
        QCOMPARE(controller.state(), int(ProcessController::Working));
        QCOMPARE(button.button()->isEnabled(), whileWorking);

        // And back to idle.
        client.active = false;
        WemClock::advance(3000);
        QCOMPARE(controller.state(), int(ProcessController::Idle));
        QCOMPARE(button.button()->isEnabled(), whileIdle);
        controller.stop();
        button.workStop();
    }

    void aChangedEnableStateWaitsForTheNextRefresh()
    {
        ProcessController controller;
        controller.setUp(QString(), QString(), nullptr);
        WemCtrlButton button;
        button.setEnableState(WemCtrlButton::Sleep);
        static_cast<Component &>(button).start(&controller);
        controller.start();
        QVERIFY(button.button()->isEnabled());
        // Sleep has enabled the button in the idle cycle. Setting None only stores the new value:
        // the push button stays enabled until the clock has moved on by 1000 and a refresh applies
        // it.
        button.setEnableState(WemCtrlButton::None);
        QVERIFY(button.button()->isEnabled());
        WemClock::advance(1000);
        QVERIFY(!button.button()->isEnabled());

        // Stopped, the refresh no longer reaches it.
        button.workStop();
        // All would enable the button at the next refresh, so a button still disabled after
        // another 1000 shows that workStop() ended the refreshes.
        button.setEnableState(WemCtrlButton::All);
        WemClock::advance(1000);
        QVERIFY(!button.button()->isEnabled());
        controller.stop();
    }

    void theIconFollowsBothPictureNames_data()
    {
        QTest::addColumn<QString>("iconOff");
        QTest::addColumn<QString>("iconOn");
        QTest::addColumn<bool>("hasIcon");
        QTest::addColumn<QString>("offPicture");
        QTest::addColumn<QString>("onPicture");
        QTest::newRow("both") << "fan_1.bmp" << "fan_2.bmp" << true << "fan_1.bmp" << "fan_2.bmp";
        // The off picture is the base of the icon: it also serves the checked state if no on
        // picture is named, while an on picture alone gives no icon.
        QTest::newRow("off only: the same picture in both states")
            << "fan_1.bmp" << "" << true << "fan_1.bmp" << "fan_1.bmp";
        QTest::newRow("on only: no icon") << "" << "fan_2.bmp" << false << "" << "";
        QTest::newRow("none") << "" << "" << false << "" << "";
    }
    void theIconFollowsBothPictureNames()
    {
        QFETCH(QString, iconOff);
        QFETCH(QString, iconOn);
        QFETCH(bool, hasIcon);
        QFETCH(QString, offPicture);
        QFETCH(QString, onPicture);
        WemCtrlButton button;
        button.setProperty("iconOff", iconOff);
        button.setProperty("iconOn", iconOn);
        const QIcon icon = button.button()->icon();
        QCOMPARE(!icon.isNull(), hasIcon);
        QCOMPARE(button.button()->iconSize(), QSize(32, 32));
        // Without an icon the expected picture names are empty, and there is nothing to load or
        // compare.
        if (!hasIcon)
            return;
        for (bool checked : {false, true}) {
            QPixmap expected;
            QVERIFY(WemImageBox::loadPixmap(checked ? onPicture : offPicture, expected));
            // The pixmap is asked for at the picture's own size, not the 32 by 32 icon size, so
            // that no scaling disturbs the comparison.
            const QImage shown = icon.pixmap(expected.size(), QIcon::Normal, stateOf(checked)).toImage();
            // QImage treats images of different formats as unequal, so both sides are brought to
            // one format first.
            QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
                     expected.toImage().convertToFormat(QImage::Format_ARGB32));
        }
    }

    void aCopyTakesEverythingThroughTheSetters()
    {
        Screen screen;
        WemCtrlButton *source = screen.button;
        source->setPos(QPoint(5, 6));
        source->setSize(QSize(70, 30));
        source->setMinimumSize(QSize(20, 10));
        source->setMaximumSize(QSize(200, 100));
        source->setTextSelected("Вкл");
        source->setTextUnselected("Выкл");
        source->setIconOff("fan_1.bmp");
        source->setCheckable(true);
        source->setController(WemLink(screen.controller));
        source->setEnableState(WemCtrlButton::Working);

        WemCtrlButton target;
        // The target is checked while the source is not. Its caption comes out right only if the
        // copy updates the push button according to the target's own state.
        target.setCheckable(true);
        target.button()->setChecked(true);
        source->copyContentTo(&target);
        QCOMPARE(target.pos(), QPoint(5, 6));
        QCOMPARE(target.size(), QSize(70, 30));
        QCOMPARE(target.minimumSize(), QSize(20, 10));
        QCOMPARE(target.maximumSize(), QSize(200, 100));
        QCOMPARE(target.textSelected(), QString("Вкл"));
        QCOMPARE(target.textUnselected(), QString("Выкл"));
        // The target is checked: it shows the caption of its own state.
        QCOMPARE(target.button()->text(), QString("Вкл"));
        QCOMPARE(target.iconOff(), QString("fan_1.bmp"));
        QVERIFY(!target.button()->icon().isNull());
        QVERIFY(target.checkable());
        // The link is copied, not the controller: both buttons now refer to the same object.
        QCOMPARE(target.controller().object(), static_cast<Component *>(screen.controller));
        QCOMPARE(target.enableState(), WemCtrlButton::Working);
        // The stored actions come along.
        QCOMPARE(target.actionCount(), 2);
    }

    void anActionIsHeldOnlyOnce()
    {
        Screen screen;
        // This action equals the first one linked by Screen in signal, slot and receiver. The
        // button refuses it and does not take it over, so the test deletes it.
        auto *same = new WemAction;
        same->setSignal("start()");
        same->setSlot("turnOn()");
        same->setReceiver(&screen.receiver);
        QVERIFY(!screen.button->canAddAction(same));
        QVERIFY(!screen.button->addAction(same));
        delete same;
        // Only the slot differs here, which is enough to make it another action. addAction()
        // returns the accepted pointer, and the count goes from 2 to 3; the test no longer deletes
        // it.
        auto *other = new WemAction;
        other->setSignal("start()");
        other->setSlot("turnOff()");
        other->setReceiver(&screen.receiver);
        QVERIFY(screen.button->canAddAction(other));
        QCOMPARE(screen.button->addAction(other), other);
        QCOMPARE(screen.button->actionCount(), 3);
    }

    void theTrafficLightShowsBlackOnEveryCall()
    {
        std::unique_ptr<Component> made(createComponent("AcSvetofor"));
        auto *light = qobject_cast<AcSvetofor *>(made.get());
        QVERIFY(light);
        QCOMPARE(light->box()->size(), QSize(30, 20));
        QVERIFY(light->box()->autoFillBackground());
        QCOMPARE(light->box()->palette().color(QPalette::Window), QColor(Qt::blue));
        QVERIFY(!light->box()->parentWidget());

        light->setProperty("X", 40);
        light->setProperty("Y", 25);
        // Setting X a second time must keep the Y set before: the box ends at (44, 25).
        light->setProperty("X", 44);
        QCOMPARE(light->box()->pos(), QPoint(44, 25));
        QCOMPARE(light->property("Y").toInt(), 25);
        light->setProperty("tagStateName", "Light.Sost");
        QCOMPARE(light->tagStateName(), QString("Light.Sost"));

        // Started without a process controller, the light has a tag name but no index for it,
        // shown as -1.
        light->start(nullptr);
        QCOMPARE(light->phase(), 0);
        QCOMPARE(light->tagIndex(), -1);
        // The phase is 1 after each of the three calls, so it does not step on from call to call.
        // All three colour groups are checked, since a palette can hold a different colour for
        // each.
        for (int call = 0; call < 3; ++call) {
            light->refreshState();
            QCOMPARE(light->phase(), 1);
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                QCOMPARE(light->box()->palette().color(group, QPalette::Window), QColor(Qt::black));
        }

        // Only a project file places it.
        VisualProject project;
        VisTabPage page;
        QVERIFY(!light->canBeChildOf(&project, 1));
        QVERIFY(!light->canBeChildOf(&page, 1));
    }

    void theTrafficLightStartsNoChildrenAndRegistersNoRefresh()
    {
        ProcessController controller;
        controller.setUp(QString(), QString(), nullptr);
        AcSvetofor light;
        light.start(&controller);
        controller.start();
        // The first refresh would turn the box from blue to black. An advance of 1000 is enough to
        // refresh a started WemCtrlButton, so 2000 leaves ample time for one to show.
        WemClock::advance(2000);
        // Still the colour of its construction: nothing called its refresh.
        QCOMPARE(light.box()->palette().color(QPalette::Window), QColor(Qt::blue));
        controller.stop();
    }
};

// The classes with Q_OBJECT are defined in this source file, so their generated meta-object code
// is included after them.
WEM_TEST_MAIN(TestWemCtrlButton)
#include "tst_wemctrlbutton.moc"
