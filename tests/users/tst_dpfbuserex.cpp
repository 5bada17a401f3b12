// The extended user store on real Firebird databases made from our schema file: logins
// by password and by card, the card log, the editors' operations, the effective rights
// of a user at a work place and the decision made from them, and how failures are
// reported. Runs embedded and, as users/dpfbuserex@server, through a Firebird server.

#include "tests/support/failinghash.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/longnamequote.h"
#include "tests/support/modalscript.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/clockdrive.h"
#include "tests/support/stallmeter.h"
#include "tests/support/threadcputime.h"
#include "tests/support/wemtest.h"
#include "tests/support/windowansweredatarefresh.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/dataprovidersgroup.h"
#include "core/passwordhash.h"
#include "core/processcontroller.h"
#include "core/wemaccessdecision.h"
#include "core/wemclock.h"
#include "core/wemsettings.h"
#include "core/wemuser.h"
#include "core/workerthreads.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "users/dpfbuserex.h"
#include "users/userexstatements.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <functional>
#include <memory>

namespace {

// The work place most tests log in at. Patterns such as "Вес*" and "Весовая;" admit it and
// "Склад*" does not, which is what the place lists in the tests below play on.
const QString place = QStringLiteral("Весовая");

// A fresh store database, the store set up on it, and a second attachment through which
// the tests look at and change the rows as another program would.
class StoreFixture
{
public:
    // With the default schema the database holds the user store's tables; an empty list gives a
    // database without them, where connecting works and statements fail. The store is given its
    // address and login here but is not connected, so a test can look at `db.isValid()` first, or
    // change the tables before the store attaches.
    explicit StoreFixture(const QStringList &schemaFiles = {FbTestDb::userExSchema()})
        : db(schemaFiles)
    {
        store.setHost(db.host());
        store.setDbName(db.path());
        store.setUserName(db.user());
        store.setPassword(db.password());
    }
    // Both attachments are closed here, before the members go: `direct` and `store` are destroyed
    // after this body and `db` last of all, so the database outlives the connections to it.
    ~StoreFixture()
    {
        store.disconnectUserDb();
        if (direct.connected())
            direct.disconnect();
    }

    // Runs a statement with its parameters (int, text, or an invalid QVariant for NULL).
    void exec(const QString &sql, const QVariantList &parameters = {})
    {
        // Connects on first use. Each call is a transaction of its own, committed before it
        // returns, so that the store's next transaction sees the change. A refused statement
        // throws before the commit, and the exception goes to the calling test; calls that change
        // the schema are wrapped in try with FAIL_ON_DRIVER_EXCEPTION.
        connectDirect();
        IBPP::Transaction transaction(direct);
        transaction.start();
        IBPP::Statement statement(direct, transaction);
        statement.prepare(sql);
        bind(statement, parameters);
        statement.execute();
        transaction.commit();
    }

    // The first column of every row, as text; "<null>" for NULL.
    QStringList column(const QString &sql, const QVariantList &parameters = {})
    {
        // The values are read into a QString, which is why the callers cast ids and counts to
        // varchar in their SQL. The transaction is opened for reading, so this helper is for
        // selects; changes go through `exec`.
        connectDirect();
        IBPP::Transaction transaction(direct, IBPP::AccessMode::Read);
        transaction.start();
        IBPP::Statement statement(direct, transaction);
        statement.prepare(sql);
        bind(statement, parameters);
        statement.execute();
        QStringList values;
        while (statement.fetch()) {
            QString value;
            // `get` answers false when the column is NULL, and `value` then holds nothing to show.
            // The marker keeps a NULL apart from an empty text, which comes back as an empty
            // string.
            values << (statement.get(1, value) ? value : QStringLiteral("<null>"));
        }
        transaction.commit();
        return values;
    }

    // No row at all gives an empty string, the same as a row with an empty text. Where that
    // difference matters the test uses `column` and looks at the size.
    QString scalar(const QString &sql, const QVariantList &parameters = {})
    {
        const QStringList values = column(sql, parameters);
        return values.isEmpty() ? QString() : values.first();
    }

    // An unknown name gives an empty text and so the id 0, which is why a test may check `id > 0`
    // before it relies on the row. With several users of one name this is just the first row
    // fetched; the test with two users of the same name reads the ids through `column` instead.
    int userId(const QString &name)
    {
        return scalar(QStringLiteral("select cast(id as varchar(12)) from users where name = ?"), {name}).toInt();
    }
    int groupId(const QString &name)
    {
        return scalar(QStringLiteral("select cast(id as varchar(12)) from groups where name = ?"), {name}).toInt();
    }
    // Goes past the store to the PSW column, because `getUserInfo` gives the password back empty.
    // What comes back is the text as stored, a hash or a plain password, and that is what the
    // tests compare.
    QString storedPassword(int id)
    {
        return scalar(QStringLiteral("select psw from users where id = ?"), {id});
    }

    // Drops the store's attachment and ours, so that the tables may change.
    void disconnectAll()
    {
        // After this the next `exec` or `column` attaches again by itself, but the store does not:
        // a test has to call `connectUserDb` before it uses the store.
        store.disconnectUserDb();
        if (direct.connected())
            direct.disconnect();
    }

    // The order of these members matters: the store is set up from `db`, so `db` is built first,
    // and members are destroyed in reverse, so it is also the last to go.
    FbTestDb db;
    DpFBUserEx store;
    IBPP::Database direct;

private:
    // The handle is made from `db` once and kept; after `disconnectAll` it is merely connected
    // again. A test that never looks at the rows directly opens no second attachment.
    void connectDirect()
    {
        if (direct.isNull())
            direct = db.database();
        if (!direct.connected())
            direct.connect();
    }
    // Statement parameters count from 1 and the list from 0, hence `i + 1`. The type decides how a
    // value travels: an invalid QVariant as NULL, an int as a number, and whatever else as text,
    // so an id has to be passed as an int.
    static void bind(IBPP::Statement &statement, const QVariantList &parameters)
    {
        for (int i = 0; i < parameters.size(); ++i) {
            const QVariant &value = parameters.at(i);
            if (!value.isValid())
                statement.setNull(i + 1);
            else if (value.type() == QVariant::Int)
                statement.set(i + 1, value.toInt());
            else
                statement.set(i + 1, value.toString());
        }
    }
};

// Builds a single rule for lists that are filled before a call. Tests hand such a stale list to a
// read of rights to see that its old content, often an allow for "*", does not survive the call.
WemAccessRule rule(const QString &places, const QString &expr, bool allowed)
{
    WemAccessRule r;
    r.places = places;
    r.expr = expr;
    r.allowed = allowed;
    return r;
}

// "places|expr|+" or "-" per rule, rules joined by ", ", lists by " / ".
QString describe(const QList<WemAccessRuleList> &lists)
{
    // Example: two lists, each with an allow for "A" and then an allow for "own", both without
    // places, give "|A|+, |own|+ / |A|+, |own|+". The order of rules and lists is kept, as the
    // order is part of what the tests check. No lists give an empty text.
    QStringList texts;
    for (const WemAccessRuleList &list : lists) {
        QStringList rules;
        for (const WemAccessRule &r : list)
            rules << r.places + QLatin1Char('|') + r.expr + QLatin1Char('|') + (r.allowed ? "+" : "-");
        texts << rules.join(QStringLiteral(", "));
    }
    return texts.join(QStringLiteral(" / "));
}

} // namespace

// Makes `fixture` with the store connected to a fresh database.
#define OPEN_STORE(fixture)                                                                  \
    StoreFixture fixture;                                                                    \
    QVERIFY2(fixture.db.isValid(), fixture.db.errorText().toUtf8().constData());             \
    QVERIFY(fixture.store.connectUserDb())

// Stands directly after a try block. QFAIL records the driver's message and returns from the test
// function, so the rest of that test is skipped; an exception that left the slot would end the
// whole run instead of failing one test.
#define FAIL_ON_DRIVER_EXCEPTION                                                             \
    catch (const IBPP::Exception &e)                                                         \
    {                                                                                        \
        QFAIL(e.what());                                                                     \
    }

// Each test makes its own database, or uses none, so no rows pass from one test to the next. What
// the tests do share is process-wide: the class logger feeding `log`, the hash iterations and
// WemClock, which some tests move forward. Slots named with `_data` give the rows for the slot of
// the same name, which runs once for each row.
class TstDpFbUserEx : public QObject
{
    Q_OBJECT

    QStringList log;

    // Looks for the text anywhere in any entry collected since `init`, for tests where the
    // position of the entry does not matter. Tests that care for the number or the order of
    // reports look at `log` itself.
    bool logged(const QString &text) const
    {
        for (const QString &entry : log)
            if (entry.contains(text))
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        // The iteration count is a static setting, so it is set before the first password is
        // stored and holds for each hash made in this run.
        PasswordHash::setIterations(1000);
        initClassLogger(QString()); // entries reach the signal, no file is written
        // Both levels are registered under the store's class name, so that `log.isEmpty()` in a
        // test speaks for warnings as well as errors. The checks on `log.size()` count both kinds
        // too.
        classLogger()->addSender(QStringLiteral("DpFBUserEx"), ErrorMessage);
        classLogger()->addSender(QStringLiteral("DpFBUserEx"), WarningMessage);
        // `this` is the context object, so the connection ends with the test object and the lambda
        // cannot write into a `log` that is gone.
        connect(classLogger(), &ClassLogger::saveToLog, this, [this](const QString &entry) { log << entry; });
    }

    void init()
    {
        // Runs before each test function and each data row. The exact counts of `log.size()` in
        // the tests rest on it.
        log.clear();
    }

    // -- the component

    void isCreatedByClassNameAndAnswersItsInterfaceNames()
    {
        // The registry has to know the class before `createComponent` can make it from its name.
        // The component comes back as a plain pointer that the unique_ptr takes over.
        registerComponentClasses();
        std::unique_ptr<Component> component(createComponent("DpFBUserEx"));
        QVERIFY(component);
        QVERIFY(qobject_cast<IWemUserEx *>(component.get()));
        // For an interface, `qobject_cast` asks `qt_metacast` for the interface's id string, so a
        // changed id would make the casts elsewhere give null. The three names are the interface
        // id, the interface's class name and the store's own class name; each must lead to a
        // pointer.
        for (const char *name : {"wem.dataprovider.IWemUserEx/1.0", "IWemUserEx", "DpFBUserEx"})
            QVERIFY2(component->qt_metacast(name), name);
        auto *store = qobject_cast<DpFBUserEx *>(component.get());
        QVERIFY(store->host().isEmpty() && store->dbName().isEmpty() && store->userName().isEmpty()
                && store->password().isEmpty());
        QCOMPARE(store->failCount(), 0);
    }

    void isPlacedOnlyUnderADataProvidersGroup()
    {
        DataProvidersGroup providers;
        Component other;
        DpFBUserEx store;
        QVERIFY(!store.canBeChildOf(&other, 1));
        QVERIFY(store.canBeChildOf(&providers, 1));
        // `canBeChildOf` merely answers the question: after two calls the store still has no
        // parent. It is `addChild` that sets one.
        QVERIFY(store.parent() == nullptr);
        QVERIFY(providers.addChild(&store));
        QCOMPARE(store.parent(), &providers);
        // The group and the store both live on the stack. The store leaves its parent here, so
        // that the group does not hold a stack object as its child when the two are destroyed.
        store.detachFromParent();
    }

    void runtimeSettingsGiveHostAndDatabase()
    {
        QDir(wemtest::workDir()).mkpath(QStringLiteral("plant"));
        const QString file = QDir(wemtest::workDir()).filePath(QStringLiteral("plant/userex.project.ini"));
        // A file left by an earlier run would bring its own Host and Database and so decide the
        // result; the test has to start without one.
        QFile::remove(file);
        ProcessController controller;
        controller.setUp(file, QDir(wemtest::workDir()).filePath(QStringLiteral("userex.admin.ini")), nullptr);
        DataProvidersGroup providers;
        // The object names matter: they make up the section the settings are read from and written
        // to. "Providers" and "Users" give "Providers_Users", the prefix looked for in the written
        // file below. They have to be set before `fullName` is used.
        providers.setObjectName(QStringLiteral("Providers"));
        DpFBUserEx store(&providers);
        store.setObjectName(QStringLiteral("Users"));
        store.setHost(QStringLiteral("project-host"));
        store.setDbName(QStringLiteral("project.fdb"));

        // Only what is present replaces the project's values.
        controller.projectSettings()->setValue(store.fullName(), QStringLiteral("Database"), QStringLiteral("c:/db/u.fdb"));
        // `start` reads the settings. Host is missing from the file, so "project-host" stays;
        // Database is there, so "project.fdb" gives way to "c:/db/u.fdb".
        store.start(&controller);
        QCOMPARE(store.host(), QStringLiteral("project-host"));
        QCOMPARE(store.dbName(), QStringLiteral("c:/db/u.fdb"));

        store.setHost(QStringLiteral("10.0.0.7"));
        store.saveSettings();
        // A separate QSettings reads the file back, which shows that `saveSettings` reached the
        // disk. Both values are expected: the host changed since the start and the database path,
        // which was not changed again.
        QSettings written(file, QSettings::IniFormat);
        QCOMPARE(written.value(QStringLiteral("Providers_Users/Host")).toString(), QStringLiteral("10.0.0.7"));
        QCOMPARE(written.value(QStringLiteral("Providers_Users/Database")).toString(), QStringLiteral("c:/db/u.fdb"));
        store.setParent(nullptr);
    }

