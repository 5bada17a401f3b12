// The demo's databases as the demo command makes them: our schema files followed by the
// demo's own rows. Fresh passwords land as hashes that the user store accepts, the rights
// of the two demo users are what the demo promises, and the message rules are readable.

#include "tests/support/wemtest.h"

#include "core/passwordhash.h"
#include "core/wemaccessdecision.h"
#include "providers/db/fb/statement.h"
#include "tests/support/fbtestdb.h"
#include "tools/demousers/demousers.h"
#include "users/dpfbuserex.h"

namespace {

const QString demoDir = QStringLiteral(WEM_DEMO_DIR);

QString storedPassword(IBPP::Database database, const QString &name)
{
    database.connect();
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
    transaction.start();
    IBPP::Statement statement(database, transaction);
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

} // namespace

class TestDemoUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WEM_FB_INIT_TEST_CASE(); }

    void passwordsAreFreshHashes()
    {
        FbTestDb db({FbTestDb::userExSchema(), demoDir + "/userex-demo.sql"}, "users.fdb");
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        const QStringList names{"Оператор", "Инженер"};
        QMap<QString, QString> first;
        QString error;
        QVERIFY2(DemoUsers::setPasswords(db.database(), names, &first, &error), qPrintable(error));
        QCOMPARE(first.keys().size(), 2);
        for (const QString &name : names) {
            QCOMPARE(first.value(name).size(), 10);
            const QString stored = storedPassword(db.database(), name);
            QVERIFY(PasswordHash::isHashed(stored));
            QVERIFY(!stored.contains(first.value(name)));
        }

        DpFBUserEx store;
        store.setHost(db.host());
        store.setDbName(db.path());
        store.setUserName(db.user());
        store.setPassword(db.password());
        QVERIFY(store.connectUserDb());
        QVERIFY(store.isUserPasswordCorrect("Оператор", first.value("Оператор")));
        QVERIFY(!store.isUserPasswordCorrect("Оператор", first.value("Инженер")));
        QVERIFY(!store.isUserPasswordCorrect("Оператор", QString()));
        store.disconnectUserDb();

        // The next start of the demo gives new ones.
        QMap<QString, QString> second;
        QVERIFY(DemoUsers::setPasswords(db.database(), names, &second, &error));
        QVERIFY(second.value("Оператор") != first.value("Оператор"));
        QVERIFY(store.connectUserDb());
        QVERIFY(!store.isUserPasswordCorrect("Оператор", first.value("Оператор")));
        QVERIFY(store.isUserPasswordCorrect("Оператор", second.value("Оператор")));
        store.disconnectUserDb();
    }

    void unknownUserChangesNothing()
    {
        FbTestDb db({FbTestDb::userExSchema(), demoDir + "/userex-demo.sql"}, "users.fdb");
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        const QString before = storedPassword(db.database(), "Оператор");
        QMap<QString, QString> passwords;
        QString error;
        QVERIFY(!DemoUsers::setPasswords(db.database(), {"Оператор", "Никто'; --"}, &passwords, &error));
        QVERIFY(error.contains("Никто"));
        QVERIFY(passwords.isEmpty());
        QCOMPARE(storedPassword(db.database(), "Оператор"), before);
        // Until the demo sets one, the stored value is no hash and no empty text.
        QVERIFY(!before.isEmpty());
    }

    void demoRights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("permitted");
        QTest::newRow("operator starts a machine") << "Оператор" << "Mchb~Приёмка Нория 1~Режим работы~Ручное управление~Вкл" << true;
        QTest::newRow("operator resets an alarm") << "Оператор" << "Mchb~Приёмка Нория 1~Режим работы~Рестарт" << true;
        QTest::newRow("operator opens the settings") << "Оператор" << "Приёмка~Параметры" << false;
        QTest::newRow("engineer opens the settings") << "Инженер" << "Приёмка~Параметры" << true;
        QTest::newRow("engineer starts a machine") << "Инженер" << "Mchb~Приёмка Нория 1~Режим работы~АВТ" << true;
    }
    void demoRights()
    {
        QFETCH(QString, user);
        QFETCH(QString, operation);
        QFETCH(bool, permitted);
        FbTestDb db({FbTestDb::userExSchema(), demoDir + "/userex-demo.sql"}, "users.fdb");
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        DpFBUserEx store;
        store.setHost(db.host());
        store.setDbName(db.path());
        store.setUserName(db.user());
        store.setPassword(db.password());
        QVERIFY(store.connectUserDb());
        const int id = store.getUsers(QStringLiteral("Пульт 1"), true).value(user, -1);
        QVERIFY(id >= 0);
        QList<WemAccessRuleList> lists;
        store.getUserPrivileges(id, QStringLiteral("Пульт 1"), lists);
        store.disconnectUserDb();
        QCOMPARE(isAccessPermitted(lists, QStringLiteral("Пульт 1"), operation), permitted);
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
        statement.execute(QStringLiteral("SELECT COUNT(*) FROM MESTAGS t JOIN MESLIST m ON m.IDMSG = t.IDMSG"));
        int tags = 0;
        QVERIFY(statement.fetch());
        statement.get(1, tags);
        transaction.commit();
        database.disconnect();
        QCOMPARE(rules, 2);
        QCOMPARE(tags, 8);
    }
};

WEM_TEST_MAIN(TestDemoUsers)
#include "tst_demousers.moc"
