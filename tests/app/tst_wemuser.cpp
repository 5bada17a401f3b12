/*
 * Tests the rights of a signed-in user and the free functions that decide over access rules and
 * card confirmations. A user object has one of three kinds: 0 for nobody, 1 for a classic user
 * with numbered rights, 2 for an extended user with lists of rules. Two tables of rows are shared,
 * so the same cases run once through the user object and once through the free functions. Checks
 * are also followed into two logs, the class logger and a plain text file. The logger is set up
 * once before the first test, and the plain file is removed before each test so that its absence
 * can be checked.
 */
#include "tests/support/threadcputime.h"
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/cp1251.h"
#include "core/wemaccessdecision.h"
#include "core/wemclock.h"
#include "core/wemuser.h"

#include <QFile>
#include <QMetaEnum>
#include <QSignalSpy>

namespace {

// Relative to the working directory; initTestCase creates the folder.
const char *const plainLog = "logs/log.log";
// The plain log repeats this text in every entry and the test compares it character by character,
// so it has to change together with the signature of isPermitted.
const QString checkSignature = QStringLiteral("bool WemUser::isPermitted(WemUser::Privilege, QString) const");

// places and expr hold patterns separated by semicolons, and an empty text sets no limit. The flag
// plays no part in whether the rule applies; it only says what a match means.
WemAccessRule rule(const QString &places, const QString &expr, bool allowed)
{
    WemAccessRule r;
    r.places = places;
    r.expr = expr;
    r.allowed = allowed;
    return r;
}

// A file that cannot be opened gives an empty text, so a missing log shows up as a failed
// comparison in the test. The bytes are decoded from CP1251 because the entries contain Cyrillic.
QString readPlainLog()
{
    QFile file(plainLog);
    return file.open(QIODevice::ReadOnly) ? fromCp1251(file.readAll()) : QString();
}

void removePlainLog()
{
    QFile::remove(plainLog);
}

// The cases of the rights decision over rule lists, shared by the tests of the decision
// function and of the extended user that relies on it.
void addDecisionRows()
{
    // The rows pin down one procedure. Within a list the last matching rule decides. If it allows,
    // the answer is yes and later lists do not matter; if it denies, or nothing matches, the next
    // list is asked. When no list is left the answer is no.
    QTest::addColumn<QList<WemAccessRuleList>>("lists");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("expected");

    const QString place = QStringLiteral("Весовая");
    const WemAccessRule startDenied = rule("*", "Пуск*", false);
    const WemAccessRule startAllowed = rule("*", "Пуск*", true);

    QTest::newRow("no rule lists: nothing allowed") << QList<WemAccessRuleList>() << place << "Пуск М1" << false;
    QTest::newRow("one empty list: nothing allowed")
        << QList<WemAccessRuleList>{WemAccessRuleList()} << place << "Пуск М1" << false;
    QTest::newRow("a deny in the first list leaves it to the next list")
        << QList<WemAccessRuleList>{{startDenied}, {startAllowed}} << place << "Пуск М1" << true;
    QTest::newRow("an allow in the first list stops before a later deny")
        << QList<WemAccessRuleList>{{startAllowed}, {startDenied}} << place << "Пуск М1" << true;
    // Both rules match "Пуск М1" and the later one denies. In the next row the operation is
    // "Стоп", which only the first rule matches, so the same list allows it.
    QTest::newRow("last matching rule of a list decides: deny after allow")
        << QList<WemAccessRuleList>{{rule("*", "*", true), startDenied}} << place << "Пуск М1" << false;
    QTest::newRow("last matching rule of a list decides: rule not matching skipped")
        << QList<WemAccessRuleList>{{rule("*", "*", true), startDenied}} << place << "Стоп" << true;
    QTest::newRow("allow after deny in one list allows")
        << QList<WemAccessRuleList>{{startDenied, startAllowed}} << place << "Пуск М1" << true;
    // The first list ends on a deny and passes the question on, the second has no rule for "Пуск
    // М1", and running out of lists means refusal.
    QTest::newRow("list ending on deny, later list without match: refused")
        << QList<WemAccessRuleList>{{startAllowed, startDenied}, {rule("*", "Стоп", true)}} << place << "Пуск М1"
        << false;
    // The first and the third rule match here. The third stands last and denies, so the allow
    // before it has no effect.
    QTest::newRow("user rule at the end of a list overrides the group rules")
        << QList<WemAccessRuleList>{{rule("", "Пуск*", true), rule("", "Стоп*", true), rule(place, "Пуск*", false)}}
        << place << "Пуск М1" << false;
    QTest::newRow("rule of another place does not apply")
        << QList<WemAccessRuleList>{{rule("Склад", "*", true)}} << place << "Пуск М1" << false;
    QTest::newRow("empty places apply at every place")
        << QList<WemAccessRuleList>{{rule("", "Пуск*", true)}} << place << "Пуск М1" << true;
    QTest::newRow("empty expression applies to every operation")
        << QList<WemAccessRuleList>{{rule(place, "", true)}} << place << "Всё что угодно" << true;
    QTest::newRow("blank expression counts as empty")
        << QList<WemAccessRuleList>{{rule(place, "   ", true)}} << place << "Стоп" << true;
    // "Стоп;;Сброс" splits into three pieces, and the empty one in the middle matches any
    // operation. In the next row the separator at the end of "Стоп;" adds no such piece, otherwise
    // "Пуск М1" would be allowed there too.
    QTest::newRow("empty piece of an operation list matches everything")
        << QList<WemAccessRuleList>{{rule("*", "Стоп;;Сброс", true)}} << place << "Пуск М1" << true;
    QTest::newRow("trailing separator adds no empty piece")
        << QList<WemAccessRuleList>{{rule("*", "Стоп;", true)}} << place << "Пуск М1" << false;
    // In both texts it is the second piece that fits: "Весов?я" matches "Весовая" with the
    // question mark standing for one letter, and "Пуск*" matches the operation.
    QTest::newRow("second pattern of a list matches")
        << QList<WemAccessRuleList>{{rule("Склад;Весов?я", "Стоп;Пуск*", true)}} << place << "Пуск М1" << true;
    QTest::newRow("pattern must match the whole operation")
        << QList<WemAccessRuleList>{{rule("*", "Пуск", true)}} << place << "Пуск М1" << false;
    QTest::newRow("patterns are case-sensitive")
        << QList<WemAccessRuleList>{{rule("*", "пуск*", true)}} << place << "Пуск М1" << false;
    QTest::newRow("place pattern is case-sensitive")
        << QList<WemAccessRuleList>{{rule("весовая", "*", true)}} << place << "Пуск М1" << false;
    QTest::newRow("question mark stands for one character")
        << QList<WemAccessRuleList>{{rule("*", "Пуск М?", true)}} << place << "Пуск М1" << true;
    QTest::newRow("question mark does not stand for two characters")
        << QList<WemAccessRuleList>{{rule("*", "Пуск М?", true)}} << place << "Пуск М12" << false;
    QTest::newRow("bracketed set matches one of its characters")
        << QList<WemAccessRuleList>{{rule("*", "Пуск М[12]", true)}} << place << "Пуск М2" << true;
    QTest::newRow("bracketed set refuses other characters")
        << QList<WemAccessRuleList>{{rule("*", "Пуск М[12]", true)}} << place << "Пуск М3" << false;
    // Blanks around a piece are cut off, but the one inside "Пуск М?" in the rows above still
    // counts.
    QTest::newRow("surrounding blanks of a list are ignored")
        << QList<WemAccessRuleList>{{rule("  Весовая ", " Стоп  ", true)}} << place << "Стоп" << true;
    // A user without a place gets no free pass: "Весовая" does not fit the empty text, although
    // the operation pattern would match.
    QTest::newRow("empty place is admitted only by a pattern that fits it")
        << QList<WemAccessRuleList>{{rule("Весовая", "*", true)}} << QString() << "Стоп" << false;
    QTest::newRow("rules of the first list for another place, second list grants")
        << QList<WemAccessRuleList>{{rule("Склад", "*", true)}, {rule("", "Стоп", true)}} << place << "Стоп"
        << true;

    // As the store gives them: one list shared by the memberships of one group, every list
    // closed by the same rules of the user.
    const WemAccessRuleList endsOnDeny{startAllowed, startDenied};
    // Both memberships carry the same rules, so both refuse. Asking the list a second time must
    // not change the outcome.
    QTest::newRow("one list shared by two memberships, ending on deny")
        << QList<WemAccessRuleList>{endsOnDeny, endsOnDeny} << place << "Пуск М1" << false;
    QTest::newRow("a shared list that refuses, then a list that grants")
        << QList<WemAccessRuleList>{endsOnDeny, endsOnDeny, {startAllowed}} << place << "Пуск М1" << true;
    // Applies to "Пуск М1" alone, without a wildcard. The rows that ask for "Пуск М2" therefore
    // pass over it and fall back on the group rule in front of it.
    const WemAccessRule ownDeny = rule("Вес*", "Пуск М1", false);
    QTest::newRow("the user's deny closing every list overrides each group's allow")
        << QList<WemAccessRuleList>{{startAllowed, ownDeny}, {rule("", "*", true), ownDeny}} << place << "Пуск М1"
        << false;
    // For "Пуск М2" the first list comes down to startDenied and passes on, and the second comes
    // down to startAllowed and grants.
    QTest::newRow("the user's rules closing every list apply nowhere: a later group grants")
        << QList<WemAccessRuleList>{{startDenied, ownDeny}, {startAllowed, ownDeny}} << place << "Пуск М2" << true;
    QTest::newRow("the user's rules close lists of other places: the groups refuse")
        << QList<WemAccessRuleList>{{startDenied, ownDeny}, {startDenied, ownDeny}} << place << "Пуск М2" << false;
    // Both rules have the same texts but opposite flags. Whoever remembers a match by its texts
    // may keep only whether the rule applies, not whether it allows.
    QTest::newRow("rules of one text, denying in one list and allowing in the next")
        << QList<WemAccessRuleList>{{startDenied}, {rule("*", "Пуск*", true)}} << place << "Пуск М1" << true;
    // The first list ends on the deny, the second on the allow. Skipping rules in the second list
    // because they were already tried in the first would leave it without a match and wrongly
    // refuse.
    QTest::newRow("a rule of one text that applies once, and again in the next list")
        << QList<WemAccessRuleList>{{startAllowed, startDenied}, {startDenied, startAllowed}} << place << "Пуск М1"
        << true;
    // The text is put together at run time, so it equals that of startDenied without sharing its
    // storage. The answer must depend on the characters alone.
    QTest::newRow("texts equal but not shared")
        << QList<WemAccessRuleList>{{rule(QString("*"), QString("Пуск") + "*", false)}, {startDenied}} << place
        << "Пуск М1" << false;
}

void addCardConfirmRows()
{
    // An entry has places and an expression but no allow flag, so one matching entry is enough and
    // the order of the entries does not matter.
    QTest::addColumn<WemCardConfirmList>("entries");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("expected");

    const QString place = QStringLiteral("Весовая");
    QTest::newRow("no entries") << WemCardConfirmList() << place << "Пуск М1" << false;
    QTest::newRow("entry for place and operation")
        << WemCardConfirmList{{"Весовая", "Пуск*"}} << place << "Пуск М1" << true;
    QTest::newRow("entry for another operation")
        << WemCardConfirmList{{"Весовая", "Стоп*"}} << place << "Пуск М1" << false;
    QTest::newRow("entry for another place") << WemCardConfirmList{{"Склад", "*"}} << place << "Пуск М1" << false;
    QTest::newRow("empty places and expression: every operation everywhere")
        << WemCardConfirmList{{"", ""}} << place << "Пуск М1" << true;
    // Only the third entry fits: "Вес*" covers the place, and "Пуск М?" covers "Пуск М1" with one
    // character for the question mark.
    QTest::newRow("one matching entry among others is enough")
        << WemCardConfirmList{{"Склад", "*"}, {"*", "Стоп"}, {"Вес*", "Пуск М?"}} << place << "Пуск М1" << true;
    QTest::newRow("case-sensitive operation") << WemCardConfirmList{{"*", "пуск*"}} << place << "Пуск М1" << false;
}

} // namespace