    void schemaKeepsWin1251TextsAHashAndItsOwnIds()
    {
        StoreFixture fixture;
        QVERIFY2(fixture.db.isValid(), fixture.db.errorText().toUtf8().constData());
        try {
            // The left join and the '?' keep a column without a known character set in the result.
            // With an inner join it would drop out of the list unnoticed; this way it fails the
            // check on its ending.
            const QStringList charSets = fixture.column(QStringLiteral(
                "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' || "
                "COALESCE(TRIM(CS.RDB$CHARACTER_SET_NAME), '?') "
                "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$FIELD_TYPE IN (14, 37)"));
            // The number is checked first, because the loop below would pass on an empty list. A
            // text column added to the schema or taken from it has to be counted in here.
            QCOMPARE(charSets.size(), 14);
            for (const QString &column : charSets)
                QVERIFY2(column.endsWith(QStringLiteral(" WIN1251")), qPrintable(column));
            const int pswLength = fixture
                                      .scalar(QStringLiteral(
                                          "SELECT CAST(F.RDB$CHARACTER_LENGTH AS VARCHAR(6)) FROM RDB$RELATION_FIELDS "
                                          "RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE "
                                          "RF.RDB$RELATION_NAME = 'USERS' AND RF.RDB$FIELD_NAME = 'PSW'"))
                                      .toInt();
            // The width of PSW decides how passwords are kept: a column that cannot hold a hash
            // leaves the store with plain text, as passwordColumnTooNarrowForAHashKeepsPlainText
            // shows. The longest hash must therefore fit.
            QVERIFY(pswLength >= 128);
            QVERIFY(pswLength >= PasswordHash::maxHashLength);
            for (const char *table : {"USERS", "GROUPS", "USERGROUPS", "USERRULES", "GROUPRULES", "CARDCONFIRMLIST"}) {
                const QString name = QString::fromLatin1(table);
                // No id is given, so the table has to supply it. Two rows are needed: the first
                // shows that ids start at 1 in a fresh database, the second that they move on.
                fixture.exec(QStringLiteral("insert into %1 default values").arg(name));
                fixture.exec(QStringLiteral("insert into %1 default values").arg(name));
                QCOMPARE(fixture.column(QStringLiteral("select cast(id as varchar(12)) from %1 order by id").arg(name)),
                         (QStringList{"1", "2"}));
            }
        }
        FAIL_ON_DRIVER_EXCEPTION
    }

    // -- connection and the closed store

    void connectFailsQuietlyWithoutAReachableDatabase()
    {
        // Tried first with no database name at all and then with a path to no file. A failed
        // connect answers false and is neither logged nor counted as a failure, and a disconnect
        // of a store that never connected is allowed.
        DpFBUserEx store;
        QVERIFY(!store.connectUserDb());
        store.setDbName(QDir(wemtest::workDir()).filePath(QStringLiteral("no-such.fdb")));
        QVERIFY(!store.connectUserDb());
        store.disconnectUserDb();
        QVERIFY(log.isEmpty());
        QCOMPARE(store.failCount(), 0);
    }

    // A database whose file the engine may not write, as in a run folder on a read-only
    // file system, where the log cannot be written either: the login reads which database
    // it is and the engine's reason, which no retry mends.
    void aDatabaseRefusedForItsFilesRightsIsNamedWithTheReason()
    {
        if (FbTestDb::serverRun())
            QSKIP("the server opens the file, with its own rights");
        StoreFixture f;
        QVERIFY2(f.db.isValid(), qPrintable(f.db.errorText()));
        const QString folder = QFileInfo(f.db.path()).absolutePath();
        {
            // The inner block limits how long the folder is read-only: `readOnly` is destroyed
            // before the fixture, which is then taken down in an ordinary folder. The store has to
            // connect inside the block to meet the refusal.
            ReadOnlyFolder readOnly(folder);
            if (!readOnly.isReadOnly())
                QSKIP(qPrintable(QStringLiteral("no read-only mount here: ") + readOnly.why()));
            QList<bool> answers;
            // The result comes through the callback and not as a return value, so the test waits
            // with the event loop running. The answers are collected in a list to show that there
            // is exactly one, and that it is false.
            f.store.connectUserDbLater(this, [&answers](bool connected) { answers << connected; });
            QVERIFY(wemtest::waitUntil([&] { return !answers.isEmpty(); }));
            QCOMPARE(answers, QList<bool>{false});
            // `noAnswerText` is asked after the failed attempt and gives the text the operator
            // reads. Both parts are required in it: the path, to tell which database, and the
            // engine's own words.
            const QString told = f.store.noAnswerText();
            QVERIFY2(told.contains(f.db.path())
                         && told.contains(QStringLiteral("no permission for read-write access")),
                     qPrintable(told));
            f.store.disconnectUserDb();
        }
    }

