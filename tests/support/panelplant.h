#pragma once

#include "app/visualproject.h"
#include "core/wemuser.h"
#include "core/wemuserexrecords.h"
#include "equipment/vismchbcontrolconfirm.h"
#include "tests/support/confirmationanswer.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/wemtest.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>

#include <functional>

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
    // An extended user "Сидоров" (id 12) whose one rule allows exactly this operation:
    // a command that asks for another right is refused.
    void allowOnly(const QString &operation) { ruleOnly(operation, true); }
    // The same user whose one rule denies what the pattern matches.
    void denyOnly(const QString &pattern) { ruleOnly(pattern, false); }
    void ruleOnly(const QString &operation, bool allowed)
    {
        WemAccessRule rule;
        rule.places = QStringLiteral("*");
        rule.expr = operation;
        rule.allowed = allowed;
        project.user()->setExtended(QStringLiteral("Сидоров"), 12, QStringLiteral("Весовая"),
                                    QList<WemAccessRuleList>{WemAccessRuleList{rule}}, {}, {});
    }
    // The same user whose rules, in order, allow ("+") or deny ("-") the operations.
    void rules(const QStringList &rules)
    {
        WemAccessRuleList list;
        for (const QString &text : rules) {
            WemAccessRule rule;
            rule.places = QStringLiteral("*");
            rule.expr = text.mid(1);
            rule.allowed = text.startsWith(QLatin1Char('+'));
            list << rule;
        }
        project.user()->setExtended(QStringLiteral("Сидоров"), 12, QStringLiteral("Весовая"),
                                    QList<WemAccessRuleList>{list}, {}, {});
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

