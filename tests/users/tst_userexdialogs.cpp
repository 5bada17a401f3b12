// The record dialogs of the user administration: their titles, rows and modes, and what
// their read operations give back for what the administrator typed or chose.

#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include "users/userexgroupdlg.h"
#include "users/userexusergroupdlg.h"
#include "users/userexuserinfo.h"
#include "users/userexuserruledlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <limits>
#include <memory>

namespace {

// The ids 4 and 9 match no list position, so a getter that returned an index in place of an id
// would be caught: "Инженеры" is at index 1 here, at index 2 in the parent choice, and has id 9.
WemRulesGroupList dialogGroups()
{
    WemRulesGroupList groups;
    groups << WemRulesGroup{4, QStringLiteral("Операторы"), 0} << WemRulesGroup{9, QStringLiteral("Инженеры"), 4};
    return groups;
}

// The captions of the visible rows, top to bottom.
QStringList visibleCaptions(QDialog *dialog)
{
    // isVisible() is true only when the parent window is shown too, so without this call each
    // label would be skipped and the list would come back empty. Showing also lets the layout
    // place the labels, which the sort by y() relies on.
    dialog->show();
    QList<QLabel *> labels;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->isVisible())
            labels << label;
    }
    // findChildren() follows the object tree, not the screen, so the labels are put in order by
    // position. y() is relative to a label's parent, so labels are comparable only when they share
    // one.
    std::sort(labels.begin(), labels.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
    QStringList captions;
    for (QLabel *label : labels)
        captions << label->text();
    dialog->hide();
    return captions;
}