class TestWemUser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath("logs"));
        // The settings must be complete on disk before initClassLogger runs, and close flushes
        // what write has buffered.
        QFile ini("logger.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[INFO]\nWemUser=1\n");
        ini.close();
        initClassLogger("./logs/");
        // The tests below attach signal spies to the logger, which needs an existing object.
        QVERIFY(classLogger());
    }

    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the plain log of another.
    void init()
    {
        removePlainLog();
    }

    // --- the rights list and the enumeration ---

    void rightsListHasTwentyTextsInRightOrder()
    {
        const QStringList &rights = userRightsList();
        QCOMPARE(rights.size(), 20);
        // Rights are numbered from 1 and the list from 0, so right n has its text at n - 1:
        // ZAPUSK_MARSH is 3 and is found at index 2. The plain indices below follow the same rule,
        // so index 6 is right 7.
        QCOMPARE(rights.at(WemUser::ZAPUSK_MARSH - 1),
                 QStringLiteral("Запуск/останов маршрутов; Разрешение на запуск и останов маршрутов"));
        QCOMPARE(rights.at(6), QStringLiteral("Разрешение править пользователя"));
        QCOMPARE(rights.at(15),
                 QStringLiteral("Блокировка оборудования;Разрешение установки и снятия блокировки оборудования/датчиков"));
        QCOMPARE(rights.at(19), QStringLiteral("Запрет графиков;Пользователю не доступны графики"));
        for (const QString &text : rights)
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(text));
    }

    void privilegeEnumerationIsRegistered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::newRow("first") << "ZAPUSK_MASHIN_1" << 1;
        QTest::newRow("routes") << "ZAPUSK_MARSH" << 3;
        QTest::newRow("admin") << "ADMIN" << 6;
        QTest::newRow("special parameters") << "PRM_SPEC1" << 15;
        QTest::newRow("last") << "MCHMODE" << 19;
        QTest::newRow("no check") << "NOT_CHECK" << -1;
    }
    void privilegeEnumerationIsRegistered()
    {
        QFETCH(QString, name);
        QFETCH(int, value);
        const QMetaEnum e = QMetaEnum::fromType<WemUser::Privilege>();
        // These twenty keys do not pair up with the twenty texts of the rights list: NOT_CHECK is
        // one of the keys, and right 20 has a text but no name here.
        QCOMPARE(e.keyCount(), 20);
        // keyToValue returns -1 for an unknown name, which is also the value of NOT_CHECK. Only
        // the flag tells the two apart.
        bool ok = false;
        QCOMPARE(e.keyToValue(qPrintable(name), &ok), value);
        QVERIFY(ok);
    }

    // --- nobody ---

    void nobodyMayDoNothingAndLogsNothing_data()
    {
        QTest::addColumn<int>("right");
        QTest::newRow("no check") << int(WemUser::NOT_CHECK);
        QTest::newRow("right 1") << 1;
        QTest::newRow("right 19") << 19;
        QTest::newRow("right 20") << 20;
    }
    void nobodyMayDoNothingAndLogsNothing()
    {
        QFETCH(int, right);
        WemUser user;
        // Logging is switched on to show that a check without a signed-in user leaves no entry
        // even then, neither in the class logger nor in the plain file.
        user.logChecks = true;
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        QCOMPARE(user.kind, 0);
        // Even NOT_CHECK is refused here, although it passes for a classic user without any
        // rights.
        QVERIFY(!user.isPermitted(WemUser::Privilege(right), "Пуск М1"));
        QCOMPARE(logged.count(), 0);
        QVERIFY(!QFile::exists(plainLog));
        QVERIFY(!user.ownsCard("ABC1"));
        QVERIFY(!user.needsCardConfirm("Пуск М1"));
    }

    void nobodyAfterLogoutOfAnExtendedUser()
    {
        WemUser user;
        // The single rule with empty texts allows every operation at every place, and the card
        // entry likewise covers everything. The refusals after clear can therefore come only from
        // the logout.
        user.setExtended("Петров", 7, "Весовая", {{rule("", "", true)}}, {"ABC1"}, {{"", ""}});
        QVERIFY(user.isPermitted(WemUser::NOT_CHECK, "Пуск М1"));
        user.clear();
        QCOMPARE(user.kind, 0);
        QCOMPARE(user.name, QString());
        QCOMPARE(user.id, 0);
        QVERIFY(user.ruleLists().isEmpty());
        QVERIFY(user.cardCodes().isEmpty());
        QVERIFY(user.cardConfirmList().isEmpty());
        // The work place is the station's; it outlives a logout.
        QCOMPARE(user.place, QStringLiteral("Весовая"));
        QVERIFY(!user.isPermitted(WemUser::NOT_CHECK, "Пуск М1"));
        QVERIFY(!user.ownsCard("ABC1"));
        QVERIFY(!user.needsCardConfirm("Пуск М1"));
    }

    // --- classic users ---

    void classicUserRights_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<int>>("held");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("expected");

        // Only 4 is a usable right in this list. 20, 0 and 25 lie outside the range 1 to 19 and
        // must stay without effect even though the user is given them; the rows below ask for
        // each.
        const QList<int> mixed{4, 20, 0, 25};
        QTest::newRow("held right") << 5 << mixed << 4 << true;
        QTest::newRow("right 20 is never held") << 5 << mixed << 20 << false;
        QTest::newRow("right not listed") << 5 << mixed << 19 << false;
        // NOT_CHECK asks only for a signed-in classic user, so an empty list of rights is enough.
        QTest::newRow("no check passes without rights") << 5 << QList<int>() << int(WemUser::NOT_CHECK) << true;
        QTest::newRow("right 0 is no right") << 5 << mixed << 0 << false;
        QTest::newRow("number above 20 is no right") << 5 << mixed << 25 << false;
        // Only the exact value of NOT_CHECK passes unchecked; other negative numbers are refused.
        QTest::newRow("negative number other than no check") << 5 << QList<int>{1} << -2 << false;
        QTest::newRow("lowest right") << 5 << QList<int>{1} << 1 << true;
        QTest::newRow("highest flag") << 5 << QList<int>{19} << 19 << true;
        QTest::newRow("user 1 holds every right") << 1 << QList<int>() << 6 << true;
        // The user with id 1 is decided before the range is looked at, so right 20, which no list
        // can give, is allowed here.
        QTest::newRow("user 1 holds right 20 too") << 1 << QList<int>() << 20 << true;
        QTest::newRow("user 1 and no check") << 1 << QList<int>() << int(WemUser::NOT_CHECK) << true;
    }
    void classicUserRights()
    {
        QFETCH(int, id);
        QFETCH(QList<int>, held);
        QFETCH(int, right);
        QFETCH(bool, expected);
        WemUser user;
        user.setClassic("Иванов", id, held);
        QCOMPARE(user.kind, 1);
        QCOMPARE(user.name, QStringLiteral("Иванов"));
        QCOMPARE(user.id, id);
        // The operation name plays no part for a classic user.
        QCOMPARE(user.isPermitted(WemUser::Privilege(right), "Пуск М1"), expected);
        QCOMPARE(user.isPermitted(WemUser::Privilege(right), QString()), expected);
    }

    void classicLoginReplacesEarlierRights()
    {
        WemUser user;
        user.setClassic("Иванов", 5, {3, 4});
        // A second login replaces the rights instead of adding to them: 3 and 4 are gone and only
        // 7, which is USERS, remains.
        user.setClassic("Сидоров", 6, {7});
        QVERIFY(!user.isPermitted(WemUser::ZAPUSK_MARSH, "Маршрут"));
        QVERIFY(!user.isPermitted(WemUser::SET_PARAMETERS, "Параметры"));
        QVERIFY(user.isPermitted(WemUser::USERS, "Пользователи"));
    }

    void classicUserHasNoCardsAfterAnExtendedOne()
    {
        WemUser user;
        // There are no rules in this login, yet the cards and the confirmations work, so they do
        // not depend on the access rules.
        user.setExtended("Петров", 7, "Весовая", {}, {"ABC1"}, {{"", ""}});
        QVERIFY(user.ownsCard("ABC1"));
        QVERIFY(user.needsCardConfirm("Пуск М1"));
        user.setClassic("Иванов", 5, {});
        QVERIFY(user.cardCodes().isEmpty());
        QVERIFY(user.cardConfirmList().isEmpty());
        QVERIFY(!user.ownsCard("ABC1"));
        QVERIFY(!user.needsCardConfirm("Пуск М1"));
    }

    void classicChecksGoToTheProgramLogOnly()
    {
        WemUser user;
        user.logChecks = true;
        user.setClassic("Иванов", 5, {4});
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        QVERIFY(user.isPermitted(WemUser::SET_PARAMETERS, "Параметры М1"));
        // One check makes one entry. at(0).at(0) is the first argument of the first signal, the
        // text of that entry.
        QCOMPARE(logged.count(), 1);
        const QString entry = logged.at(0).at(0).toString();
        QVERIFY2(entry.contains("WemUser::isPermitted"), qPrintable(entry));
        QVERIFY2(entry.endsWith("\nПараметры М1\n\n"), qPrintable(entry));
        // logChecks is on, so the missing file shows that classic checks are kept out of the plain
        // log whatever the switch says.
        QVERIFY(!QFile::exists(plainLog));
    }

    // --- extended users ---

    void extendedUserFollowsTheRules_data()
    {
        // The same rows feed decisionRule, so the user object and the free function are held to
        // the same answers.
        addDecisionRows();
    }
    void extendedUserFollowsTheRules()
    {
        QFETCH(QList<WemAccessRuleList>, lists);
        QFETCH(QString, place);
        QFETCH(QString, operation);
        QFETCH(bool, expected);
        WemUser user;
        // Flags of an earlier classic login must not leak into the extended answers.
        user.setClassic("Иванов", 1, {1, 2, 3, 4, 5, 6, 7});
        // The earlier login had id 1, which holds every classic right. Anything left over from it
        // would turn the refusing rows into permissions.
        user.setExtended("Петров", 7, place, lists, {}, {});
        QCOMPARE(user.kind, 2);
        QCOMPARE(user.isPermitted(WemUser::NOT_CHECK, operation), expected);
        // The right number is not looked at.
        QCOMPARE(user.isPermitted(WemUser::ADMIN, operation), expected);
        // 25 is no right for a classic user, yet the answer must still come from the rules.
        QCOMPARE(user.isPermitted(WemUser::Privilege(25), operation), expected);
    }

    void extendedUserWithoutRulesMayDoNothing()
    {
        WemUser user;
        user.setExtended("Петров", 1, "Весовая", {}, {}, {});
        // Id 1 is no master key for an extended user.
        QVERIFY(!user.isPermitted(WemUser::NOT_CHECK, "Пуск М1"));
        QVERIFY(!user.isPermitted(WemUser::ZAPUSK_MASHIN_1, "Пуск М1"));
    }

    void extendedLoginKeepsWhatTheStoreGave()
    {
        // The lists differ in content and flag, so a mix-up or a merge would show in the size and
        // in the first expression.
        const QList<WemAccessRuleList> lists{{rule("Весовая", "Пуск*", true)}, {rule("", "Стоп", false)}};
        // The second code is in small letters and must come back unchanged: codes are stored as
        // given, not converted at login.
        const WemUserCardList cards{"ABC1", "def2"};
        const WemCardConfirmList confirms{{"*", "Пуск*"}};
        WemUser user;
        user.setExtended("Петров", 7, "Весовая", lists, cards, confirms);
        QCOMPARE(user.name, QStringLiteral("Петров"));
        QCOMPARE(user.id, 7);
        QCOMPARE(user.place, QStringLiteral("Весовая"));
        QCOMPARE(user.ruleLists().size(), 2);
        QCOMPARE(user.ruleLists().at(0).at(0).expr, QStringLiteral("Пуск*"));
        QCOMPARE(user.cardCodes(), cards);
        QCOMPARE(user.cardConfirmList().size(), 1);
    }

    void ownsCard_data()
    {
        QTest::addColumn<WemUserCardList>("cards");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("expected");
        QTest::newRow("same code") << WemUserCardList{"00A1B2"} << "00A1B2" << true;
        // The code shown is raised to capitals before the comparison and the stored one is taken
        // as it is. "00a1b2" becomes "00A1B2" and matches here; in the next row the stored small
        // letters match nothing.
        QTest::newRow("small letters shown, capitals kept") << WemUserCardList{"00A1B2"} << "00a1b2" << true;
        QTest::newRow("small letters kept never match") << WemUserCardList{"00a1b2"} << "00a1b2" << false;
        QTest::newRow("second card of the user") << WemUserCardList{"11", "00A1B2"} << "00A1B2" << true;
        QTest::newRow("part of a code") << WemUserCardList{"00A1B2"} << "00A1" << false;
        QTest::newRow("foreign card") << WemUserCardList{"00A1B2"} << "FFFF" << false;
        QTest::newRow("no cards") << WemUserCardList() << "00A1B2" << false;
        // An empty code means that no card was read, so it is refused even if the user's list
        // contains an empty entry.
        QTest::newRow("no card read, blank code kept") << WemUserCardList{""} << "" << false;
    }
    void ownsCard()
    {
        QFETCH(WemUserCardList, cards);
        QFETCH(QString, code);
        QFETCH(bool, expected);
        WemUser user;
        user.setExtended("Петров", 7, "Весовая", {}, cards, {});
        QCOMPARE(user.ownsCard(code), expected);
    }

    void needsCardConfirm_data()
    {
        // These rows also feed cardConfirmDecision. Here the place comes from the login instead of
        // being passed with the question.
        addCardConfirmRows();
    }
    void needsCardConfirm()
    {
        QFETCH(WemCardConfirmList, entries);
        QFETCH(QString, place);
        QFETCH(QString, operation);
        QFETCH(bool, expected);
        WemUser user;
        user.setExtended("Петров", 7, place, {}, {}, entries);
        QCOMPARE(user.needsCardConfirm(operation), expected);
    }

    void extendedChecksAreWrittenToThePlainLogWhenAsked()
    {
        const QDateTime when(QDate(2026, 3, 5), QTime(7, 8, 9));
        // With a fixed clock both entries carry the same known time, so the whole file can be
        // compared with an exact text.
        WemClock::useTestClock(when);
        WemUser user;
        user.setExtended("Петров", 7, "Весовая", {{rule("", "Пуск*", true)}}, {"ABC1"}, {});
        user.logChecks = true;
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);

        QVERIFY(user.isPermitted(WemUser::NOT_CHECK, "Пуск М1"));
        // A refused check is logged just like a granted one, and neither entry in the plain log
        // states the right number or the answer.
        QVERIFY(!user.isPermitted(WemUser::ZAPUSK_MARSH, "Стоп М1"));

        // Formatted by the same default conversion the log is expected to use, so the test does
        // not spell out a date format of its own.
        const QString stamp = when.toString();
        // Each entry takes three lines: time, signature, operation. The second follows directly
        // after the first, which shows that entries are appended and the file is not rewritten.
        QCOMPARE(readPlainLog(), stamp + "\n" + checkSignature + "\nПуск М1\n" + stamp + "\n" + checkSignature
                                     + "\nСтоп М1\n");
        QCOMPARE(logged.count(), 2);
        QVERIFY(logged.at(1).at(0).toString().endsWith("\nСтоп М1\n\n"));
    }

    void extendedChecksStayOutOfThePlainLogWhenNotAsked()
    {
        WemUser user;
        user.setExtended("Петров", 7, "Весовая", {{rule("", "", true)}}, {}, {});
        // The switch is off by default and governs only the plain file; the class logger still
        // gets its entry below.
        QCOMPARE(user.logChecks, false);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        QVERIFY(user.isPermitted(WemUser::NOT_CHECK, "Пуск М1"));
        QVERIFY(!QFile::exists(plainLog));
        QCOMPARE(logged.count(), 1);
    }

    void logChecksSurvivesLogout()
    {
        WemUser user;
        user.logChecks = true;
        user.setExtended("Петров", 7, "Весовая", {}, {}, {});
        // clear removes what belongs to the user but leaves this switch as it was, just as it
        // leaves the place.
        user.clear();
        QVERIFY(user.logChecks);
    }

    // --- the shared decision itself ---

    void decisionRule_data()
    {
        addDecisionRows();
    }
    void decisionRule()
    {
        QFETCH(QList<WemAccessRuleList>, lists);
        QFETCH(QString, place);
        QFETCH(QString, operation);
        QFETCH(bool, expected);
        QCOMPARE(isAccessPermitted(lists, place, operation), expected);
        // The same decision however the lists came to share what they hold.
        QList<WemAccessRuleList> copied;
        // Building each text from its characters and length gives it storage of its own. The
        // copied lists equal the original ones but share nothing with them, so a shortcut based on
        // shared data must reach the same answer without it.
        for (const WemAccessRuleList &list : lists) {
            WemAccessRuleList own;
            for (const WemAccessRule &r : list)
                own << rule(QString(r.places.constData(), r.places.size()),
                            QString(r.expr.constData(), r.expr.size()), r.allowed);
            copied << own;
        }
        QCOMPARE(isAccessPermitted(copied, place, operation), expected);
    }

    // The memberships of one group share one list, closed by the user's own rules: a
    // decision tries each rule once, not once for each list (a hundred memberships beside
    // a hundred thousand rules: two minutes).
    void decisionGrowsInProportionToTheRules()
    {
        CpuTimeGrowth cpu(400, 3, 8);
        for (const int count : cpu.sizes()) {
            // The list holds as many rules as there are memberships. With 400 of each, trying the
            // rules anew for every list would mean 160000 tries instead of 400.
            WemAccessRuleList list;
            for (int i = 0; i < count; ++i)
                list << rule(QStringLiteral("Склад;Вес*"), QStringLiteral("Пуск М%1*").arg(i), true);
            QList<WemAccessRuleList> lists;
            for (int i = 0; i < count; ++i)
                lists << list;
            const bool measured = cpu.measure(count, [&] {
                // Both start with the opposite of the expected answer, so a decision that did not
                // run would fail the checks below.
                bool stop = true;
                bool start = false;
                cpu.time([&] {
                    // No rule matches "Стоп", so no list can end the search early and all the
                    // rules have to be considered.
                    stop = isAccessPermitted(lists, QStringLiteral("Весовая"), QStringLiteral("Стоп"));
                    // Only the rule made for i = 0, the first of the list, matches "Пуск М0". A
                    // search for the last match from the end has to walk through the whole list to
                    // find it.
                    start = isAccessPermitted(lists, QStringLiteral("Весовая"), QStringLiteral("Пуск М0"));
                });
                // The checks stand outside the inner lambda, so that it holds nothing but the two
                // decisions.
                QVERIFY(!stop);
                QVERIFY(start);
            });
            // QVERIFY inside the lambda returns from the lambda alone, so the test has to stop by
            // itself when measure reports false.
            if (!measured)
                return;
        }
        const double growth = cpu.growth("two decisions", "memberships and rules");
        QVERIFY2(growth < 24.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    void ruleAppliesOnlyWithPlaceAndOperation_data()
    {
        QTest::addColumn<QString>("places");
        QTest::addColumn<QString>("expr");
        QTest::addColumn<bool>("expected");
        QTest::newRow("both match") << "Вес*" << "Пуск*" << true;
        // In this row and the next, one half of the rule matches and the other does not. Both
        // halves are needed, so neither rule applies.
        QTest::newRow("place only") << "Вес*" << "Стоп" << false;
        QTest::newRow("operation only") << "Склад" << "Пуск*" << false;
        QTest::newRow("both empty") << "" << "" << true;
    }
    void ruleAppliesOnlyWithPlaceAndOperation()
    {
        QFETCH(QString, places);
        QFETCH(QString, expr);
        QFETCH(bool, expected);
        // A deny rule applies just as an allow rule does.
        QCOMPARE(accessRuleApplies(rule(places, expr, false), "Весовая", "Пуск М1"), expected);
        QCOMPARE(accessRuleApplies(rule(places, expr, true), "Весовая", "Пуск М1"), expected);
    }

    void cardConfirmDecision_data()
    {
        addCardConfirmRows();
    }
    void cardConfirmDecision()
    {
        QFETCH(WemCardConfirmList, entries);
        QFETCH(QString, place);
        QFETCH(QString, operation);
        QFETCH(bool, expected);
        // The free function gets the place with each call, whereas the user object supplies its
        // own.
        QCOMPARE(isCardConfirmNeeded(entries, place, operation), expected);
    }
};

WEM_TEST_MAIN(TestWemUser)
#include "tst_wemuser.moc"
