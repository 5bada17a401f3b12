#pragma once

#include "app/wemunit.h"
#include "tests/app/stationstore.h"
#include "tests/support/commandsite.h"
#include "tests/support/modalscript.h"
#include "visual/viseditorsgroup.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"
#include "visual/visuniteditor.h"

#include <QString>

// A command site whose screen shows one unit: the tabs "Tabs" with the page "Page", on it
// the visual "Silo4" of the plant's unit (line.plant.unit, "Silo 4") holding the device
// picture "Silo4Picture" of the test's class, and the unit panel "UnitPanel" in the
// editors group "Editors". The test adds its devices and their simulator tags, then
// opens the site and logs the operator in:
//
//     struct Site : UnitPanelSite<VisZDVA> { EqZDVA *valve = line.plant.add(new EqZDVA); ... };
//     Site site;
//     QCOMPARE(site.openAndRun("Иванов", "секрет"), QString());
//     ModalScript modals;
//     site.logIn(modals, "Иванов", "секрет");
template <class Picture>
struct UnitPanelSite : CommandSite
{
    VisTabs *tabs = new VisTabs;
    VisTabPage *page = new VisTabPage;
    WemUnit *unitVisual = new WemUnit;
    Picture *picture = new Picture;
    VisEditorsGroup *editors = new VisEditorsGroup;
    VisUnitEditor *unitPanel = new VisUnitEditor;

    UnitPanelSite()
    {
        tabs->setObjectName(QStringLiteral("Tabs"));
        page->setObjectName(QStringLiteral("Page"));
        unitVisual->setObjectName(QStringLiteral("Silo4"));
        unitVisual->setEquipment(WemLink(line.plant.unit));
        picture->setObjectName(QStringLiteral("Silo4Picture"));
        editors->setObjectName(QStringLiteral("Editors"));
        unitPanel->setObjectName(QStringLiteral("UnitPanel"));
        if (!station.screens->addChild(tabs) || !tabs->addChild(page) || !page->addChild(unitVisual)
            || !unitVisual->addChild(picture) || !station.screens->addChild(editors) || !editors->addChild(unitPanel))
            qFatal("UnitPanelSite: the screen does not fit together");
    }

    // Opens the message database with the operator in it, connects the plant to the
    // simulator, runs it and reads once; empty when it worked, else what went wrong.
    QString openAndRun(const QString &operatorName, const QString &password)
    {
        if (!isValid())
            return errorText();
        const QString opened = openWithOperator(operatorName, password);
        if (!opened.isEmpty())
            return opened;
        if (!line.connect())
            return QStringLiteral("the plant did not connect to the simulator");
        line.plant.run();
        return line.tick() ? QString() : QStringLiteral("the plant's first cycle failed");
    }

    // Starts the station and logs the operator in through the login dialog.
    void logIn(ModalScript &modals, const QString &operatorName, const QString &password)
    {
        station.start();
        modals.answer(typeLogin(operatorName, password));
        station.loginNow();
    }
};
