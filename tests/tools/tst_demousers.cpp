// The demo's databases as the demo command makes them: our schema files followed by the
// demo's own rows. Fresh passwords land as hashes that the user store accepts, the rights
// of the demo users are what the demo promises (also in a store made by an older demo,
// once a start has applied the demo's rules), and the message rules are readable.

#include "tests/support/wemtest.h"

#include "core/passwordhash.h"
#include "core/wemaccessdecision.h"
#include "providers/db/fb/statement.h"
#include "tests/support/fbtestdb.h"
#include "tools/demousers/demousers.h"
#include "users/dpfbuserex.h"

#include <QDir>
#include <QFile>

namespace {

// Builds throwaway databases from the demo's script files and checks what DemoUsers does to them.
// The helpers below open and close their own connection on each call, so they see only what has
// been committed. Passwords come from DemoUsers::setPasswords and are tried through DpFBUserEx,
// while rights are tried through allowed(), which reads the rules from the store.
// DemoUsers::applyRules stands for the start of the demo; the tests of repeated starts run it
// twice, to show that a second run adds nothing.
const QString demoDir = QStringLiteral(WEM_DEMO_DIR);

// Reads the PSW column as it stands in the table, past the user store. The result is an empty
// string when no user has the name.
QString storedPassword(IBPP::Database database, const QString &name)
{
    database.connect();
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    // The name is bound as parameter 1, so quotes in it stay data and do not become part of the
    // SQL.
    statement.prepare(QStringLiteral("SELECT PSW FROM USERS WHERE NAME = ?"));
    statement.set(1, name);
    statement.execute();
    QString stored;
    if (statement.fetch())
        statement.get(1, stored);
    transaction.commit();
    database.disconnect();
    return stored;
}

// The demo's user store as the demo command makes it.
QStringList demoUserStore()
{
    // The order counts: the schema makes the tables, then come the demo's rows, then the rules
    // that refer to the demo's groups and users.
    return {FbTestDb::userExSchema(), demoDir + "/userex-demo.sql", demoDir + "/userex-rules.sql"};
}

// Runs statements on the store, each committed.
void runSql(IBPP::Database database, const QStringList &statements)
{
    database.connect();
    for (const QString &sql : statements) {
        // A transaction of its own for each statement, so a later one in the list builds on rows
        // that are already committed.
        IBPP::Transaction transaction(database);
        transaction.start();
        IBPP::Statement statement(database, transaction);
        statement.execute(sql);
        transaction.commit();
    }
    database.disconnect();
}

// One number a query gives.
int count(IBPP::Database database, const QString &sql)
{
    database.connect();
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    statement.execute(sql);
    // No COUNT gives -1, so a query without a row cannot be taken for an expected number.
    int value = -1;
    if (statement.fetch())
        statement.get(1, value);
    transaction.commit();
    database.disconnect();
    return value;
}

// Whether the user may do the operation at the demo's place, as the station decides it.
bool allowed(const FbTestDb &db, const QString &user, const QString &operation)
{
    // Goes the way of a login: connect, look the user up among those of the place, fetch his rule
    // lists, then let isAccessPermitted decide on them. A fresh store object per call means that
    // no rule is remembered from before a change.
    DpFBUserEx store;
    store.setHost(db.host());
    store.setDbName(db.path());
    store.setUserName(db.user());
    store.setPassword(db.password());
    if (!store.connectUserDb())
        return false;
    // The map leads from user name to id. A name that is not in it gives -1; then no privileges
    // are fetched, and the answer is false whatever isAccessPermitted makes of an empty list.
    const int id = store.getUsers(QStringLiteral("Пульт 1"), true).value(user, -1);
    QList<WemAccessRuleList> lists;
    if (id >= 0)
        store.getUserPrivileges(id, QStringLiteral("Пульт 1"), lists);
    store.disconnectUserDb();
    return id >= 0 && isAccessPermitted(lists, QStringLiteral("Пульт 1"), operation);
}

} // namespace

class TestDemoUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WEM_FB_INIT_TEST_CASE(); }

    void passwordsAreFreshHashes()
    {
        FbTestDb db(demoUserStore(), "users.fdb");
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        const QStringList names{"Оператор", "Инженер"};
        QMap<QString, QString> first;
        QString error;
        QVERIFY2(DemoUsers::setPasswords(db.database(), names, &first, &error), qPrintable(error));
        // Two names go in and exactly two passwords come out, keyed by user name.
        QCOMPARE(first.keys().size(), 2);
        for (const QString &name : names) {
            QCOMPARE(first.value(name).size(), 10);
            const QString stored = storedPassword(db.database(), name);
            QVERIFY(PasswordHash::isHashed(stored));
            // A hash with the password written next to it would pass isHashed, so the clear text
            // is looked for as well.
            QVERIFY(!stored.contains(first.value(name)));
        }

        // The same store object serves both rounds. It is disconnected before setPasswords runs
        // again and connected anew afterwards, so the second round reads the new hashes.
        DpFBUserEx store;
        store.setHost(db.host());
        store.setDbName(db.path());
        store.setUserName(db.user());
        store.setPassword(db.password());
        QVERIFY(store.connectUserDb());
        QVERIFY(store.isUserPasswordCorrect("Оператор", first.value("Оператор")));
        // A password belongs to one user: the engineer's does not open the operator's account, and
        // neither does an empty one.
        QVERIFY(!store.isUserPasswordCorrect("Оператор", first.value("Инженер")));
        QVERIFY(!store.isUserPasswordCorrect("Оператор", QString()));
        store.disconnectUserDb();

        // The next start of the demo gives new ones.
        QMap<QString, QString> second;
        QVERIFY(DemoUsers::setPasswords(db.database(), names, &second, &error));
        QVERIFY(second.value("Оператор") != first.value("Оператор"));
        QVERIFY(store.connectUserDb());
        // The new hash replaces the old one, so a password from the previous start stops working.
        QVERIFY(!store.isUserPasswordCorrect("Оператор", first.value("Оператор")));
        QVERIFY(store.isUserPasswordCorrect("Оператор", second.value("Оператор")));
        store.disconnectUserDb();
    }

    void unknownUserChangesNothing()
    {
        FbTestDb db(demoUserStore(), "users.fdb");
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        const QString before = storedPassword(db.database(), "Оператор");
        QMap<QString, QString> passwords;
        QString error;
        // The valid name stands first, so a password written before the second name is found
        // missing would show in the comparison below. The unknown name carries an apostrophe and a
        // comment mark, which would upset SQL pasted together from text.
        QVERIFY(!DemoUsers::setPasswords(db.database(), {"Оператор", "Никто'; --"}, &passwords, &error));
        QVERIFY(error.contains("Никто"));
        // Nor is a password handed out for the valid name, since none was stored.
        QVERIFY(passwords.isEmpty());
        QCOMPARE(storedPassword(db.database(), "Оператор"), before);
        // Until the demo sets one, the stored value is no hash and no empty text.
        QVERIFY(!before.isEmpty());
    }

    void demoRights_data()
    {
        // An operation is a path whose parts are joined by "~", from the outer part to the inner.
        // The operator and the engineer each have rows of both outcomes, so a rule set that allows
        // or denies everything fails.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("permitted");
        QTest::newRow("operator starts a machine") << "Оператор" << "Mchb~Приёмка Нория 1~Режим работы~Ручное управление~Вкл" << true;
        QTest::newRow("operator resets an alarm") << "Оператор" << "Mchb~Приёмка Нория 1~Режим работы~Рестарт" << true;
        QTest::newRow("operator opens the settings") << "Оператор" << "Приёмка~Параметры" << false;
        QTest::newRow("engineer opens the settings") << "Инженер" << "Приёмка~Параметры" << true;
        QTest::newRow("engineer starts a machine") << "Инженер" << "Mchb~Приёмка Нория 1~Режим работы~АВТ" << true;
        // The same operation for all three users: only the administrator gets it, though the
        // engineer may open the settings above.
        QTest::newRow("operator opens the project settings") << "Оператор" << "Администрирование" << false;
        QTest::newRow("engineer opens the project settings") << "Инженер" << "Администрирование" << false;
        QTest::newRow("administrator opens the project settings") << "Администратор" << "Администрирование" << true;
    }
    void demoRights()
    {
        QFETCH(QString, user);
        QFETCH(QString, operation);
        QFETCH(bool, permitted);
        // The rules come from the script list alone here, without applyRules, so this covers a
        // newly made store.
        FbTestDb db(demoUserStore(), "users.fdb");
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        QCOMPARE(allowed(db, user, operation), permitted);
    }

    // A store made by an older demo, whose groups lack today's rules (the operator's
    // denial of the project settings) and whose administrator has added a user, a group
    // and a card: each start gives the demo's groups their rules again, once, and keeps
    // what was added there.
    void eachStartGivesTheDemosGroupsTheirRulesAndKeepsWhatWasAdded()
    {
        FbTestDb db(demoUserStore(), "users.fdb");
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        const QString rulesOfDemoGroups = QStringLiteral(
            "SELECT COUNT(*) FROM GROUPRULES WHERE GROUP_ID IN "
            "(SELECT ID FROM GROUPS WHERE NAME IN ('Операторы', 'Инженеры', 'Администраторы'))");
        // Taken before the store is changed, as the number each start has to restore.
        const int demoRules = count(db.database(), rulesOfDemoGroups);
        // With zero rules, for instance because the group names do not match, the later comparison
        // would hold without proving anything.
        QVERIFY(demoRules > 0);
        // Two deletions make the store an older one, then five inserts add what the administrator
        // did. Their order matters: the new group and the new user must exist before the rule and
        // the membership look them up by name.
        runSql(db.database(),
               {QStringLiteral("DELETE FROM GROUPRULES WHERE EXPR = 'Администрирование' AND GROUP_ID = "
                               "(SELECT ID FROM GROUPS WHERE NAME = 'Операторы')"),
                QStringLiteral("DELETE FROM USERGROUPS WHERE USER_ID = (SELECT ID FROM USERS WHERE NAME = 'Инженер')"),
                QStringLiteral("INSERT INTO GROUPS (NAME, PARENT_ID) VALUES ('Весовщики', 0)"),
                QStringLiteral("INSERT INTO GROUPRULES (GROUP_ID, ORD, EXPR, ACCESS) "
                               "SELECT ID, 1, '*', 1 FROM GROUPS WHERE NAME = 'Весовщики'"),
                QStringLiteral("INSERT INTO USERS (NAME, DESCR, PSW, PLACES) VALUES ('Весовщик', 'Весы', 'x', '*')"),
                QStringLiteral("INSERT INTO USERGROUPS (USER_ID, GROUP_ID, PLACES) SELECT u.ID, g.ID, '*' "
                               "FROM USERS u, GROUPS g WHERE u.NAME = 'Весовщик' AND g.NAME = 'Весовщики'"),
                QStringLiteral("INSERT INTO CARDLOG (CODE, DT, PLACE) VALUES ('04FFEEDDCC', CURRENT_TIMESTAMP, 'Весовая')")});
        // Both rights are now the reverse of what the demo promises. This shows that the deletions
        // took effect, so the checks in the loop can pass only if applyRules does its work.
        QVERIFY(allowed(db, "Оператор", "Администрирование"));
        QVERIFY(!allowed(db, "Инженер", "Приёмка~Параметры"));

        // The first pass repairs the store, the second meets one already repaired. A script that
        // only inserted would pass once and then leave twice the rules.
        for (int start = 1; start <= 2; ++start) {
            QString error;
            QVERIFY2(DemoUsers::applyRules(db.database(), demoDir + "/userex-rules.sql", &error), qPrintable(error));
            QVERIFY(!allowed(db, "Оператор", "Администрирование"));
            QVERIFY(allowed(db, "Инженер", "Приёмка~Параметры"));
            QVERIFY(allowed(db, "Администратор", "Администрирование"));
            // The query names the demo's three groups, so the rule of the added group does not
            // enter into the number.
            QCOMPARE(count(db.database(), rulesOfDemoGroups), demoRules);
            QCOMPARE(count(db.database(), "SELECT COUNT(*) FROM GROUPS WHERE NAME = 'Операторы'"), 1);
            // The setup removed this membership, so the count goes from 0 to 1 and has to stay at
            // 1 on the second pass.
            QCOMPARE(count(db.database(), "SELECT COUNT(*) FROM USERGROUPS WHERE USER_ID = "
                                          "(SELECT ID FROM USERS WHERE NAME = 'Инженер')"),
                     1);
            // The added user has this right through the '*' rule of his own group, so it is lost
            // if the script clears rules or memberships beyond the demo's.
            QVERIFY(allowed(db, "Весовщик", "Весовая~Тара"));
            QCOMPARE(count(db.database(), "SELECT COUNT(*) FROM CARDLOG WHERE CODE = '04FFEEDDCC'"), 1);
        }
    }

    // A demo user the administrator deleted, or one a store of an older demo never had: the
    // start's rules give him back, once, so that the start can set his password; a deleted
    // one comes back with his card and his group.
    void eachStartGivesTheDemoUsersBack_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("cards");
        // This change only marks the row, so the card still has its owner and one card is
        // expected. In the second row the user himself is gone, and the one given back starts with
        // no card.
        QTest::newRow("deleted by the administrator")
            << "UPDATE USERS SET DELETED = CURRENT_TIMESTAMP WHERE NAME = 'Инженер'" << 1;
        QTest::newRow("missing from an older store") << "DELETE FROM USERS WHERE NAME = 'Инженер'" << 0;
    }
    void eachStartGivesTheDemoUsersBack()
    {
        QFETCH(QString, change);
        QFETCH(int, cards);
        FbTestDb db(demoUserStore(), "users.fdb");
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        // The card goes in before the change, as its insert selects the user by name and would add
        // nothing once he is gone.
        runSql(db.database(), {QStringLiteral("INSERT INTO CARDS (USER_ID, CODE) SELECT ID, '04A1B2C3D4' FROM USERS "
                                              "WHERE NAME = 'Инженер'"),
                               change});
        QMap<QString, QString> passwords;
        QString error;
        // A user marked as deleted counts as missing here, just like one without a row, so
        // setPasswords fails for both data rows until the rules have been applied.
        QVERIFY(!DemoUsers::setPasswords(db.database(), {"Инженер"}, &passwords, &error));
        // Checked together with the count of all rows of that name: 1 active and 1 in total means
        // that the marked row was revived. A new row next to it would give 1 and 2.
        const QString active = QStringLiteral("SELECT COUNT(*) FROM USERS WHERE NAME = 'Инженер' AND DELETED IS NULL");
        for (int start = 1; start <= 2; ++start) {
            QVERIFY2(DemoUsers::applyRules(db.database(), demoDir + "/userex-rules.sql", &error), qPrintable(error));
            QCOMPARE(count(db.database(), active), 1);
            QCOMPARE(count(db.database(), "SELECT COUNT(*) FROM USERS WHERE NAME = 'Инженер'"), 1);
            QCOMPARE(count(db.database(), "SELECT COUNT(*) FROM CARDS c JOIN USERS u ON u.ID = c.USER_ID "
                                          "WHERE u.NAME = 'Инженер' AND u.DELETED IS NULL"),
                     cards);
            // Has to follow applyRules: the same call failed above while the user was missing.
            QVERIFY2(DemoUsers::setPasswords(db.database(), {"Инженер"}, &passwords, &error), qPrintable(error));
            QVERIFY(allowed(db, "Инженер", "Приёмка~Параметры"));
            // He comes back with the rights of an engineer and no more, so a right he has and one
            // he lacks are both tried.
            QVERIFY(!allowed(db, "Инженер", "Администрирование"));
        }
    }

    // A script that fails half-way leaves the store as it was.
    void aFailingRulesScriptChangesNothing()
    {
        FbTestDb db(demoUserStore(), "users.fdb");
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        const QString broken = QDir(wemtest::workDir()).filePath("broken-rules.sql");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first statement would empty the table and the second fails for want of its table.
        // Were each committed by itself, the count afterwards would be 0 instead of the earlier
        // number.
        file.write("DELETE FROM GROUPRULES;\nINSERT INTO NO_SUCH_TABLE VALUES (1);\n");
        file.close();
        const int before = count(db.database(), "SELECT COUNT(*) FROM GROUPRULES");
        QString error;
        QVERIFY(!DemoUsers::applyRules(db.database(), broken, &error));
        QVERIFY2(error.startsWith(broken + ":2: "), qPrintable(error));
        QCOMPARE(count(db.database(), "SELECT COUNT(*) FROM GROUPRULES"), before);
        // For a file that does not exist the message has no line number, as no statement was
        // reached.
        QVERIFY(!DemoUsers::applyRules(db.database(), broken + ".none", &error));
        QVERIFY(error.startsWith(broken + ".none: "));
    }

    void messageRulesAreReadable()
    {
        FbTestDb db({FbTestDb::messagesSchema(), demoDir + "/messages-demo.sql"}, "messages.fdb");
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        IBPP::Database database = db.database();
        database.connect();
        IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
        transaction.start();
        IBPP::Statement statement(database, transaction);
        statement.execute(QStringLiteral("SELECT COUNT(*) FROM MESLIST WHERE ALARM > 0"));
        int rules = 0;
        QVERIFY(statement.fetch());
        statement.get(1, rules);
        // The second query reuses the statement within the same transaction. The join counts only
        // tags whose message exists, so a tag row with a wrong IDMSG would be missing from the
        // total.
        statement.execute(QStringLiteral("SELECT COUNT(*) FROM MESTAGS t JOIN MESLIST m ON m.IDMSG = t.IDMSG"));
        int tags = 0;
        QVERIFY(statement.fetch());
        statement.get(1, tags);
        transaction.commit();
        database.disconnect();
        // Compared only after the disconnect, because a failing QCOMPARE leaves the function at
        // once.
        QCOMPARE(rules, 2);
        QCOMPARE(tags, 8);
    }
};

WEM_TEST_MAIN(TestDemoUsers)
#include "tst_demousers.moc"
