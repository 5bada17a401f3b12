// A path without a host reaches a database on this machine whether the embedded engine
// opens the file or the local server holds it: the client's providers choose, as they do
// for a station beside its Firebird server with the host left empty. The local server is
// the test server of the server run: the program's Firebird root names its port as the
// client network's, before the program's first Firebird call. The embedded run has no
// server, and attaches only a file nobody holds. The root is the tests' own (fbtestdb.h).

#include "tests/support/fbclientroot.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/wemtest.h"

#include "core/workerthreads.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/fbattacher.h"

#include <QFileInfo>

class TstFbLocalServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (fbclientroot::systemFolder().isEmpty())
            QSKIP("no Firebird 3 under /usr/lib");
        // Makes the root, with the test server's port in the server run.
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(!qEnvironmentVariableIsEmpty("FIREBIRD"));
    }

    void aPathWithoutAHostReachesTheDatabase_data()
    {
        QTest::addColumn<bool>("heldByTheServer");
        QTest::newRow("a file nobody holds") << false;
        QTest::newRow("a file the local server holds") << true;
    }
    void aPathWithoutAHostReachesTheDatabase()
    {
        QFETCH(bool, heldByTheServer);
        if (heldByTheServer && !FbTestDb::serverRun())
            QSKIP("only with a Firebird server on this machine");
        FbTestDb db({});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        IBPP::Database held = db.database();
        if (heldByTheServer)
            held.connect();
        QList<FbAttacher::Outcome> outcomes;
        FbAttacher attacher(
            nullptr, [] {}, [&](FbAttacher::Outcome &outcome) { outcomes << outcome; });
        attacher.switchOn();
        QVERIFY(attacher.start(1, IBPP::Database(QString(), db.path(), db.user(), db.password(), QString(),
                                                 QStringLiteral("WIN1251"))));
        QVERIFY(wemtest::waitUntil([&] { return !outcomes.isEmpty(); }));
        QVERIFY2(outcomes.first().connected, qPrintable(outcomes.first().error));
        // It answers a statement as the database it is.
        IBPP::Database reached = outcomes.first().database;
        IBPP::Transaction transaction(reached, IBPP::AccessMode::Read);
        transaction.start();
        IBPP::Statement statement(reached, transaction);
        statement.prepare(QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE"));
        statement.execute();
        QVERIFY(statement.fetch());
        QString name;
        statement.get(1, name);
        transaction.commit();
        QCOMPARE(QFileInfo(name.trimmed()).canonicalFilePath(), QFileInfo(db.path()).canonicalFilePath());
        attacher.switchOff();
        reached.disconnect();
        if (heldByTheServer)
            held.disconnect();
        QVERIFY(WorkerThreads::waitForAll(30000));
    }
};

WEM_TEST_MAIN(TstFbLocalServer)
#include "tst_fblocalserver.moc"