// Matches the whole caption exactly and gives nullptr if no button has it. The callers click the
// result at once, so the caption must exist in the dialog. The button stays owned by the dialog.
QPushButton *buttonOf(QDialog *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// Each test builds its own dialog, fills it through setters or its widgets, and reads it back
// through the getters, so the tests share no state and can run in any order. QTest runs a test
// once for every row of the function with the same name and the ending _data.
class TestUserExDialogs : public QObject
{
    Q_OBJECT
private slots:
    // The captions must be listed in screen order, since they are compared as a whole list. The
    // two rule modes differ in what they drop: the group rule loses the workplace row, the card
    // rule loses the number and the permission.
    void dialogsHaveTheirTitlesRowsAndSize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("new user") << "user" << "Пользователь"
                                  << QStringList{"Имя/логин", "Пароль", "ФИО", "Рабочее место"};
        QTest::newRow("new group") << "group" << "Группа" << QStringList{"Название группы", "Родительская группа"};
        QTest::newRow("membership") << "membership" << "Группа" << QStringList{"Группа", "Рабочее место"};
        QTest::newRow("rule") << "rule" << "Правило" << QStringList{"№", "Выражение", "Рабочее место", "Разрешено"};
        QTest::newRow("group rule") << "group rule" << "Правило" << QStringList{"№", "Выражение", "Разрешено"};
        QTest::newRow("card rule") << "card rule" << "Правило" << QStringList{"Выражение", "Рабочее место"};
    }

    void dialogsHaveTheirTitlesRowsAndSize()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        std::unique_ptr<QDialog> dialog;
        if (kind == "user") {
            dialog.reset(new UserExUserInfo);
        } else if (kind == "group") {
            dialog.reset(new UserExGroupDlg);
        } else if (kind == "membership") {
            dialog.reset(new UserExUserGroupDlg);
        } else {
            // Kept under its own type because the mode setters are not part of QDialog. The mode
            // is set before the pointer is handed to the owner, and any kind not named above ends
            // up in this branch.
            auto *rule = new UserExUserRuleDlg;
            if (kind == "group rule")
                rule->setGroupRuleMode();
            if (kind == "card rule")
                rule->setCardRuleMode();
            dialog.reset(rule);
        }
        QCOMPARE(dialog->windowTitle(), title);
        // This check also shows and hides the dialog, so the layout has already been applied when
        // the sizes are compared below.
        QCOMPARE(visibleCaptions(dialog.get()), captions);
        QCOMPARE(dialog->width(), 300);
        // The height is fixed to what the rows need.
        QCOMPARE(dialog->minimumHeight(), dialog->maximumHeight());
        QCOMPARE(dialog->height(), dialog->layout()->sizeHint().height());
        QVERIFY(screenfit::fits(dialog.get()));
        QCOMPARE(screenfit::cutCaptions(dialog.get()), QStringList());
    }

    void applyAcceptsAndCancelRejects()
    {
        UserExUserInfo dialog;
        buttonOf(&dialog, "Применить")->click();
        // A new dialog's result is 0, so the value 1 of Accepted can only come from the click.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        dialog.setResult(0);
        buttonOf(&dialog, "Отмена")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void newUserGivesWhatWasTypedAndMasksThePassword()
    {
        UserExUserInfo dialog;
        // Empty fields are accepted and passed on as they are.
        QVERIFY(dialog.login().isEmpty() && dialog.password().isEmpty() && dialog.fullName().isEmpty()
                && dialog.places().isEmpty());
        // The echo mode changes only what is drawn. text() still holds the typed characters, which
        // is why password() is compared with plain text further down.
        QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
        // Quotes, a semicolon and a comment mark must come back unchanged, which shows that the
        // dialog neither escapes nor strips what was typed.
        dialog.loginEdit()->setText("O'Brien \"; DROP TABLE USERS; --");
        dialog.passwordEdit()->setText("Пароль 1");
        dialog.fullNameEdit()->setText("Иванов И. И.");
        dialog.placesEdit()->setText("Пульт*;Весовая");
        QCOMPARE(dialog.login(), QString("O'Brien \"; DROP TABLE USERS; --"));
        QCOMPARE(dialog.password(), QString("Пароль 1"));
        QCOMPARE(dialog.fullName(), QString("Иванов И. И."));
        QCOMPARE(dialog.places(), QString("Пульт*;Весовая"));
    }

    void newGroupOffersNoParentFirstThenEveryGroup()
    {
        UserExGroupDlg dialog;
        dialog.setGroupData("Смена", dialogGroups());
        QCOMPARE(dialog.groupName(), QString("Смена"));
        QComboBox *parents = dialog.parentChoice();
        // Two groups give three entries: a blank one at index 0, then the groups in list order.
        // Index 2 is therefore the second group, with id 9, and the blank entry stands for parent
        // id 0.
        QCOMPARE(parents->count(), 3);
        QCOMPARE(parents->itemText(0), QString());
        QCOMPARE(parents->itemText(2), QString("Инженеры"));
        QCOMPARE(parents->currentIndex(), 0);
        QCOMPARE(dialog.parentGroupId(), 0);
        parents->setCurrentIndex(2);
        QCOMPARE(dialog.parentGroupId(), 9);
        // A second fill starts over.
        dialog.setGroupData(QString(), {});
        // Only the blank entry is left. A fill that appended without clearing would give 4 entries
        // here, and the parent chosen before, 9, must not survive either.
        QCOMPARE(parents->count(), 1);
        QCOMPARE(dialog.parentGroupId(), 0);
    }

    void membershipChoosesAGroupByExactName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<int>("id");
        QTest::newRow("present") << "Инженеры" << true << 9;
        QTest::newRow("other case") << "инженеры" << false << 0;
        QTest::newRow("gone") << "Удалённая" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
    }

    void membershipChoosesAGroupByExactName()
    {
        QFETCH(QString, name);
        QFETCH(bool, chosen);
        QFETCH(int, id);
        UserExUserGroupDlg dialog;
        dialog.setGroups(dialogGroups());
        // A new membership starts at the first group.
        QCOMPARE(dialog.groupName(), QString("Операторы"));
        QCOMPARE(dialog.groupId(), 4);
        // The first group is already chosen at this point, so a name that is not found must clear
        // that choice. With "инженеры" the id has to become 0; staying at 4 would put the user
        // into a group nobody picked.
        dialog.setGroupName(name);
        QCOMPARE(dialog.hasGroup(), chosen);
        QCOMPARE(dialog.groupId(), id);
        QCOMPARE(dialog.groupName(), chosen ? name : QString());
        dialog.setPlaces("Пульт 1");
        QCOMPARE(dialog.places(), QString("Пульт 1"));
    }

    void membershipWithoutGroupsHasNone()
    {
        UserExUserGroupDlg dialog;
        // With an empty list there is no first group to start from, so the dialog reports the same
        // state as after a name that was not found.
        dialog.setGroups({});
        QVERIFY(!dialog.hasGroup());
        QCOMPARE(dialog.groupId(), 0);
        QCOMPARE(dialog.groupName(), QString());
    }

    // The number does not survive as such, only its sign counts: 7 is shown as "да" and read back
    // as 1, -3 is shown as "нет" and read back as 0.
    void ruleAllowedIsNoOrYes_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("allowed");
        QTest::newRow("1") << 1 << "да" << 1;
        QTest::newRow("any positive") << 7 << "да" << 1;
        QTest::newRow("0") << 0 << "нет" << 0;
        QTest::newRow("negative") << -3 << "нет" << 0;
    }

    void ruleAllowedIsNoOrYes()
    {
        QFETCH(int, value);
        QFETCH(QString, shown);
        QFETCH(int, allowed);
        UserExUserRuleDlg dialog;
        QCOMPARE(dialog.allowedChoice()->currentText(), QString("нет"));
        dialog.setAllowed(value);
        QCOMPARE(dialog.allowedChoice()->currentText(), shown);
        QCOMPARE(dialog.allowed(), allowed);
    }

    // A QSpinBox runs from 0 to 99 by default and clamps what it is given. Without a wider range
    // 150 would read back as 99 and -5 as 0, and saving an untouched rule would change its order.
    void ruleOrderTakesTheWholeRangeOfTheColumn_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("beyond 99") << 150;
        QTest::newRow("negative") << -5;
        QTest::newRow("smallest") << std::numeric_limits<int>::min();
        QTest::newRow("largest") << std::numeric_limits<int>::max();
    }

    void ruleOrderTakesTheWholeRangeOfTheColumn()
    {
        QFETCH(int, order);
        UserExUserRuleDlg dialog;
        QCOMPARE(dialog.order(), 0);
        dialog.setOrder(order);
        QCOMPARE(dialog.order(), order);
    }

    void ruleGivesWhatWasTyped()
    {
        UserExUserRuleDlg dialog;
        dialog.setExpression("Пользователи~*;*~Параметры");
        dialog.setPlaces("Пульт 1");
        QCOMPARE(dialog.expression(), QString("Пользователи~*;*~Параметры"));
        QCOMPARE(dialog.places(), QString("Пульт 1"));
    }

    void ruleKeptOutOfTheRightsStaysSoUnlessChanged()
    {
        UserExUserRuleDlg dialog;
        dialog.setAllowed(1);
        // Adds a third entry and selects it over the "да" set before. allowed() then returns the
        // given 2 itself, where setAllowed() would have reduced a positive number to 1.
        dialog.keepInactive(2);
        QCOMPARE(dialog.allowedChoice()->count(), 3);
        QCOMPARE(dialog.allowedChoice()->currentText(), UserExUserRuleDlg::inactiveText());
        QCOMPARE(dialog.allowed(), 2);
        // Index 1 is "да". Picking it gives up the kept value, so allowed() goes from 2 to 1.
        dialog.allowedChoice()->setCurrentIndex(1);
        QCOMPARE(dialog.allowed(), 1);
        // A fresh dialog has only the two choices.
        UserExUserRuleDlg fresh;
        QCOMPARE(fresh.allowedChoice()->count(), 2);
    }

    void ruleModesAreShorter()
    {
        UserExUserRuleDlg full;
        UserExUserRuleDlg group;
        group.setGroupRuleMode();
        UserExUserRuleDlg card;
        card.setCardRuleMode();
        // The rows go from four to three to two, and the heights must follow strictly. No dialog
        // is shown here, so the mode setter itself has to fix the new height.
        QVERIFY(group.height() < full.height());
        QVERIFY(card.height() < group.height());
        // isHidden() tells a widget that was hidden on purpose from one whose window is merely not
        // shown yet. isVisible() would be false for all of them here and prove nothing.
        QVERIFY(group.placesEdit()->isHidden());
        QVERIFY(card.orderBox()->isHidden() && card.allowedChoice()->isHidden());
        QVERIFY(!card.placesEdit()->isHidden());
    }
};

WEM_TEST_MAIN(TestUserExDialogs)
#include "tst_userexdialogs.moc"