    // A database file that is not there, or that holds no database: the login reads which
    // database it is and the engine's reason, as for a file refused for its rights.
    void aDatabaseThatDoesNotOpenIsNamedWithTheReason_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "missing" << "No such file or directory";
        QTest::newRow("damaged file") << "damaged" << "is not a valid database";
    }
    void aDatabaseThatDoesNotOpenIsNamedWithTheReason()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        StoreFixture f;
        QVERIFY2(f.db.isValid(), qPrintable(f.db.errorText()));
        // The row's word serves twice: it is part of the file name, for example
        // "users-missing.fdb", and it tells below whether a file is made. The fixture's own
        // database just lends its folder, host and login.
        const QString path = QFileInfo(f.db.path()).absolutePath() + QStringLiteral("/users-") + file + ".fdb";
        if (file == QLatin1String("damaged")) {
            // 64 KiB of one repeated byte: the file exists and can be read, but the engine finds
            // no database in it. The QFile is closed at the end of the block, so the content is on
            // disk before the store tries to open it.
            QFile damaged(path);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            QVERIFY(damaged.write(QByteArray(64 * 1024, '\x5a')) > 0);
        }
        f.store.setDbName(path);
        QList<bool> answers;
        f.store.connectUserDbLater(this, [&answers](bool connected) { answers << connected; });
        QVERIFY(wemtest::waitUntil([&] { return !answers.isEmpty(); }));
        QCOMPARE(answers, QList<bool>{false});
        const QString told = f.store.noAnswerText();
        const QString head = QStringLiteral("База пользователей не открыта: ") + path + QLatin1Char('\n');
        // The text has to begin with the sentence naming the path and a line break. The engine's
        // reason is looked for after that head, so nothing in the path can pass for it.
        QVERIFY2(told.startsWith(head) && told.mid(head.size()).contains(reason), qPrintable(told));
        f.store.disconnectUserDb();
    }

    void readsOfAClosedStoreFailQuietly()
    {
        // These reads answer a closed store with an empty result, and for a card code with -1 and
        // the name left as it was. They are not logged and do not count as failures, so a screen
        // may ask them before a connection exists. `getUserInfo` is not one of them: it is
        // reported, as the next test shows.
        DpFBUserEx store;
        QString name = QStringLiteral("kept");
        QVERIFY(!store.isUserPasswordCorrect(QStringLiteral("admin"), QStringLiteral("x")));
        QVERIFY(store.getUsers(QString(), true).isEmpty());
        QCOMPARE(store.getUserIdByCardCode(QStringLiteral("AB12"), name), -1);
        QCOMPARE(name, QStringLiteral("kept"));
        QVERIFY(store.getUserCardList(1).isEmpty());
        QVERIFY(store.getCardConfirmList().isEmpty());
        QVERIFY(store.getCardLogList().isEmpty());
        QVERIFY(store.getUserGroups(1).isEmpty());
        QVERIFY(store.getGroups().isEmpty());
        QVERIFY(store.getUserRules(1).isEmpty());
        QVERIFY(store.getGroupRules(1).isEmpty());
        QVERIFY(store.getCardRules().isEmpty());
        QVERIFY(log.isEmpty());
        QCOMPARE(store.failCount(), 0);
    }

    void writesOfAClosedStoreAreReportedWithTheOperation()
    {
        // One operation to try on a closed store: the name it must be reported under, a part of
        // the message, and the call itself. `call` answers whether the operation succeeded, so the
        // test expects false from each. `addUserInfo` gives a number with 0 for success, which is
        // why its entry compares with 0.
        struct Write
        {
            QString source;
            QString message;
            std::function<bool(DpFBUserEx &)> call;
        };
        const QString notOpen = QStringLiteral("DB not open");
        QString a, b, c, d;
        // The names are for the most part full function signatures, so a change to the parameters
        // of an operation changes the text expected here. The last entry is reported under a short
        // name, and its message carries the database name set in the loop below.
        const QList<Write> writes = {
            {"virtual int DpFBUserEx::addUserInfo(const QString&, const QString&, const QString&, const QString&)",
             notOpen, [](DpFBUserEx &s) { return s.addUserInfo("n", "d", "p", "") == 0; }},
            {"virtual bool DpFBUserEx::getUserInfo(int, QString&, QString&, QString&, QString&)", notOpen,
             [&](DpFBUserEx &s) { return s.getUserInfo(1, a, b, c, d); }},
            {"virtual bool DpFBUserEx::updateUserInfo(int, const QString&, const QString&, const QString&, const "
             "QString&)",
             notOpen, [](DpFBUserEx &s) { return s.updateUserInfo(1, "n", "d", "p", ""); }},
            {"virtual bool DpFBUserEx::deleteUserInfo(int)", notOpen, [](DpFBUserEx &s) { return s.deleteUserInfo(1); }},
            {"virtual bool DpFBUserEx::addUserCard(int, const QString&)", notOpen,
             [](DpFBUserEx &s) { return s.addUserCard(1, "AB"); }},
            {"virtual bool DpFBUserEx::delUserCard(int, const QString&)", notOpen,
             [](DpFBUserEx &s) { return s.delUserCard(1, "AB"); }},
            {"virtual bool DpFBUserEx::clearCardLogList()", notOpen, [](DpFBUserEx &s) { return s.clearCardLogList(); }},
            {"virtual bool DpFBUserEx::bindCardLogCode(const QString&)", notOpen,
             [](DpFBUserEx &s) { return s.bindCardLogCode("AB"); }},
            // Tries without the connected test: the transaction cannot start.
            {"virtual bool DpFBUserEx::logCardNumber(const QString&, const QDateTime&, const QString&)",
             "coonection name - UserExDB",
             [](DpFBUserEx &s) { return s.logCardNumber("AB", WemClock::now(), place); }},
            {"virtual bool DpFBUserEx::addUserGroup(int, int, const QString&)", notOpen,
             [](DpFBUserEx &s) { return s.addUserGroup(1, 1, ""); }},
            {"virtual bool DpFBUserEx::updateUserGroup(int, int, int, const QString&)", notOpen,
             [](DpFBUserEx &s) { return s.updateUserGroup(1, 1, 1, ""); }},
            {"virtual bool DpFBUserEx::delUserGroup(int)", notOpen, [](DpFBUserEx &s) { return s.delUserGroup(1); }},
            {"virtual bool DpFBUserEx::addGroup(const QString&, int)", notOpen,
             [](DpFBUserEx &s) { return s.addGroup("g", 0); }},
            {"virtual bool DpFBUserEx::updateGroup(int, const QString&, int)", notOpen,
             [](DpFBUserEx &s) { return s.updateGroup(1, "g", 0); }},
            {"virtual bool DpFBUserEx::delGroup(int)", notOpen, [](DpFBUserEx &s) { return s.delGroup(1); }},
            {"virtual bool DpFBUserEx::addUserRule(int, int, const QString&, const QString&, int)", notOpen,
             [](DpFBUserEx &s) { return s.addUserRule(1, 1, "*", "", 1); }},
            {"virtual bool DpFBUserEx::updateUserRule(int, int, int, const QString&, const QString&, int)", notOpen,
             [](DpFBUserEx &s) { return s.updateUserRule(1, 1, 1, "*", "", 1); }},
            {"virtual bool DpFBUserEx::delUserRule(int)", notOpen, [](DpFBUserEx &s) { return s.delUserRule(1); }},
            {"virtual bool DpFBUserEx::addGroupRule(int, int, const QString&, int)", notOpen,
             [](DpFBUserEx &s) { return s.addGroupRule(1, 1, "*", 1); }},
            {"virtual bool DpFBUserEx::updateGroupRule(int, int, int, const QString&, int)", notOpen,
             [](DpFBUserEx &s) { return s.updateGroupRule(1, 1, 1, "*", 1); }},
            {"virtual bool DpFBUserEx::delGroupRule(int)", notOpen, [](DpFBUserEx &s) { return s.delGroupRule(1); }},
            {"virtual bool DpFBUserEx::addCardRule(const QString&, const QString&)", notOpen,
             [](DpFBUserEx &s) { return s.addCardRule("*", ""); }},
            {"virtual bool DpFBUserEx::updateCardRule(int, const QString&, const QString&)", notOpen,
             [](DpFBUserEx &s) { return s.updateCardRule(1, "*", ""); }},
            {"virtual bool DpFBUserEx::delCardRule(int)", notOpen, [](DpFBUserEx &s) { return s.delCardRule(1); }},
            {"DpFBUserEx::getUserPrivileges", "\n База coonection name - UserExDB не активна.\n db.fdb",
             [](DpFBUserEx &s) {
                 // The list begins with an allow for every operation. The failed read has to empty
                 // it, and the lambda then returns false like the failed writes; a list left as it
                 // was would go on permitting.
                 QList<WemAccessRuleList> lists{WemAccessRuleList{rule("", "*", true)}};
                 s.getUserPrivileges(1, place, lists);
                 return !lists.isEmpty();
             }},
        };
        for (const Write &write : writes) {
            log.clear();
            // A new store for each operation keeps every `failCount` at 1. One store for all of
            // them would reach its fourth failure in a row and open the alarm window in the middle
            // of the test.
            DpFBUserEx store;
            store.setDbName(QStringLiteral("db.fdb"));
            QVERIFY2(!write.call(store), qPrintable(write.source));
            QCOMPARE(store.failCount(), 1);
            QCOMPARE(log.size(), 1);
            QVERIFY2(log.first().contains(QStringLiteral("<< ") + write.source + QStringLiteral(" >>")),
                     qPrintable(log.first()));
            QVERIFY2(log.first().contains(write.message), qPrintable(log.first()));
        }
    }

    void fourthFailureInARowShowsTheAlarmUntilASuccess()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        const QString source = QStringLiteral("virtual bool DpFBUserEx::delGroup(int)");
        store.disconnectUserDb();
        ModalScript modals;
        // Two answers are laid ready, as the fourth and the fifth failure each open a window. They
        // have to be in place before the failing calls, because a modal window without an answer
        // would hold the test.
        modals.answer(1).answer(1);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(!store.delGroup(1));
        // Three failures in a row are just logged and counted. The fourth opens the alarm, and so
        // does the fifth, since nothing has succeeded in between: five failures, five log entries,
        // two windows.
        QCOMPARE(store.failCount(), 3);
        QCOMPARE(modals.seen().size(), 0);
        QVERIFY(!store.delGroup(1));
        QVERIFY(!store.delGroup(1));
        QCOMPARE(store.failCount(), 5);
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(0).className, QStringLiteral("VisMessageDialog"));
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("\nIBPP data prov"));
        QVERIFY2(modals.seen().at(0).text.contains(source), qPrintable(modals.seen().at(0).text));
        QCOMPARE(log.size(), 5);

        // The rights of a login count as no success.
        QVERIFY(store.connectUserDb());
        // A successful `getUserPrivileges` leaves the count at 5, while a successful `getGroups`
        // sets it back to 0, even though it finds no groups. After that the next failure counts as
        // the first again and opens no window, so the number of windows stays at 2.
        QList<WemAccessRuleList> lists;
        store.getUserPrivileges(1, place, lists);
        QCOMPARE(store.failCount(), 5);
        QVERIFY(store.getGroups().isEmpty());
        QCOMPARE(store.failCount(), 0);
        store.disconnectUserDb();
        QVERIFY(!store.delGroup(1));
        QCOMPARE(store.failCount(), 1);
        QCOMPARE(modals.seen().size(), 2);
    }

    void failedStatementIsReportedWithTheDriverMessage()
    {
        // A database without our tables: every statement fails.
        StoreFixture fixture(QStringList{});
        QVERIFY2(fixture.db.isValid(), fixture.db.errorText().toUtf8().constData());
        DpFBUserEx &store = fixture.store;
        QVERIFY(store.connectUserDb());
        QVERIFY(store.getGroups().isEmpty());
        QVERIFY(!store.addGroup(QStringLiteral("Операторы"), 0));
        // For `addUserInfo` the failure value is -1 and success is 0, unlike the other writes,
        // which answer with a bool.
        QCOMPARE(store.addUserInfo("n", "d", "p", ""), -1);
        // `getGroups`, `addGroup` and `addUserInfo` have failed, so the count stands at 3 and no
        // window has opened yet. On an open store a failing read is reported just as a write is.
        QCOMPARE(store.failCount(), 3);
        QCOMPARE(log.size(), 3);
        QVERIFY2(log.at(0).contains(QStringLiteral("<< virtual WemRulesGroupList DpFBUserEx::getGroups() >>")),
                 qPrintable(log.at(0)));
        QVERIFY2(log.at(0).contains(QStringLiteral("Table unknown")), qPrintable(log.at(0)));
        QVERIFY2(log.at(0).endsWith(QStringLiteral(" coonection name - UserExDB\n\n")), qPrintable(log.at(0)));
        // `getUsers` below is the fourth failure in a row, so the alarm opens and needs its answer
        // beforehand. Its text is the bare name of the operation, while the log entry carries that
        // name between the marks.
        ModalScript modals;
        modals.answer(1);
        QVERIFY(store.getUsers(QString(), true).isEmpty());
        QVERIFY(logged(QStringLiteral("<< DpFBUserEx::getUsers >>")));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).text, QStringLiteral("DpFBUserEx::getUsers"));
    }

    // -- users and passwords

    void loginByPassword_data()
    {
        // The rows fix what counts as the same name and password: letter case and blanks at either
        // end matter in both. Quotes and SQL in a name have to arrive as plain text, so one row
        // with quotes logs in and the row with "or" finds nobody. An empty password is accepted
        // just where the user has none.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("expected");
        QTest::newRow("right password") << "Иванов" << "Секрет-1" << true;
        QTest::newRow("other case") << "Иванов" << "секрет-1" << false;
        QTest::newRow("trailing blank") << "Иванов" << "Секрет-1 " << false;
        QTest::newRow("empty password") << "Иванов" << "" << false;
        QTest::newRow("unknown name") << "Сидоров" << "Секрет-1" << false;
        QTest::newRow("name in other case") << "иванов" << "Секрет-1" << false;
        QTest::newRow("empty name") << "" << "" << false;
        QTest::newRow("quotes in name and password") << "О'Нил \"Джо\"" << "p'w\"d; --" << true;
        QTest::newRow("SQL in the name") << "x' or '1'='1" << "anything" << false;
        QTest::newRow("leading blank kept") << " Петров" << "пароль" << true;
        QTest::newRow("empty password of a user without one") << "Гость" << "" << true;
    }
    void loginByPassword()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, expected);
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        // Each row gets a fresh database with the same four users, among them "Гость", who has an
        // empty password.
        QCOMPARE(store.addUserInfo(QStringLiteral("Иванов"), QStringLiteral("Иванов И. И."), QStringLiteral("Секрет-1"),
                                   place),
                 0);
        QCOMPARE(store.addUserInfo(QStringLiteral("О'Нил \"Джо\""), QString(), QStringLiteral("p'w\"d; --"), QString()), 0);
        QCOMPARE(store.addUserInfo(QStringLiteral(" Петров"), QString(), QStringLiteral("пароль"), QString()), 0);
        QCOMPARE(store.addUserInfo(QStringLiteral("Гость"), QString(), QString(), QString()), 0);
        QCOMPARE(store.isUserPasswordCorrect(name, password), expected);
        // A refused login is an ordinary answer. It is neither counted as a failure of the store
        // nor logged, and that holds for each row, the expected refusals included.
        QCOMPARE(store.failCount(), 0);
        QVERIFY(log.isEmpty());
    }

    void passwordsAreStoredHashedAndNeverReadBack()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QCOMPARE(store.addUserInfo(QStringLiteral("Иванов"), QStringLiteral("Иванов Иван"), QStringLiteral("Секрет-1"),
                                   QStringLiteral("Весовая;Склад*")),
                 0);
        const int id = fixture.userId(QStringLiteral("Иванов"));
        QVERIFY(id > 0);
        const QString stored = fixture.storedPassword(id);
        QVERIFY2(PasswordHash::isHashed(stored), qPrintable(stored));
        QVERIFY(!stored.contains(QStringLiteral("Секрет")));

        // `psw` starts with a text so that the test can tell "set to empty" from "not touched".
        // The store empties it, and the hash does not leave the store.
        QString name, descr, psw = QStringLiteral("left"), places;
        QVERIFY(store.getUserInfo(id, name, descr, psw, places));
        QCOMPARE(name, QStringLiteral("Иванов"));
        QCOMPARE(descr, QStringLiteral("Иванов Иван"));
        QCOMPARE(psw, QString());
        QCOMPARE(places, QStringLiteral("Весовая;Склад*"));

        // The editor gives back the empty password it read: the password stays.
        QVERIFY(store.updateUserInfo(id, QStringLiteral("Иванов"), QStringLiteral("Иванов И."), QString(), place));
        QCOMPARE(fixture.storedPassword(id), stored);
        QVERIFY(store.isUserPasswordCorrect(QStringLiteral("Иванов"), QStringLiteral("Секрет-1")));
        QVERIFY(store.getUserInfo(id, name, descr, psw, places));
        QCOMPARE(descr, QStringLiteral("Иванов И."));
        QCOMPARE(places, place);

        // With a password given, the column gets a new hash: the old password stops working at
        // once and the new one logs in.
        QVERIFY(store.updateUserInfo(id, QStringLiteral("Иванов"), QStringLiteral("Иванов И."), QStringLiteral("Новый"),
                                     place));
        QVERIFY(PasswordHash::isHashed(fixture.storedPassword(id)));
        QVERIFY(!store.isUserPasswordCorrect(QStringLiteral("Иванов"), QStringLiteral("Секрет-1")));
        QVERIFY(store.isUserPasswordCorrect(QStringLiteral("Иванов"), QStringLiteral("Новый")));
        QVERIFY(log.isEmpty());
    }

    // A new password whose hash could not be made (memory ran out) is written nowhere: an
    // empty PSW would be a user without a password. The write fails as a failed statement
    // does, named, and the rows stay as they were.
    void aPasswordWithoutItsHashIsNotWritten_data()
    {
        // The name to be reported also picks the operation: a row with "addUserInfo" in it adds a
        // user, the other one changes the password of the user already there.
        QTest::addColumn<QString>("source");
        QTest::newRow("new user")
            << "virtual int DpFBUserEx::addUserInfo(const QString&, const QString&, const QString&, const QString&)";
        QTest::newRow("new password") << "virtual bool DpFBUserEx::updateUserInfo(int, const QString&, const "
                                         "QString&, const QString&, const QString&)";
    }
    void aPasswordWithoutItsHashIsNotWritten()
    {
        QFETCH(QString, source);
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QCOMPARE(store.addUserInfo(QStringLiteral("Иванов"), QStringLiteral("Иванов И."), QStringLiteral("Секрет-1"),
                                   place),
                 0);
        const int id = fixture.userId(QStringLiteral("Иванов"));
        // The three columns are joined into one text per row, so one comparison shows both a
        // changed value and an added row. In SQL a NULL part makes the whole text NULL, so the
        // user is added with a description.
        const QStringList before = fixture.column(QStringLiteral("select name || '|' || descr || '|' || psw from users"));
        log.clear();
        {
            // Hashing fails as long as this object lives. The block ends it before the login at
            // the end of the test, which has to hash the given password to compare it.
            const FailingHash failing;
            if (source.contains(QStringLiteral("addUserInfo")))
                QCOMPARE(store.addUserInfo(QStringLiteral("Петров"), QString(), QStringLiteral("Новый-2"), place), -1);
            else
                QVERIFY(!store.updateUserInfo(id, QStringLiteral("Иванов"), QStringLiteral("Иванов И. И."),
                                              QStringLiteral("Новый-2"), place));
        }
        // The failed update also brought a new description. It must not be stored without the
        // password, so the whole row is compared and not just PSW.
        QCOMPARE(fixture.column(QStringLiteral("select name || '|' || descr || '|' || psw from users")), before);
        QCOMPARE(store.failCount(), 1);
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().contains(QStringLiteral("<< ") + source + QStringLiteral(" >>")), qPrintable(log.first()));
        QVERIFY2(log.first().contains(QStringLiteral("Хэш пароля не получен: пароль не записан.")),
                 qPrintable(log.first()));
        // The report tells that no hash was made, but the password that was to be stored must not
        // appear in the log.
        QVERIFY(!log.first().contains(QStringLiteral("Новый-2")));
        QVERIFY(store.isUserPasswordCorrect(QStringLiteral("Иванов"), QStringLiteral("Секрет-1")));
    }

    void plainPasswordOfAnOlderDatabaseIsReplacedByItsHash()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        // Written past the store, since `addUserInfo` would hash the password. This gives a row
        // with the password in plain text.
        fixture.exec(QStringLiteral("insert into users (name, psw) values (?, ?)"),
                     {QStringLiteral("Старый"), QStringLiteral("Qwerty")});
        const int id = fixture.userId(QStringLiteral("Старый"));
        // A wrong password, here just in another case, is refused and leaves the plain text in
        // place. The replacement waits for a login that has proved the password right.
        QVERIFY(!store.isUserPasswordCorrect(QStringLiteral("Старый"), QStringLiteral("qwerty")));
        QCOMPARE(fixture.storedPassword(id), QStringLiteral("Qwerty"));
        QVERIFY(store.isUserPasswordCorrect(QStringLiteral("Старый"), QStringLiteral("Qwerty")));
        const QString stored = fixture.storedPassword(id);
        QVERIFY2(PasswordHash::isHashed(stored), qPrintable(stored));
        // The second login is checked against the hash and leaves it alone: the stored text is the
        // same before and after. A plain text is thus replaced once and not at every login.
        QVERIFY(store.isUserPasswordCorrect(QStringLiteral("Старый"), QStringLiteral("Qwerty")));
        QCOMPARE(fixture.storedPassword(id), stored);
        QVERIFY(!store.isUserPasswordCorrect(QStringLiteral("Старый"), QStringLiteral("qwerty")));
        QVERIFY(log.isEmpty());
    }

    void passwordColumnTooNarrowForAHashKeepsPlainText()
    {
        StoreFixture fixture;
        QVERIFY2(fixture.db.isValid(), fixture.db.errorText().toUtf8().constData());
        try {
            // The column is dropped and added again with 20 characters, too few for a hash. This
            // happens before the store connects, so the store finds the narrow column from the
            // start.
            fixture.exec(QStringLiteral("alter table users drop psw"));
            fixture.exec(QStringLiteral("alter table users add psw varchar(20) character set win1251"));
        }
        FAIL_ON_DRIVER_EXCEPTION
        DpFBUserEx &store = fixture.store;
        QVERIFY(store.connectUserDb());
        fixture.exec(QStringLiteral("insert into users (name, psw) values (?, ?)"),
                     {QStringLiteral("Старый"), QStringLiteral("Qwerty")});
        // The login succeeds although its hash cannot be stored. The password stays as it was, and
        // one log entry tells that the column is too narrow, without quoting the password.
        QVERIFY(store.isUserPasswordCorrect(QStringLiteral("Старый"), QStringLiteral("Qwerty")));
        QCOMPARE(fixture.storedPassword(fixture.userId(QStringLiteral("Старый"))), QStringLiteral("Qwerty"));
        QVERIFY2(log.size() == 1, qPrintable(log.join("|")));
        QVERIFY2(log.first().contains(QStringLiteral("слишком узкое")), qPrintable(log.first()));
        QVERIFY(!log.first().contains(QStringLiteral("Qwerty")));

        log.clear();
        // A new user is stored as well, with the password in plain text, and can log in. The
        // message about the column is a warning and not a failure, so `failCount` is still 0 at
        // the end.
        QCOMPARE(store.addUserInfo(QStringLiteral("Новый"), QString(), QStringLiteral("пароль"), QString()), 0);
        QCOMPARE(fixture.storedPassword(fixture.userId(QStringLiteral("Новый"))), QStringLiteral("пароль"));
        QVERIFY(store.isUserPasswordCorrect(QStringLiteral("Новый"), QStringLiteral("пароль")));
        // One warning for the insert, one for the login that could not hash it.
        QCOMPARE(log.size(), 2);
        for (const QString &entry : qAsConst(log))
            QVERIFY2(!entry.contains(QStringLiteral("пароль")), qPrintable(entry));
        QCOMPARE(store.failCount(), 0);
    }

    void textsTravelAsWin1251()
    {
        OPEN_STORE(fixture);
        const QString name = QStringLiteral("Щёлкова «Ё»");
        QCOMPARE(fixture.store.addUserInfo(name, QStringLiteral("Ъ"), QStringLiteral("п"), QStringLiteral("Зерносклад")), 0);
        // One byte per character: the database holds WIN1251, not UTF-8.
        QCOMPARE(fixture.scalar(QStringLiteral("select cast(octet_length(name) as varchar(5)) from users")),
                 QString::number(name.size()));
        QCOMPARE(fixture.scalar(QStringLiteral("select name from users")), name);
        // The place is compared with the stored list too, so it has to survive the trip as well as
        // the name does.
        QCOMPARE(fixture.store.getUsers(QStringLiteral("Зерносклад"), false).value(name, -1), fixture.userId(name));
    }

    void getUsersAdmitsThePlace_data()
    {
        QTest::addColumn<QString>("places");
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("listed");
        // A places list holds patterns separated by ";". A list that is empty, blank or NULL
        // admits everywhere. Otherwise a pattern has to match the whole place, case included:
        // "Склад?" takes "Склад2" but not "Склад 2", which has two characters after the word. An
        // empty piece before a ";" admits everywhere, yet the nothing after a trailing ";" does
        // not count: ";Склад" admits "Весовая", "Склад;" does not.
        QTest::newRow("empty list") << "" << "Весовая" << true;
        QTest::newRow("blank list") << "   " << "Весовая" << true;
        QTest::newRow("NULL list") << "<null>" << "Весовая" << true;
        QTest::newRow("exact") << "Весовая" << "Весовая" << true;
        QTest::newRow("other case") << "весовая" << "Весовая" << false;
        QTest::newRow("wildcard") << "Склад*" << "Склад 2" << true;
        QTest::newRow("second pattern") << "Весовая;Склад?" << "Склад2" << true;
        QTest::newRow("no pattern matches") << "Весовая;Склад?" << "Склад 2" << false;
        QTest::newRow("trailing ; after no match") << "Склад;" << "Весовая" << false;
        QTest::newRow("trailing ; after a match") << "Весовая;" << "Весовая" << true;
        QTest::newRow("empty piece first") << ";Склад" << "Весовая" << true;
        QTest::newRow("bracketed set") << "Пульт [12]" << "Пульт 2" << true;
    }
    void getUsersAdmitsThePlace()
    {
        QFETCH(QString, places);
        QFETCH(QString, at);
        QFETCH(bool, listed);
        OPEN_STORE(fixture);
        // The row is inserted directly, so that a NULL can be stored. The marker "<null>" in the
        // data stands for it and becomes an invalid QVariant, which `bind` turns into NULL.
        fixture.exec(QStringLiteral("insert into users (name, places) values (?, ?)"),
                     {QStringLiteral("Оператор"), places == "<null>" ? QVariant() : QVariant(places)});
        const int id = fixture.userId(QStringLiteral("Оператор"));
        const QMap<QString, int> users = fixture.store.getUsers(at, false);
        QCOMPARE(users.contains(QStringLiteral("Оператор")), listed);
        if (listed)
            QCOMPARE(users.value(QStringLiteral("Оператор")), id);
        // With true as the second argument the place is not looked at: the user is listed in every
        // row of the data, also where the call above leaves him out.
        QCOMPARE(fixture.store.getUsers(at, true).value(QStringLiteral("Оператор")), id);
    }

    void getUsersSkipsBlankNamesAndTakesTheLastOfOneName()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        for (const QString &name : {QStringLiteral("Двойник"), QStringLiteral("   "), QStringLiteral(""),
                                    QStringLiteral(" Пробел"), QStringLiteral("Двойник")})
            QCOMPARE(store.addUserInfo(name, QString(), QStringLiteral("a"), QString()), 0);
        fixture.exec(QStringLiteral("insert into users (name) values (NULL)"));
        const QStringList ids = fixture.column(QStringLiteral("select cast(id as varchar(12)) from users where "
                                                              "name = 'Двойник'"));
        QCOMPARE(ids.size(), 2);
        const QMap<QString, int> users = store.getUsers(QString(), true);
        // A name of blanks, an empty one and NULL are left out, while a name with a leading blank
        // stays, blank included. Six rows thus give two keys: the map is ordered by name, with the
        // blank before the letters, and the two users of one name share an entry.
        QCOMPARE(users.keys(), (QStringList{QStringLiteral(" Пробел"), QStringLiteral("Двойник")}));
        QCOMPARE(users.value(QStringLiteral("Двойник")), ids.last().toInt());
        // The password of the one fetched last counts too.
        QVERIFY(store.updateUserInfo(ids.last().toInt(), QStringLiteral("Двойник"), QString(), QStringLiteral("b"),
                                     QString()));
        QVERIFY(store.isUserPasswordCorrect(QStringLiteral("Двойник"), QStringLiteral("b")));
        QVERIFY(!store.isUserPasswordCorrect(QStringLiteral("Двойник"), QStringLiteral("a")));
    }

    void deletedUserStaysButNoLongerLogsIn()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QCOMPARE(store.addUserInfo(QStringLiteral("Уволен"), QStringLiteral("Бывший"), QStringLiteral("пароль"), place), 0);
        const int id = fixture.userId(QStringLiteral("Уволен"));
        QVERIFY(store.addUserCard(id, QStringLiteral("C0FFEE01")));
        QVERIFY(store.addGroup(QStringLiteral("Смена"), 0));
        const int group = fixture.groupId(QStringLiteral("Смена"));
        QVERIFY(store.addUserGroup(id, group, QString()));
        QVERIFY(store.addUserRule(id, 1, QStringLiteral("*"), QString(), 1));
        QString name;
        // The card is known before the deletion. Without this check the -1 further down could also
        // come from a card that was never stored.
        QCOMPARE(store.getUserIdByCardCode(QStringLiteral("C0FFEE01"), name), id);

        QVERIFY(store.deleteUserInfo(id));
        // Deleting writes a time into the row and keeps the row. The exact time can be expected as
        // long as no earlier test has moved the clock: Qt Test runs the slots in the order they
        // are declared, and those of this class that call WemClock::advance come later.
        QCOMPARE(fixture.scalar(QStringLiteral("select cast(deleted as varchar(30)) from users where id = ?"), {id}),
                 QStringLiteral("2026-01-01 08:00:00.0000"));
        QVERIFY(!store.getUsers(QString(), true).contains(QStringLiteral("Уволен")));
        QVERIFY(!store.isUserPasswordCorrect(QStringLiteral("Уволен"), QStringLiteral("пароль")));
        name = QStringLiteral("left");
        QCOMPARE(store.getUserIdByCardCode(QStringLiteral("C0FFEE01"), name), -1);
        // An unknown card empties the name, so a caller does not go on with the name of an earlier
        // card. A closed store or an empty code leaves it as it was.
        QCOMPARE(name, QString());

        QString descr, psw, places;
        name.clear();
        // Looked up by id, a deleted user is still there with name and description, and so are his
        // cards, memberships and rules. Just the ways to log in leave him out.
        QVERIFY(store.getUserInfo(id, name, descr, psw, places));
        QCOMPARE(name, QStringLiteral("Уволен"));
        QCOMPARE(descr, QStringLiteral("Бывший"));
        QCOMPARE(store.getUserCardList(id), WemUserCardList{QStringLiteral("C0FFEE01")});
        QCOMPARE(store.getUserGroups(id).size(), 1);
        QCOMPARE(store.getUserRules(id).size(), 1);
    }

    void lookupOfAnUnknownIdLeavesTheOutputs()
    {
        OPEN_STORE(fixture);
        QString name = "n", descr = "d", psw = "p", places = "pl";
        // The call answers true although there is no such user, because the statement itself
        // worked. A caller learns that nobody was found from the outputs, which keep the values
        // they had before the call.
        QVERIFY(fixture.store.getUserInfo(4711, name, descr, psw, places));
        QCOMPARE(QStringList({name, descr, psw, places}), QStringList({"n", "d", "p", "pl"}));
        // Writes on ids that name no row change nothing and succeed.
        QVERIFY(fixture.store.updateUserInfo(4711, "a", "b", "c", "d"));
        QVERIFY(fixture.store.deleteUserInfo(4711));
        QVERIFY(fixture.store.delGroup(4711));
        QVERIFY(fixture.store.updateUserRule(4711, 1, 1, "*", "", 1));
        // No update has turned into an insert: the table is still empty after the writes on the
        // unknown id.
        QCOMPARE(fixture.scalar(QStringLiteral("select cast(count(*) as varchar(5)) from users")), QStringLiteral("0"));
    }

    // -- cards and the card log

    void cardLookups_data()
    {
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("presented");
        QTest::addColumn<bool>("found");
        // Codes are compared in upper case, whichever way they were added or presented, and this
        // holds for Cyrillic letters too. The whole code has to agree: a part such as "00A1B2"
        // does not find the card "00A1B2C3".
        QTest::newRow("same code") << "00A1B2C3" << "00A1B2C3" << true;
        QTest::newRow("added lower-case") << "00a1b2c3" << "00A1B2C3" << true;
        QTest::newRow("presented lower-case") << "00A1B2C3" << "00a1b2c3" << true;
        QTest::newRow("other code") << "00A1B2C3" << "00A1B2C4" << false;
        QTest::newRow("prefix") << "00A1B2C3" << "00A1B2" << false;
        QTest::newRow("quote in code") << "12'34" << "12'34" << true;
        QTest::newRow("Cyrillic") << "карта-7" << "КАРТА-7" << true;
    }
    void cardLookups()
    {
        QFETCH(QString, added);
        QFETCH(QString, presented);
        QFETCH(bool, found);
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QCOMPARE(store.addUserInfo(QStringLiteral("Карточник"), QString(), QStringLiteral("x"), QString()), 0);
        const int id = fixture.userId(QStringLiteral("Карточник"));
        QVERIFY(store.addUserCard(id, added));
        // The code is stored in upper case and comes back that way, whatever was typed in.
        QCOMPARE(store.getUserCardList(id), WemUserCardList{added.toUpper()});
        QString name = QStringLiteral("left");
        QCOMPARE(store.getUserIdByCardCode(presented, name), found ? id : -1);
        QCOMPARE(name, found ? QStringLiteral("Карточник") : QString());
    }

    void noCardCodeResolvesToNobody()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QCOMPARE(store.addUserInfo(QStringLiteral("Пустой"), QString(), QStringLiteral("x"), QString()), 0);
        const int id = fixture.userId(QStringLiteral("Пустой"));
        // A blank stored code must not open the door for an empty read.
        fixture.exec(QStringLiteral("insert into cards (user_id, code) values (?, '')"), {id});
        // The name keeps its text here, while an unknown code empties it: an empty code is
        // answered with -1 without the name being touched.
        QString name = QStringLiteral("left");
        QCOMPARE(store.getUserIdByCardCode(QString(), name), -1);
        QCOMPARE(name, QStringLiteral("left"));
    }

    void cardsAreTakenByExactCode()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QCOMPARE(store.addUserInfo(QStringLiteral("А"), QString(), QStringLiteral("x"), QString()), 0);
        QCOMPARE(store.addUserInfo(QStringLiteral("Б"), QString(), QStringLiteral("x"), QString()), 0);
        const int a = fixture.userId(QStringLiteral("А"));
        const int b = fixture.userId(QStringLiteral("Б"));
        QVERIFY(store.addUserCard(a, QStringLiteral("AAAA0001")));
        QVERIFY(store.addUserCard(a, QStringLiteral("AAAA0002")));
        QVERIFY(store.addUserCard(b, QStringLiteral("BBBB0001")));
        // A card is removed by its owner and its whole code together. User `b` does not own
        // AAAA0001, and "AAAA000" is just the beginning of two codes, so both calls succeed
        // without removing anything, and user `a` still has two cards.
        QVERIFY(store.delUserCard(b, QStringLiteral("AAAA0001")));
        QVERIFY(store.delUserCard(a, QStringLiteral("AAAA000")));
        QCOMPARE(store.getUserCardList(a).size(), 2);
        QVERIFY(store.delUserCard(a, QStringLiteral("AAAA0001")));
        QCOMPARE(store.getUserCardList(a), WemUserCardList{QStringLiteral("AAAA0002")});
        QCOMPARE(store.getUserCardList(b), WemUserCardList{QStringLiteral("BBBB0001")});
    }

    void loginByCardLogsEveryCardPresented_data()
    {
        QTest::addColumn<bool>("loginsForms");
        QTest::newRow("store operations") << false;
        // The forms the login asks, run on a worker.
        QTest::newRow("login's forms") << true;
    }
    void loginByCardLogsEveryCardPresented()
    {
        QFETCH(bool, loginsForms);
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QCOMPARE(store.addUserInfo(QStringLiteral("Смирнов"), QString(), QStringLiteral("x"), place), 0);
        const int id = fixture.userId(QStringLiteral("Смирнов"));
        QVERIFY(store.addUserCard(id, QStringLiteral("12AB34CD")));

        // The log keeps whole seconds; the clock is set to a whole minute, whatever the
        // tests before moved it to.
        const QDateTime now = WemClock::now();
        // Cuts the seconds off and adds a minute, which gives a time later than now: 08:00:37
        // becomes 08:01:00. The clock is thus moved forward, whatever it shows.
        const QDateTime minute = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())).addSecs(60);
        WemClock::advanceTo(minute);
        // The login: users of the place, then each card read is logged and looked up.
        const QDateTime read = WemClock::now().addMSecs(750);
        QString name;
        if (loginsForms) {
            // The login's own read must list the same users as the plain one. The two checks after
            // it make sure that the common answer is also the right one, with the user at his
            // place and not at another.
            QCOMPARE(store.getLoginUsers(place), store.getUsers(place, false));
            QVERIFY(store.getLoginUsers(place).contains(QStringLiteral("Смирнов")));
            QVERIFY(!store.getLoginUsers(QStringLiteral("Склад")).contains(QStringLiteral("Смирнов")));
            // One call does both steps of the other branch: it logs the code and looks it up. The
            // codes are given in lower case here and the records below still show them in upper
            // case. The unknown card is logged as well.
            QCOMPARE(store.getLoginCardUser(QStringLiteral("ffff0000"), read, place, name), -1);
            QCOMPARE(store.getLoginCardUser(QStringLiteral("12ab34cd"), read.addSecs(5), place, name), id);
        } else {
            QVERIFY(store.getUsers(place, false).contains(QStringLiteral("Смирнов")));
            QVERIFY(store.logCardNumber(QStringLiteral("FFFF0000"), read, place));
            QCOMPARE(store.getUserIdByCardCode(QStringLiteral("FFFF0000"), name), -1);
            QVERIFY(store.logCardNumber(QStringLiteral("12AB34CD"), read.addSecs(5), place));
            QCOMPARE(store.getUserIdByCardCode(QStringLiteral("12AB34CD"), name), id);
        }
        QCOMPARE(name, QStringLiteral("Смирнов"));
        // The card-log dialog logs without a place.
        QVERIFY(store.logCardNumber(QStringLiteral("FFFF0000"), read.addSecs(9), QString()));

        WemCardLogRecordList records = store.getCardLogList();
        // The records come in the order of reading. Both branches must leave the same first two,
        // and the third is the one logged without a place.
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(0).code, QStringLiteral("FFFF0000"));
        QCOMPARE(records.at(0).place, place);
        QCOMPARE(records.at(0).readTime, minute);
        QVERIFY(!records.at(0).bindTime.isValid());
        QCOMPARE(records.at(1).code, QStringLiteral("12AB34CD"));
        QCOMPARE(records.at(1).readTime, minute.addSecs(5));
        QCOMPARE(records.at(2).place, QString());

        WemClock::advance(60000);
        // Binding marks each record of the code with the present time. The clock has gone on by 60
        // s, so records 0 and 2, both FFFF0000, show `minute` plus 60 s, and the other card's
        // record stays unbound.
        QVERIFY(store.bindCardLogCode(QStringLiteral("FFFF0000")));
        records = store.getCardLogList();
        QCOMPARE(records.at(0).bindTime, minute.addSecs(60));
        QCOMPARE(records.at(2).bindTime, minute.addSecs(60));
        QVERIFY(!records.at(1).bindTime.isValid());

        QVERIFY(store.clearCardLogList());
        QVERIFY(store.getCardLogList().isEmpty());
        QVERIFY(log.isEmpty());
    }

    void cardCodeInAFailureReportIsMasked()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        // The engine quoting the code back, as it does for key violations.
        fixture.exec(QStringLiteral("create exception e_card 'card'"));
        fixture.exec(QStringLiteral("create trigger t_card for cards before insert as begin "
                                    "exception e_card 'refused ' || new.code; end"));
        fixture.exec(QStringLiteral("create trigger t_cardlog for cardlog before insert as begin "
                                    "exception e_card 'refused ' || new.code; end"));
        QVERIFY(!store.addUserCard(1, QStringLiteral("deadbeef1234")));
        QVERIFY(!store.logCardNumber(QStringLiteral("DEADBEEF1234"), WemClock::now(), place));
        // The login's form, on its worker.
        QString name;
        // This call fails once, when it writes the card log. The lookup that follows finds nobody,
        // which is no failure, so the three calls of this test leave three entries.
        QCOMPARE(store.getLoginCardUser(QStringLiteral("deadbeef1234"), WemClock::now(), place, name), -1);
        QCOMPARE(log.size(), 3);
        for (const QString &entry : qAsConst(log)) {
            // Twelve characters give eight stars and the last four: "deadbeef1234" becomes
            // "********1234". The check below ignores case, since the code was given in both
            // forms.
            QVERIFY2(entry.contains(QStringLiteral("refused ********1234")), qPrintable(entry));
            QVERIFY2(!entry.contains(QStringLiteral("DEADBEEF"), Qt::CaseInsensitive), qPrintable(entry));
        }
    }

    void maskedCardCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("masked");
        // The last four characters stay readable and each one before them becomes a star: "12345"
        // gives "*2345". A code of four characters or fewer would be shown whole by that rule, so
        // it is covered completely: "1234" gives "****". The length stays the same in each case.
        QTest::newRow("long") << "00A1B2C3" << "****B2C3";
        QTest::newRow("five") << "12345" << "*2345";
        QTest::newRow("four") << "1234" << "****";
        QTest::newRow("empty") << "" << "";
    }
    void maskedCardCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, masked);
        QCOMPARE(DpFBUserEx::maskedCardCode(code), masked);
    }

    // -- groups, memberships, rules and card confirmations

    void groupsAndMembershipsAreEdited()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QCOMPARE(store.addUserInfo(QStringLiteral("Иванов"), QString(), QStringLiteral("x"), QString()), 0);
        const int user = fixture.userId(QStringLiteral("Иванов"));
        QVERIFY(store.addGroup(QStringLiteral("Операторы"), 0));
        const int operators = fixture.groupId(QStringLiteral("Операторы"));
        QVERIFY(store.addGroup(QStringLiteral("Старшие \"смены\""), operators));
        const int seniors = fixture.groupId(QStringLiteral("Старшие \"смены\""));
        // Inserted directly so that the parent is NULL. It is read as 0, which also stands for "no
        // parent" in the groups added through the store, so callers have one value to check.
        fixture.exec(QStringLiteral("insert into groups (name, parent_id) values ('Без родителя', NULL)"));

        WemRulesGroupList groups = store.getGroups();
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).name, QStringLiteral("Операторы"));
        QCOMPARE(groups.at(0).parentId, 0);
        QCOMPARE(groups.at(1).id, seniors);
        QCOMPARE(groups.at(1).parentId, operators);
        QCOMPARE(groups.at(2).parentId, 0);

        // An update writes the name and the parent together. To rename a group without moving it,
        // the caller has to pass its present parent again.
        QVERIFY(store.updateGroup(seniors, QStringLiteral("Старшие"), 0));
        QCOMPARE(store.getGroups().at(1).name, QStringLiteral("Старшие"));
        QCOMPARE(store.getGroups().at(1).parentId, 0);

        QVERIFY(store.addUserGroup(user, operators, QStringLiteral("Весовая;")));
        QVERIFY(store.addUserGroup(user, seniors, QString()));
        WemUserGroupList memberships = store.getUserGroups(user);
        QCOMPARE(memberships.size(), 2);
        QCOMPARE(memberships.at(0).userId, user);
        QCOMPARE(memberships.at(0).groupId, operators);
        QCOMPARE(memberships.at(0).groupName, QStringLiteral("Операторы"));
        QCOMPARE(memberships.at(0).places, QStringLiteral("Весовая;"));
        // The place list belongs to the membership and not to the group, so one group can count at
        // different places for different users. The id from the earlier reading stays good, as an
        // update does not change it.
        QVERIFY(store.updateUserGroup(memberships.at(0).id, user, operators, QStringLiteral("Склад*")));
        QCOMPARE(store.getUserGroups(user).at(0).places, QStringLiteral("Склад*"));

        // A deleted group leaves its memberships, which the editor no longer lists.
        QVERIFY(store.delGroup(seniors));
        QCOMPARE(store.getGroups().size(), 2);
        QCOMPARE(store.getUserGroups(user).size(), 1);
        // Both memberships are still in the table, although the editor now lists one. Deleting the
        // group does not touch them.
        QCOMPARE(fixture.scalar(QStringLiteral("select cast(count(*) as varchar(5)) from usergroups")),
                 QStringLiteral("2"));
        QVERIFY(store.delUserGroup(memberships.at(0).id));
        QVERIFY(store.getUserGroups(user).isEmpty());
        QVERIFY(log.isEmpty());
    }

    void rulesAreEditedAndListedByOrder()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        // No user with the id 7 or 8 exists: rules are stored without looking for their owner.
        // They are added with 20 before 10 and come back with 10 first, so the order is that of
        // `ord` and not of adding.
        QVERIFY(store.addUserRule(7, 20, QStringLiteral("Пуск*"), QStringLiteral("Весовая"), 1));
        QVERIFY(store.addUserRule(7, 10, QStringLiteral("*"), QString(), 0));
        QVERIFY(store.addUserRule(8, 5, QStringLiteral("x"), QString(), 1));
        WemRuleRecordList rules = store.getUserRules(7);
        QCOMPARE(rules.size(), 2);
        QCOMPARE(rules.at(0).ord, 10);
        QCOMPARE(rules.at(0).ownerId, 7);
        QCOMPARE(rules.at(0).access, false);
        QCOMPARE(rules.at(1).expr, QStringLiteral("Пуск*"));
        QCOMPARE(rules.at(1).places, QStringLiteral("Весовая"));
        QCOMPARE(rules.at(1).access, true);
        // The rule gets the order 1 and so moves ahead of the one with 10. That is why it is found
        // at index 0 after the next read, and deleted from there.
        QVERIFY(store.updateUserRule(rules.at(1).id, 7, 1, QStringLiteral("Стоп"), QString(), 0));
        rules = store.getUserRules(7);
        QCOMPARE(rules.at(0).expr, QStringLiteral("Стоп"));
        QCOMPARE(rules.at(0).access, false);
        QVERIFY(store.delUserRule(rules.at(0).id));
        QCOMPARE(store.getUserRules(7).size(), 1);

        QVERIFY(store.addGroupRule(3, 2, QStringLiteral("Б"), 1));
        QVERIFY(store.addGroupRule(3, 1, QStringLiteral("А"), 0));
        rules = store.getGroupRules(3);
        QCOMPARE(rules.size(), 2);
        QCOMPARE(rules.at(0).expr, QStringLiteral("А"));
        QCOMPARE(rules.at(0).ownerId, 3);
        QCOMPARE(rules.at(1).places, QString());
        // Here the order 3 moves the rule behind the one with 2, so it is looked for at index 1.
        // `rules.at(0)` below is then the other rule, and that is the one deleted.
        QVERIFY(store.updateGroupRule(rules.at(0).id, 3, 3, QStringLiteral("В"), 1));
        rules = store.getGroupRules(3);
        QCOMPARE(rules.at(1).expr, QStringLiteral("В"));
        QCOMPARE(rules.at(1).access, true);
        QVERIFY(store.delGroupRule(rules.at(0).id));
        QCOMPARE(store.getGroupRules(3).size(), 1);

        QVERIFY(store.addCardRule(QStringLiteral("Пуск*"), QStringLiteral("Склад")));
        QVERIFY(store.addCardRule(QStringLiteral("Стоп*"), QStringLiteral("Весовая")));
        // Both reads take the entries from the same store but list them differently:
        // `getCardRules` gives the second one added first, "Весовая" ahead of "Склад", and
        // `getCardConfirmList` gives them as added. An entry has no owner, order or access, so
        // those fields of the record are 0 and false.
        rules = store.getCardRules();
        QCOMPARE(rules.size(), 2);
        QCOMPARE(rules.at(0).places, QStringLiteral("Весовая"));
        QCOMPARE(rules.at(0).ownerId, 0);
        QCOMPARE(rules.at(0).ord, 0);
        QCOMPARE(rules.at(0).access, false);
        const WemCardConfirmList confirms = store.getCardConfirmList();
        QCOMPARE(confirms.size(), 2);
        QCOMPARE(confirms.at(0).expr, QStringLiteral("Пуск*"));
        QCOMPARE(confirms.at(0).places, QStringLiteral("Склад"));
        QVERIFY(store.updateCardRule(rules.at(0).id, QStringLiteral("Сброс"), QStringLiteral("Весовая")));
        QCOMPARE(store.getCardRules().at(0).expr, QStringLiteral("Сброс"));
        QVERIFY(store.delCardRule(rules.at(0).id));
        QCOMPARE(store.getCardRules().size(), 1);
        QVERIFY(log.isEmpty());
    }

    void ruleRecordsShowAccessAsStored_data()
    {
        QTest::addColumn<QVariant>("access");
        QTest::addColumn<bool>("shown");
        // For the editors any number but 0 shows as allowed and NULL as not allowed. The effective
        // rights read the same column differently: there a number below 0 denies, and 2 and more
        // or NULL leave the rule out, as the tests of the rights show.
        QTest::newRow("allow") << QVariant(1) << true;
        QTest::newRow("deny") << QVariant(0) << false;
        QTest::newRow("below 0") << QVariant(-1) << true;
        QTest::newRow("2 takes no part, yet shows") << QVariant(2) << true;
        QTest::newRow("NULL") << QVariant() << false;
    }
    void ruleRecordsShowAccessAsStored()
    {
        QFETCH(QVariant, access);
        QFETCH(bool, shown);
        OPEN_STORE(fixture);
        // Inserted directly so that the order and the places are NULL as well. They read as 0 and
        // as an empty text.
        fixture.exec(QStringLiteral("insert into userrules (user_id, ord, expr, access) values (1, NULL, '*', ?)"),
                     {access});
        fixture.exec(QStringLiteral("insert into grouprules (group_id, ord, expr, access) values (1, 1, '*', ?)"),
                     {access});
        const WemRuleRecordList userRules = fixture.store.getUserRules(1);
        QCOMPARE(userRules.size(), 1);
        QCOMPARE(userRules.at(0).access, shown);
        QCOMPARE(userRules.at(0).ord, 0);
        QCOMPARE(userRules.at(0).places, QString());
        QCOMPARE(fixture.store.getGroupRules(1).at(0).access, shown);
    }

    // -- effective rights

    void rightsFollowTheParentChain()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QVERIFY(store.addGroup(QStringLiteral("G1"), 0));
        const int g1 = fixture.groupId(QStringLiteral("G1"));
        QVERIFY(store.addGroup(QStringLiteral("G2"), g1));
        const int g2 = fixture.groupId(QStringLiteral("G2"));
        QVERIFY(store.addGroup(QStringLiteral("G3"), g2));
        const int g3 = fixture.groupId(QStringLiteral("G3"));
        // The two rules of G1 are added in the wrong order on purpose of the check: the rights
        // must list "g1a" with order 1 before "g1b" with order 2.
        QVERIFY(store.addGroupRule(g1, 2, QStringLiteral("g1b"), 0));
        QVERIFY(store.addGroupRule(g1, 1, QStringLiteral("g1a"), 1));
        QVERIFY(store.addGroupRule(g2, 1, QStringLiteral("g2"), 1));
        QVERIFY(store.addGroupRule(g3, 1, QStringLiteral("g3"), -1));
        // The user's rule for "Склад" is kept in the lists although the rights are read for
        // another place. Each rule carries its places along, and they count when the decision is
        // made.
        QVERIFY(store.addUserRule(1, 2, QStringLiteral("u2"), QStringLiteral("Склад"), 1));
        QVERIFY(store.addUserRule(1, 1, QStringLiteral("u1"), QString(), 0));
        QVERIFY(store.addUserGroup(1, g3, QString()));

        QList<WemAccessRuleList> lists;
        store.getUserPrivileges(1, place, lists);
        // The user is a member of G3 alone. The list begins with the farthest parent, so G1, G2,
        // G3, and ends with the user's own rules; the nearer a rule is to the user, the later it
        // stands. G3's rule has the access -1 and comes out as a deny.
        QCOMPARE(describe(lists), QStringLiteral("|g1a|+, |g1b|-, |g2|+, |g3|-, |u1|-, Склад|u2|+"));
        QVERIFY(log.isEmpty());
    }

    void rightsHaveOneListPerAdmittingMembership_data()
    {
        QTest::addColumn<QStringList>("membershipPlaces");
        QTest::addColumn<QString>("expected");
        // Each membership that admits the place gives one list, closed by the user's own rules.
        // Without such a membership there is no list, and the own rules have no effect at all. Two
        // memberships of one group give the same list twice.
        QTest::newRow("no membership: own rules go nowhere") << QStringList{} << "";
        QTest::newRow("empty places count everywhere") << QStringList{""} << "|A|+, |own|+";
        QTest::newRow("place not admitted") << QStringList{"Склад*"} << "";
        QTest::newRow("trailing ; after no match") << QStringList{"Склад;"} << "";
        QTest::newRow("two memberships of one group")
            << QStringList{"Весовая", "*"} << "|A|+, |own|+ / |A|+, |own|+";
        QTest::newRow("only the admitting one") << QStringList{"Склад", "Вес*"} << "|A|+, |own|+";
    }
    void rightsHaveOneListPerAdmittingMembership()
    {
        QFETCH(QStringList, membershipPlaces);
        QFETCH(QString, expected);
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QVERIFY(store.addGroup(QStringLiteral("Г"), 0));
        const int group = fixture.groupId(QStringLiteral("Г"));
        QVERIFY(store.addGroupRule(group, 1, QStringLiteral("A"), 1));
        QVERIFY(store.addUserRule(5, 1, QStringLiteral("own"), QString(), 1));
        for (const QString &places : membershipPlaces)
            QVERIFY(store.addUserGroup(5, group, places));
        // Starts with a rule that does not belong to the user, so that the rows expecting an empty
        // text also show that the old content is cleared.
        QList<WemAccessRuleList> lists{WemAccessRuleList{rule("", "stale", true)}};
        store.getUserPrivileges(5, place, lists);
        QCOMPARE(describe(lists), expected);
    }

    void rightsLeaveOutRulesOfAccessTwoAndMore()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QVERIFY(store.addGroup(QStringLiteral("Г"), 0));
        const int group = fixture.groupId(QStringLiteral("Г"));
        QVERIFY(store.addUserGroup(1, group, QString()));
        QVERIFY(store.addGroupRule(group, 1, QStringLiteral("g2"), 2));
        QVERIFY(store.addGroupRule(group, 2, QStringLiteral("g7"), 7));
        QVERIFY(store.addGroupRule(group, 3, QStringLiteral("g-5"), -5));
        QVERIFY(store.addUserRule(1, 1, QStringLiteral("u2"), QString(), 2));
        QVERIFY(store.addUserRule(1, 2, QStringLiteral("u1"), QString(), 1));
        fixture.exec(QStringLiteral("insert into userrules (user_id, ord, expr, access) values (1, 3, 'unull', NULL)"));
        QList<WemAccessRuleList> lists;
        store.getUserPrivileges(1, place, lists);
        // Of the six rules, those with the access 2 and 7 and the one with NULL are left out; -5
        // denies and 1 allows. The editor's list below still shows all three of the user's own
        // rules, so nothing has gone from the table.
        QCOMPARE(describe(lists), QStringLiteral("|g-5|-, |u1|+"));
        QCOMPARE(store.getUserRules(1).size(), 3);
    }

    void rightsIgnoreDeletedGroupsAndVisitCyclesOnce()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        // All groups are first added without a parent, because the parents are given by id and the
        // ids exist after the adding. The updates below then make a chain of three, a cycle of two
        // and a group that is its own parent.
        for (const char *name : {"Удалена", "Корень", "Середина", "Лист", "Цикл1", "Цикл2", "Сам"})
            QVERIFY(store.addGroup(QString::fromUtf8(name), 0));
        const int deleted = fixture.groupId(QStringLiteral("Удалена"));
        const int root = fixture.groupId(QStringLiteral("Корень"));
        const int middle = fixture.groupId(QStringLiteral("Середина"));
        const int leaf = fixture.groupId(QStringLiteral("Лист"));
        const int cycle1 = fixture.groupId(QStringLiteral("Цикл1"));
        const int cycle2 = fixture.groupId(QStringLiteral("Цикл2"));
        const int self = fixture.groupId(QStringLiteral("Сам"));
        QVERIFY(store.updateGroup(middle, QStringLiteral("Середина"), root));
        QVERIFY(store.updateGroup(leaf, QStringLiteral("Лист"), middle));
        QVERIFY(store.updateGroup(cycle1, QStringLiteral("Цикл1"), cycle2));
        QVERIFY(store.updateGroup(cycle2, QStringLiteral("Цикл2"), cycle1));
        QVERIFY(store.updateGroup(self, QStringLiteral("Сам"), self));
        const QList<QPair<int, QString>> groupRules = {{deleted, "del"}, {root, "root"}, {middle, "mid"},
                                                       {leaf, "leaf"}, {cycle1, "c1"}, {cycle2, "c2"}, {self, "self"}};
        for (const auto &r : groupRules)
            QVERIFY(store.addGroupRule(r.first, 1, r.second, 1));
        // Four memberships, one for each case: a group deleted later, the end of a chain, a cycle
        // and a group that is its own parent.
        for (int group : {deleted, leaf, cycle1, self})
            QVERIFY(store.addUserGroup(1, group, QString()));
        QVERIFY(store.delGroup(deleted));
        // The middle of a chain gone: the chain ends below it.
        QVERIFY(store.delGroup(middle));

        QList<WemAccessRuleList> lists;
        store.getUserPrivileges(1, place, lists);
        // Three lists for four memberships, as the deleted group gives none. "Лист" gives its own
        // rule alone: its parent is deleted, so the walk ends there and does not reach the root.
        // From "Цикл1" the walk goes to "Цикл2" and stops where it would come back, giving c2 and
        // then c1. "Сам" is read once.
        QCOMPARE(describe(lists), QStringLiteral("|leaf|+ / |c2|+, |c1|+ / |self|+"));
        QVERIFY(log.isEmpty());
    }

    // A membership's chain of parents, walked in a loop and bounded. One at the bound gives
    // the rules of every group in it, the farthest parent first, each once however the
    // chain closes; one past the bound is refused, the member's group named (cut: the table
    // may hold any name). A chain deep enough to overflow the stack of a walk that
    // recursed is refused as soon: a walk of the whole chain, at 50,000 reads in 12 s as
    // measured on it, would take 18 s at one read a group; the bound is half of that.
    void rightsOfALongChainOfParents_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cycle");
        QTest::addColumn<bool>("loginsRead");
        // The lengths are taken from the store's own constant, so the rows stay right at the bound
        // and one past it when the constant changes.
        const int bound = UserExStatements::maxGroupChain;
        const int deep = 75000;
        QTest::newRow("chain at the bound") << bound << false << false;
        QTest::newRow("chain at the bound, login's read") << bound << false << true;
        QTest::newRow("cycle at the bound") << bound << true << false;
        QTest::newRow("chain past the bound") << bound + 1 << false << false;
        QTest::newRow("cycle past the bound, login's read") << bound + 1 << true << true;
        QTest::newRow("chain too deep for a stack") << deep << false << false;
    }
    void rightsOfALongChainOfParents()
    {
        QFETCH(int, length);
        QFETCH(bool, cycle);
        QFETCH(bool, loginsRead);
        const qint64 boundMs = 9000;
        StoreFixture fixture;
        QVERIFY2(fixture.db.isValid(), fixture.db.errorText().toUtf8().constData());
        try {
            // Wide enough for a name longer than a message quotes.
            fixture.exec(QStringLiteral("alter table groups alter column name type varchar(2000)"));
            // The attachment that altered the table is closed, and the next `exec` opens a new one
            // that works with the wide column.
            fixture.disconnectAll();
            // Group i has the parent i + 1 and, up to the bound, the rule "r<i>"; the last
            // one's parent is none, or the first, closing a cycle.
            fixture.exec(QStringLiteral("execute block (n integer = ?, closing integer = ?, ruled integer = ?) as "
                                        "declare i integer = 1; "
                                        "begin "
                                        "  while (i <= n) do begin "
                                        "    insert into groups (id, name, parent_id) "
                                        "      values (:i, 'G' || :i, iif(:i = :n, :closing, :i + 1)); "
                                        "    if (i <= ruled) then "
                                        "      insert into grouprules (group_id, ord, expr, access) "
                                        "        values (:i, 1, 'r' || :i, 1); "
                                        "    i = i + 1; "
                                        "  end "
                                        "end"),
                         {length, cycle ? 1 : 0, UserExStatements::maxGroupChain});
            // Group 1 is the one the user belongs to, so its name is the one a refusal quotes.
            // With 1500 characters it has to be cut there.
            fixture.exec(QStringLiteral("update groups set name = ? where id = 1"), {QString(1500, QLatin1Char('n'))});
        }
        FAIL_ON_DRIVER_EXCEPTION
        DpFBUserEx &store = fixture.store;
        QVERIFY(store.connectUserDb());
        QVERIFY(store.addUserGroup(1, 1, QString()));
        QVERIFY(store.addUserRule(1, 1, QStringLiteral("own"), QString(), 1));
        // What the setup may have logged must not count below, where one branch expects no entry
        // and the other exactly one.
        log.clear();

        QList<WemAccessRuleList> lists{WemAccessRuleList{rule("", "stale", true)}};
        const qint64 tookMs = StallMeter::timeOf([&] {
            if (loginsRead) {
                WemUserCardList cards;
                WemCardConfirmList confirmations;
                store.getLoginRecords(1, place, lists, cards, confirmations);
            } else {
                store.getUserPrivileges(1, place, lists);
            }
        });
        QVERIFY2(tookMs < boundMs, qPrintable(QStringLiteral("%1 ms").arg(tookMs)));
        if (length <= UserExStatements::maxGroupChain) {
            QStringList expected;
            // Built from the far end: a chain of 3 would give r3, r2, r1 and then "own". A cycle
            // of the same length gives the same list, since each group counts once.
            for (int i = length; i >= 1; --i)
                expected << QStringLiteral("r%1").arg(i);
            expected << QStringLiteral("own");
            QCOMPARE(lists.size(), 1);
            QStringList read;
            for (const WemAccessRule &r : lists.first())
                read << r.expr;
            QCOMPARE(read, expected);
            QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
        } else {
            // A chain that is too long gives no list at all, not even a shortened one, and with it
            // the user's own rule goes too: "own" is not permitted below. The refusal is logged
            // once and tells the bound.
            QVERIFY(lists.isEmpty());
            QCOMPARE(log.size(), 1);
            QVERIFY2(log.first().contains(QStringLiteral("<< DpFBUserEx::getGroupRulesRecursive >>")),
                     qPrintable(log.first()));
            QVERIFY2(log.first().contains(QString::number(UserExStatements::maxGroupChain)), qPrintable(log.first()));
            // Gives a description of what is wrong with the quoted name, and an empty text when it
            // was cut as it should be.
            const QString quoteFault = wemtest::longNameQuoteFault(log);
            QVERIFY2(quoteFault.isEmpty(), qPrintable(quoteFault));
            QVERIFY(!isAccessPermitted(lists, place, QStringLiteral("own")));
        }
    }

    // A user in one group many times, the group at the foot of a chain of parents: each
    // group is read once, and the memberships share one list that the user's own rules
    // close once (10,000 memberships of one group: a minute and a half at the login).
    void rightsOfManyMembershipsOfOneGroupGrowInProportion()
    {
        // Measures the processor time at several sizes and compares them, so that the result
        // depends on how the work grows and much less on the speed of the machine.
        CpuTimeGrowth cpu(30, 3, 8);
        for (const int count : cpu.sizes()) {
            StoreFixture fixture;
            QVERIFY2(fixture.db.isValid(), fixture.db.errorText().toUtf8().constData());
            // Groups 1 to count, each the parent of the one before and with a rule of its
            // own; as many memberships of group 1 and rules of the user.
            try {
                // For a count of n this makes n groups in one chain, n memberships of group 1 and
                // n rules of the user. The first of the user's rules is a deny and the others
                // allow, which the two decisions at the end make use of.
                fixture.exec(QStringLiteral("execute block (n integer = ?) as "
                                            "declare i integer = 1; "
                                            "begin "
                                            "  while (i <= n) do begin "
                                            "    insert into groups (id, name, parent_id) "
                                            "      values (:i, 'G' || :i, iif(:i = :n, 0, :i + 1)); "
                                            "    insert into grouprules (group_id, ord, expr, access) "
                                            "      values (:i, 1, 'r' || :i, 1); "
                                            "    insert into usergroups (user_id, group_id, places) values (1, 1, ''); "
                                            "    insert into userrules (user_id, ord, expr, places, access) "
                                            "      values (1, :i, 'own' || :i, '', iif(:i = 1, 0, 1)); "
                                            "    i = i + 1; "
                                            "  end "
                                            "end"),
                             {count});
            }
            FAIL_ON_DRIVER_EXCEPTION
            fixture.disconnectAll();
            DpFBUserEx &store = fixture.store;
            QVERIFY(store.connectUserDb());
            const bool measured = cpu.measure(count, [&] {
                QList<WemAccessRuleList> lists;
                // The inner call times the read of the rights alone. The checks that follow go
                // over the lists too and are kept out of the measurement.
                cpu.time([&] { store.getUserPrivileges(1, place, lists); });
                // One list for each membership, each with n rules of the groups and n of the user:
                // index 0 is r<n>, index n - 1 is r1, n is own1 and the last is own<n>. Together
                // that is 2 * n * n entries, which is why the memberships have to share a list for
                // the time to stay in proportion.
                QCOMPARE(lists.size(), count);
                for (const WemAccessRuleList &list : {lists.first(), lists.last()}) {
                    QCOMPARE(list.size(), 2 * count);
                    QCOMPARE(list.first().expr, QStringLiteral("r%1").arg(count));
                    QCOMPARE(list.at(count - 1).expr, QStringLiteral("r1"));
                    QCOMPARE(list.at(count).expr, QStringLiteral("own1"));
                    QCOMPARE(list.last().expr, QStringLiteral("own%1").arg(count));
                }
                QVERIFY(isAccessPermitted(lists, place, QStringLiteral("r1")));
                QVERIFY(!isAccessPermitted(lists, place, QStringLiteral("own1")));
            });
            // A failed QCOMPARE inside the lambda returns from the lambda and not from the test,
            // so the test has to leave here itself.
            if (!measured)
                return;
        }
        const double growth = cpu.growth("rights", "memberships, groups and rules");
        QVERIFY2(growth < 24.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    void decisionOverStoredRights_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("permitted");
        // A list is gone through with its later rules overriding: at "Весовая" the group allows
        // "Пуск М2" and the user's own rule after it denies, so it is refused. At "Склад" that own
        // rule does not apply and the allow stands. Between lists one grant is enough: the first
        // list denies "Сброс", the second allows it, so it is permitted. Without a matching rule
        // the answer is no.
        QTest::newRow("allowed by the group") << "Пуск М1" << "Весовая" << true;
        QTest::newRow("own deny after group allow") << "Пуск М2" << "Весовая" << false;
        QTest::newRow("own deny only at its place") << "Пуск М2" << "Склад" << true;
        QTest::newRow("later list grants") << "Сброс" << "Весовая" << true;
        QTest::newRow("no rule applies") << "Стоп" << "Весовая" << false;
        QTest::newRow("case-sensitive operation") << "пуск М1" << "Весовая" << false;
        QTest::newRow("membership not admitted") << "Склад-операция" << "Весовая" << false;
        QTest::newRow("membership admitted") << "Склад-операция" << "Склад" << true;
    }
    void decisionOverStoredRights()
    {
        QFETCH(QString, operation);
        QFETCH(QString, at);
        QFETCH(bool, permitted);
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QCOMPARE(store.addUserInfo(QStringLiteral("Оператор"), QString(), QStringLiteral("x"), QString()), 0);
        const int user = fixture.userId(QStringLiteral("Оператор"));
        QVERIFY(store.addGroup(QStringLiteral("Пуск"), 0));
        QVERIFY(store.addGroup(QStringLiteral("Сброс"), 0));
        QVERIFY(store.addGroup(QStringLiteral("Склад"), 0));
        const int start = fixture.groupId(QStringLiteral("Пуск"));
        const int reset = fixture.groupId(QStringLiteral("Сброс"));
        const int store2 = fixture.groupId(QStringLiteral("Склад"));
        QVERIFY(store.addGroupRule(start, 1, QStringLiteral("Пуск*"), 1));
        QVERIFY(store.addGroupRule(start, 2, QStringLiteral("Сброс"), 0));
        QVERIFY(store.addGroupRule(reset, 1, QStringLiteral("Сброс"), 1));
        QVERIFY(store.addGroupRule(store2, 1, QStringLiteral("Склад-*"), 1));
        QVERIFY(store.addUserRule(user, 1, QStringLiteral("Пуск М2"), QStringLiteral("Вес*"), 0));
        QVERIFY(store.addUserGroup(user, start, QString()));
        QVERIFY(store.addUserGroup(user, reset, QString()));
        QVERIFY(store.addUserGroup(user, store2, QStringLiteral("Склад")));

        // Not needed for the decision itself. The card and the confirmation rule give the login's
        // read below something to bring back in its other two outputs.
        QVERIFY(store.addUserCard(user, QStringLiteral("ab12")));
        QVERIFY(store.addCardRule(QStringLiteral("Пуск*"), QStringLiteral("Вес*")));

        QList<WemAccessRuleList> lists;
        store.getUserPrivileges(user, at, lists);
        // `at` is passed twice: to the read, which picks the memberships that admit the place, and
        // to the decision, which picks the rules that apply there.
        QCOMPARE(isAccessPermitted(lists, at, operation), permitted);
        // The login reads the same lists, the cards and the confirmations on a worker, keeps
        // them, and its rights check decides the same way.
        QList<WemAccessRuleList> loginLists{WemAccessRuleList{rule("", "stale", true)}};
        WemUserCardList cards{QStringLiteral("stale")};
        WemCardConfirmList confirmations;
        store.getLoginRecords(user, at, loginLists, cards, confirmations);
        QCOMPARE(describe(loginLists), describe(lists));
        QCOMPARE(cards, store.getUserCardList(user));
        QCOMPARE(cards, WemUserCardList{QStringLiteral("AB12")});
        QCOMPARE(confirmations.size(), 1);
        QCOMPARE(confirmations.first().expr, QStringLiteral("Пуск*"));
        WemUser current;
        // The user object gets copies of the login's results and is asked for the same operation.
        // Its answer has to agree with the decision made straight from the lists, as it is the one
        // a running program goes by.
        current.setExtended(QStringLiteral("Оператор"), user, at, loginLists, cards, confirmations);
        QCOMPARE(current.isPermitted(WemUser::NOT_CHECK, operation), permitted);
    }

    void cardConfirmationOverStoredEntries()
    {
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        QCOMPARE(store.addUserInfo(QStringLiteral("Оператор"), QString(), QStringLiteral("x"), QString()), 0);
        const int user = fixture.userId(QStringLiteral("Оператор"));
        QVERIFY(store.addUserCard(user, QStringLiteral("ab12")));
        QVERIFY(store.addCardRule(QStringLiteral("Пуск*"), QStringLiteral("Вес*")));
        WemUser current;
        current.setExtended(QStringLiteral("Оператор"), user, place, {}, store.getUserCardList(user),
                            store.getCardConfirmList());
        // A confirmation is wanted when both parts of an entry match: "Пуск*" the operation and
        // "Вес*" the place. "Стоп М1" matches no entry and needs no card.
        QVERIFY(current.needsCardConfirm(QStringLiteral("Пуск М1")));
        QVERIFY(!current.needsCardConfirm(QStringLiteral("Стоп М1")));
        // The stored code is "AB12", and the comparison ignores case here as it does at the login.
        // The beginning of a code, "AB1", is not taken for the card.
        QVERIFY(current.ownsCard(QStringLiteral("Ab12")));
        QVERIFY(!current.ownsCard(QStringLiteral("AB1")));
    }

    void rightsStepFailureGivesNoLists_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("loginsRead");
        // Each row takes away one table and names the step that then has to be reported. The
        // memberships and the groups are read in the same step, so both lead to the same name.
        QTest::newRow("memberships") << "USERGROUPS" << "DpFBUserEx::getGroupsRules" << false;
        QTest::newRow("groups") << "GROUPS" << "DpFBUserEx::getGroupsRules" << false;
        QTest::newRow("group rules") << "GROUPRULES" << "DpFBUserEx::getGroupRulesRecursive" << false;
        QTest::newRow("user rules") << "USERRULES" << "DpFBUserEx::getUserRules" << false;
        // The login's read on its worker, reported on the GUI thread in the same way.
        QTest::newRow("memberships, login's read") << "USERGROUPS" << "DpFBUserEx::getGroupsRules" << true;
        QTest::newRow("group rules, login's read") << "GROUPRULES" << "DpFBUserEx::getGroupRulesRecursive" << true;
        QTest::newRow("user rules, login's read") << "USERRULES" << "DpFBUserEx::getUserRules" << true;
    }
    void rightsStepFailureGivesNoLists()
    {
        QFETCH(QString, dropped);
        QFETCH(QString, source);
        QFETCH(bool, loginsRead);
        StoreFixture fixture;
        QVERIFY2(fixture.db.isValid(), fixture.db.errorText().toUtf8().constData());
        DpFBUserEx &store = fixture.store;
        QVERIFY(store.connectUserDb());
        QVERIFY(store.addGroup(QStringLiteral("Г"), 0));
        const int group = fixture.groupId(QStringLiteral("Г"));
        QVERIFY(store.addUserGroup(1, group, QString()));
        QVERIFY(store.addGroupRule(group, 1, QStringLiteral("*"), 1));
        QVERIFY(store.addUserRule(1, 1, QStringLiteral("*"), QString(), 1));
        // Firebird does not drop a table that another attachment still has in use, so both go
        // before the drop. Afterwards the direct one is closed again and the store connects to the
        // changed database.
        fixture.disconnectAll();
        try {
            fixture.exec(QStringLiteral("drop table ") + dropped);
        }
        FAIL_ON_DRIVER_EXCEPTION
        fixture.disconnectAll();
        QVERIFY(store.connectUserDb());

        // A write that works, so the count of failures stands at 0 before the read that is to
        // fail.
        QVERIFY(store.addUserCard(1, QStringLiteral("C0FFEE01")));

        // Starts with an allow for everything. Whatever step fails, the result has to be no lists,
        // not the part read so far: with just USERRULES missing, the group's rule for "*" would
        // otherwise permit each operation while a deny of the user's own was lost.
        QList<WemAccessRuleList> lists{WemAccessRuleList{rule("", "*", true)}};
        if (loginsRead) {
            WemUserCardList cards;
            WemCardConfirmList confirmations;
            store.getLoginRecords(1, place, lists, cards, confirmations);
            // The cards are read all the same; a read that worked ends the run of failures.
            QCOMPARE(cards, WemUserCardList{QStringLiteral("C0FFEE01")});
            QCOMPARE(store.failCount(), 0);
        } else {
            store.getUserPrivileges(1, place, lists);
            QCOMPARE(store.failCount(), 1);
        }
        QVERIFY(lists.isEmpty());
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().contains(QStringLiteral("<< ") + source + QStringLiteral(" >>")), qPrintable(log.first()));
        QVERIFY2(log.first().contains(QStringLiteral(" coonection name - UserExDB")), qPrintable(log.first()));
        QVERIFY(!isAccessPermitted(lists, place, QStringLiteral("Пуск")));
    }

    // -- the screens' work

    // Work handed over runs on the store's worker, one job after the other in the order
    // handed over, its answers queued on the caller's thread; the failures of its
    // operations are the store's own, reported under their names. A store not connected
    // answers at once, every operation failing as the plain ones of a closed store do.
    void screensWorkIsAnsweredInOrderWithTheStoresReports_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QList<bool>>("oks");
        QTest::addColumn<QString>("failure");
        // The answers expected, in order: the group is added, the rule's deletion fails, the
        // groups are read. On the closed store all three jobs answer false.
        QTest::newRow("connected") << true << QList<bool>{true, false, true} << QString("Table unknown");
        QTest::newRow("closed") << false << QList<bool>{false, false, false} << QString("DB not open");
    }
    void screensWorkIsAnsweredInOrderWithTheStoresReports()
    {
        QFETCH(bool, connected);
        QFETCH(QList<bool>, oks);
        QFETCH(QString, failure);
        StoreFixture fixture;
        QVERIFY2(fixture.db.isValid(), fixture.db.errorText().toUtf8().constData());
        DpFBUserEx &store = fixture.store;
        if (connected)
            QVERIFY(store.connectUserDb());
        QObject caller;
        QList<bool> answered;
        QList<bool> done;
        // The job runs on another thread and holds its own share of this list, so the list stays
        // alive as long as the job does. The test reads it after the third answer has come.
        auto groups = std::make_shared<WemRulesGroupList>();
        // Captures locals by reference, which works because the test waits for all three answers
        // before it goes on. The first flag tells whether the work was done at all, the second
        // what the job itself returned.
        const auto answer = [&](bool wasAnswered, bool ok, const QString &) {
            answered << wasAnswered;
            done << ok;
        };
        store.submit(&caller, [](IWemUserEx &userStore) { return userStore.addGroup(QStringLiteral("Смена"), 0); },
                     answer);
        store.submit(
            &caller,
            [](IWemUserEx &userStore) {
                QString name;
                // The unknown card gives -1, so the right-hand side runs too and the job's result
                // is that of `delGroupRule`. The lookup is no failure in either row, so the job
                // brings one report and not two.
                return userStore.getUserIdByCardCode(QStringLiteral("AB12"), name) >= 0 ||
                    userStore.delGroupRule(1);
            },
            answer);
        store.submit(
            &caller,
            [groups](IWemUserEx &userStore) {
                *groups = userStore.getGroups();
                return !groups->isEmpty();
            },
            answer);
        // Never inside the call.
        QVERIFY(answered.isEmpty());
        if (connected) {
            // The middle job fails on a table dropped meanwhile, through another attachment.
            try {
                fixture.exec(QStringLiteral("drop table grouprules"));
            }
            FAIL_ON_DRIVER_EXCEPTION
        }
        QVERIFY(wemtest::waitUntil([&] { return answered.size() == 3; }));
        QCOMPARE(answered, (QList<bool>{true, true, true}));
        QCOMPARE(done, oks);
        QCOMPARE(groups->size(), connected ? 1 : 0);
        // The last job read what the first one wrote; a success ends the run of failures.
        QCOMPARE(store.failCount(), connected ? 0 : 2);
        const QString dropped = QStringLiteral("<< virtual bool DpFBUserEx::delGroupRule(int) >>");
        QVERIFY2(logged(dropped), qPrintable(log.join('\n')));
        QVERIFY2(logged(failure), qPrintable(log.join('\n')));
        QCOMPARE(log.size(), connected ? 1 : 2);
    }

    // The answer to a screen's work may come while a step of the controller lets events
    // through; a run of failures it reports opens the store's alarm after the step, and the
    // refreshes go on while the operator reads it.
    void theAlarmOfWorkAnsweredInsideARefreshOpensOutsideIt_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("answered by the worker") << true;
        QTest::newRow("answered by a closed store") << false;
    }
    void theAlarmOfWorkAnsweredInsideARefreshOpensOutsideIt()
    {
        QFETCH(bool, connected);
        OPEN_STORE(fixture);
        DpFBUserEx &store = fixture.store;
        try {
            // Makes each `delGroupRule` on the connected store fail. On the closed one the same
            // calls fail because there is no connection, so both rows reach the alarm by the same
            // job.
            fixture.exec(QStringLiteral("drop table grouprules"));
        }
        FAIL_ON_DRIVER_EXCEPTION
        if (!connected)
            store.disconnectUserDb();
        ProcessController controller;
        WindowAnsweredAtARefresh watch(controller);
        QVERIFY(watch.startWorking());

        watch.holdEachRefresh();
        ModalScript modals;
        // The answer for the alarm is made by the watch, which counts the refreshes that go on
        // while the window is open. It is laid ready before the work is handed over.
        modals.answer(watch.window(1));
        QObject caller;
        bool answered = false;
        // The fourth failure in a row is the one the alarm tells.
        store.submit(
            &caller,
            [](IWemUserEx &userStore) {
                bool ok = false;
                // `delGroupRule` stands on the left of the `||`, so it is called in each of the
                // four rounds whatever `ok` holds.
                for (int i = 0; i < 4; ++i)
                    ok = userStore.delGroupRule(1) || ok;
                return ok;
            },
            [&](bool, bool, const QString &) { answered = true; });
        // Runs one step of the controller, during which the answer can come in. The window must
        // not open inside that step, since the step would then last until the operator closed it;
        // `openedInTick` shows that it did not.
        WindowAnsweredAtARefresh::tick();
        QVERIFY(wemtest::waitUntil([&] { return answered; }));
        QCOMPARE(store.failCount(), 4);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("\nIBPP data prov"));
        QVERIFY(!watch.openedInTick);
        QCOMPARE(watch.refreshesWhileOpen, 3);
        controller.stop();
    }

    // The store's server falls silent after the connect, as a screen hands work over: the
    // screen goes on, and after the time a server has to answer the work is answered not
    // answered, with a text that names the database and its server, and reported as the
    // store's failure. A disconnect meanwhile answers it closed; a caller gone meanwhile
    // hears nothing.
    void screensWorkGivesUpOnASilentServer_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("timeout") << "timeout";
        QTest::newRow("disconnected meanwhile") << "disconnected";
        QTest::newRow("caller gone meanwhile") << "caller gone";
    }
    void screensWorkGivesUpOnASilentServer()
    {
        QFETCH(QString, ending);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        FbTestDb db({FbTestDb::userExSchema()});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        // The host has the form "server/port", so the part after the slash is the port the proxy
        // passes on to. The store is given the proxy's address and talks to the real server
        // through it until `stall` is called.
        auto proxy = std::make_unique<StallingProxy>(quint16(db.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        const QString host = proxy->firebirdHost();
        DpFBUserEx store;
        store.setHost(host);
        store.setDbName(db.path());
        store.setUserName(db.user());
        store.setPassword(db.password());
        QVERIFY(store.connectUserDb());
        // The worker's own attachment is made while the server still answers.
        auto caller = std::make_unique<QObject>();
        bool first = false;
        // The first job makes the worker attach, and it is waited for, so the silence below meets
        // a connection that already works and not an attempt to connect.
        store.submit(caller.get(), [](IWemUserEx &userStore) { return userStore.getGroups().isEmpty(); },
                     [&](bool, bool, const QString &) { first = true; });
        QVERIFY(wemtest::waitUntil([&] { return first; }));
        proxy->stall();
        int answers = 0;
        // Starts as true, so that the false expected below has to come from the answer.
        bool answered = true;
        QString error;
        const qint64 stall = StallMeter::longestStallOf(
            [&] {
                store.submit(
                    caller.get(), [](IWemUserEx &userStore) { return userStore.addGroup(QStringLiteral("Смена"), 0); },
                    [&](bool wasAnswered, bool, const QString &text) {
                        ++answers;
                        answered = wasAnswered;
                        error = text;
                    });
                if (ending == QLatin1String("disconnected"))
                    store.disconnectUserDb();
                else if (ending == QLatin1String("caller gone"))
                    caller.reset();
                // Given up on, the work is reported whether or not its caller still waits.
                wemtest::advanceUntil([&] { return answers > 0 || store.failCount() > 0; },
                                      2 * FbAttacher::connectTimeoutMs);
            },
            [&] { proxy.reset(); }, 20000);
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        // The caller that is gone gets no answer, yet the failure is still counted and logged
        // below, since the work was given up on all the same.
        if (ending == QLatin1String("caller gone")) {
            QCOMPARE(answers, 0);
        } else {
            QCOMPARE(answers, 1);
            QVERIFY(!answered);
        }
        if (ending == QLatin1String("timeout")) {
            QCOMPARE(error, store.noAnswerText(FbAttacher::noAnswerText(host)));
            QVERIFY2(error.contains(QStringLiteral("База пользователей \"%1\" на сервере \"%2\" не отвечает")
                                        .arg(db.path(), host)),
                     qPrintable(error));
        } else if (ending == QLatin1String("disconnected")) {
            // A disconnect is the program's own wish and not a silent server: the caller hears
            // that the store is closed, and nothing is counted or logged.
            QCOMPARE(error, store.closedText());
        }
        if (ending == QLatin1String("disconnected")) {
            QCOMPARE(store.failCount(), 0);
            QVERIFY2(log.isEmpty(), qPrintable(log.join('\n')));
        } else {
            QCOMPARE(store.failCount(), 1);
            QCOMPARE(log.size(), 1);
            QVERIFY2(logged(QStringLiteral("<< DpFBUserEx::submit >>")), qPrintable(log.join('\n')));
        }
        // Its connections closed, the server's workers let go.
        proxy.reset();
        store.disconnectUserDb();
        // Waits for the worker threads to finish, so that none is still running with this test's
        // store or database when the next test begins.
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // The store's server falls silent after the connect, as the login reads from it (the
    // users of the place, a card presented, what it keeps of the user): the read waits with
    // the event loop turning, gives up after the time a server has to answer, answers
    // nothing and is reported as a failure; the disconnect that ends the login waits for
    // nothing either. A store disconnected or deleted meanwhile ends the wait with nothing
    // to tell.
    void theLoginsReadsGiveUpOnASilentServer_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("sources");
        // The names each read is reported under, in order; the rows with another ending expect
        // none. Their number is also the number of failures expected.
        QTest::newRow("records") << "records" << "timeout" << QStringList{"DpFBUserEx::getUserPrivileges"};
        QTest::newRow("users") << "users" << "timeout" << QStringList{"DpFBUserEx::getUsers"};
        // The card goes to the log and is looked up, each given up on in turn.
        QTest::newRow("card") << "card" << "timeout"
                              << QStringList{"virtual bool DpFBUserEx::logCardNumber(const QString&, const QDateTime&, "
                                             "const QString&)",
                                             "virtual int DpFBUserEx::getUserIdByCardCode(const QString&, QString&)"};
        QTest::newRow("disconnected meanwhile") << "records" << "disconnected" << QStringList();
        QTest::newRow("deleted meanwhile") << "records" << "deleted" << QStringList();
    }
    void theLoginsReadsGiveUpOnASilentServer()
    {
        QFETCH(QString, read);
        QFETCH(QString, ending);
        QFETCH(QStringList, sources);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        FbTestDb db({FbTestDb::userExSchema()});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        auto proxy = std::make_unique<StallingProxy>(quint16(db.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        // Held by a unique_ptr because one row deletes the store while its read is still waiting.
        auto store = std::make_unique<DpFBUserEx>();
        store->setHost(proxy->firebirdHost());
        store->setDbName(db.path());
        store->setUserName(db.user());
        store->setPassword(db.password());
        QVERIFY(store->connectUserDb());
        proxy->stall();
        // Works while the read below waits. For "timeout" it moves the test clock on in steps of
        // 50 ms until the store gives up; otherwise it disconnects the store or deletes it.
        // `store` is looked at first, as it may already be gone.
        const StallMeter::Meanwhile ender{[&] {
            if (ending == QLatin1String("timeout"))
                WemClock::advance(50);
            else if (ending == QLatin1String("disconnected") && store)
                store->disconnectUserDb();
            else
                store.reset();
        }};
        // Each output starts with something in it, so an empty result below has to come from the
        // read having cleared it. The first of them is an allow for every operation, which must
        // not stay in force after a read without an answer.
        QList<WemAccessRuleList> lists{WemAccessRuleList{rule("", "*", true)}};
        WemUserCardList cards{QStringLiteral("stale")};
        WemCardConfirmList confirmations{WemCardConfirm()};
        QMap<QString, int> users{{QStringLiteral("stale"), 1}};
        int cardUser = 0;
        QString cardUserName = QStringLiteral("kept");
        const qint64 stall = StallMeter::longestStallOf(
            [&] {
                // The reference is taken before the call, because `store` may be emptied during
                // it. After the call `asked` may refer to a deleted object, so what follows asks
                // `store` and not the reference.
                DpFBUserEx &asked = *store;
                if (read == QLatin1String("records")) {
                    asked.getLoginRecords(1, place, lists, cards, confirmations);
                } else if (read == QLatin1String("users")) {
                    users = asked.getLoginUsers(place);
                } else {
                    cardUser = asked.getLoginCardUser(QStringLiteral("ab12cd34"), WemClock::now(), place,
                                                      cardUserName);
                }
                if (store)
                    store->disconnectUserDb();
            },
            ender, [&] { proxy.reset(); });
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        if (read == QLatin1String("records")) {
            QVERIFY(lists.isEmpty());
            QVERIFY(cards.isEmpty());
            QVERIFY(confirmations.isEmpty());
        } else if (read == QLatin1String("users")) {
            QVERIFY(users.isEmpty());
        } else {
            // A card that could not be looked up gives -1 and leaves the name as it was, as on a
            // closed store. An unknown card would have emptied it.
            QCOMPARE(cardUser, -1);
            QCOMPARE(cardUserName, QStringLiteral("kept"));
        }
        // Built while the proxy still exists, since its address is part of the text; the proxy is
        // closed further down.
        const QString noAnswer = FbAttacher::noAnswerText(proxy->firebirdHost());
        if (ending == QLatin1String("timeout")) {
            QCOMPARE(store->failCount(), sources.size());
            QCOMPARE(log.size(), sources.size());
            for (int i = 0; i < sources.size(); ++i)
                QVERIFY2(log.at(i).contains(QStringLiteral("<< %1 >>").arg(sources.at(i))), qPrintable(log.at(i)));
            // The first waited for the server; the next found its worker still waiting.
            QVERIFY2(log.first().contains(noAnswer), qPrintable(log.first()));
        } else {
            QVERIFY2(log.isEmpty(), qPrintable(log.join('\n')));
            // Shows that the row did what its name says: after "disconnected" the store still
            // exists, after "deleted" it does not. In both cases the wait ended without a report.
            QCOMPARE(bool(store), ending == QLatin1String("disconnected"));
        }
        // Its connections closed, the server's workers let go.
        proxy.reset();
        store.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }
};

WEM_TEST_MAIN(TstDpFbUserEx)

#include "tst_dpfbuserex.moc"
