#pragma once

#include "app/visualproject.h"
#include "core/wemuser.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/wemtest.h"

#include <QDir>
#include <QStringList>

// A running plant with what a device sub-panel of the unit panel works with: a message
// store behind the controller for the journal, and a project whose classic user
// "Иванов" (id 5) is logged in. The test adds its device and tags, runs the plant and
// gives the sub-panel init(&controller, &project).
struct PanelPlant : EquipmentPlant
{
    FakeMessageStore store;
    VisualProject project;

    PanelPlant()
    {
        const QDir dir(wemtest::workDir());
        controller.setUp(dir.filePath(QStringLiteral("panel.project.ini")), dir.filePath(QStringLiteral("wemadmin.ini")),
                         &store);
        project.user()->setClassic(QStringLiteral("Иванов"), 5, {});
    }
    // The journal records as "object|text", in order.
    QStringList journal() const
    {
        QStringList texts;
        for (const FakeMessageStore::SavedText &t : store.savedTexts)
            texts << t.objectName + QLatin1Char('|') + t.data;
        return texts;
    }
};
