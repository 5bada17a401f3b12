// An attach without a server goes to the client's own providers: the embedded engine, and
// for a file the engine cannot open (one a server on this machine holds) the local server
// on this machine's Firebird port. Every attach carries the connect timeout, so that a
// server that takes the connection and never answers ends the attach in a few seconds.
// Here the port is a silent server's: the program's Firebird root (the system's files,
// with a configuration of its own) names it as the port of the client's network, set
// before the program's first Firebird call.

#include "tests/support/fbclientroot.h"
#include "tests/support/silentserver.h"
#include "tests/support/wemtest.h"

#include "core/workerthreads.h"
#include "providers/db/fb/databasedata.h"
#include "providers/db/fbattacher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class TstFbEmbeddedAttach : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everyAttachIsBoundedAndLeavesTheProvidersToTheClient_data();
    void everyAttachIsBoundedAndLeavesTheProvidersToTheClient();
    void anAttachWithoutAHostEndsSoonOnASilentLocalServer_data();
    void anAttachWithoutAHostEndsSoonOnASilentLocalServer();
    void aHostThatNeverAnswersIsSaidSilentNotRefusing();

private:
    std::unique_ptr<SilentServer> m_silent;
    QTemporaryDir m_root;
};

void TstFbEmbeddedAttach::initTestCase()
{
    if (fbclientroot::systemFolder().isEmpty())
        QSKIP("no Firebird 3 under /usr/lib");
    m_silent = std::make_unique<SilentServer>();
    QVERIFY(m_silent->isListening());
    QVERIFY(m_root.isValid());
    const QString why = fbclientroot::use(m_root.path(), m_silent->port());
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TstFbEmbeddedAttach::everyAttachIsBoundedAndLeavesTheProvidersToTheClient_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("path");

    QTest::newRow("a path from the root") << QString() << QStringLiteral("/data/wem/messages.fdb");
    QTest::newRow("a relative path") << QString() << QStringLiteral("messages.fdb");
    QTest::newRow("a colon in the file's name") << QString() << QStringLiteral("/data/wem/a:b.fdb");
    QTest::newRow("a colon two folders deep") << QString() << QStringLiteral("data/wem/a:b.fdb");
    QTest::newRow("a server") << QStringLiteral("dbhost") << QStringLiteral("/data/messages.fdb");
    QTest::newRow("a server with a port") << QStringLiteral("127.0.0.1/3051") << QStringLiteral("/data/messages.fdb");
    QTest::newRow("a host in the path") << QString() << QStringLiteral("dbhost:/data/messages.fdb");
    QTest::newRow("a host and port in the path") << QString() << QStringLiteral("127.0.0.1/3051:/data/messages.fdb");
    QTest::newRow("a host by its protocol") << QString() << QStringLiteral("inet://dbhost//data/messages.fdb");
}

// With or without a host, the attach names no provider (the client's configuration
// chooses them) and bounds the network client's wait for a server.
void TstFbEmbeddedAttach::everyAttachIsBoundedAndLeavesTheProvidersToTheClient()
{
    QFETCH(QString, server);
    QFETCH(QString, path);
    const IBPP::DatabaseData data(server, path, QString(), QString(), QString(), QString());
    const QByteArray block = data.parameterBlock(0);
    QVERIFY(!block.contains(char(isc_dpb_config)));
    QByteArray timeout(1, char(isc_dpb_connect_timeout));
    timeout += char(4);
    timeout += char(IBPP::DatabaseData::connectTimeoutSeconds);
    timeout += QByteArray(3, char(0));
    QVERIFY(block.contains(timeout));
}

void TstFbEmbeddedAttach::anAttachWithoutAHostEndsSoonOnASilentLocalServer_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("no such file") << QStringLiteral("missing.fdb");
    QTest::newRow("a folder in the file's place") << QStringLiteral("folder.fdb");
}

// The engine cannot open the file, and the client goes on to the local server, which
// takes the connection and never answers: the connect timeout ends the attach, and its
// worker, in a few seconds, and the outcome says the engine's reason. Without the
// timeout the worker waits for the silent server forever: the outcome never comes,
// whatever the clock.
void TstFbEmbeddedAttach::anAttachWithoutAHostEndsSoonOnASilentLocalServer()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.fdb")));
    const QString path = dir.filePath(file);
    const int before = m_silent->connectionCount();
    QList<FbAttacher::Outcome> outcomes;
    FbAttacher attacher(
        nullptr, [] {}, [&](FbAttacher::Outcome &outcome) { outcomes << outcome; });
    attacher.switchOn();
    QVERIFY(attacher.start(1, IBPP::Database(QString(), path, QString(), QString())));
    // Five seconds of the connect timeout; a loaded machine is given half a minute.
    QVERIFY2(wemtest::waitUntil([&] { return !outcomes.isEmpty(); }),
             qPrintable(QStringLiteral("no outcome; the silent server took %1 connections")
                            .arg(m_silent->connectionCount() - before)));
    const FbAttacher::Outcome &outcome = outcomes.first();
    QVERIFY(!outcome.connected);
    QVERIFY(!outcome.timedOut);
    QVERIFY2(outcome.error.contains(path), qPrintable(outcome.error));
    // It did ask the local server.
    QVERIFY(m_silent->connectionCount() > before);
    QVERIFY(WorkerThreads::waitForAll(30000));
    attacher.switchOff();
}

// A host that takes the connection and never answers ends the attach at the connect
// timeout, which the client reports as a rejected connection: the error says the server
// was silent, as the logs and the operator should read it.
void TstFbEmbeddedAttach::aHostThatNeverAnswersIsSaidSilentNotRefusing()
{
    QList<FbAttacher::Outcome> outcomes;
    FbAttacher attacher(
        nullptr, [] {}, [&](FbAttacher::Outcome &outcome) { outcomes << outcome; });
    attacher.switchOn();
    QVERIFY(attacher.start(1, IBPP::Database(QStringLiteral("127.0.0.1/%1").arg(m_silent->port()),
                                             QStringLiteral("silent.fdb"), QStringLiteral("u"), QStringLiteral("p"))));
    QVERIFY(wemtest::waitUntil([&] { return !outcomes.isEmpty(); }));
    const QString error = outcomes.first().error;
    QVERIFY(!outcomes.first().connected);
    QVERIFY2(error.contains(QStringLiteral("did not answer within %1 s").arg(IBPP::DatabaseData::connectTimeoutSeconds))
                 && !error.contains(QStringLiteral("rejected")),
             qPrintable(error));
    QVERIFY(WorkerThreads::waitForAll(30000));
    attacher.switchOff();
}

WEM_TEST_MAIN(TstFbEmbeddedAttach)
#include "tst_fbembeddedattach.moc"
