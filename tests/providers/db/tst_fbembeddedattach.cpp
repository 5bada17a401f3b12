// An attach without a server is the embedded engine's alone. The client library hands a
// file the engine cannot open on to its Loopback provider, a network attach to this
// machine's Firebird port, and that waits without a time limit on a server that takes the
// connection and never answers. Here the port is a silent server's: the program's
// Firebird root (the system's files, with a configuration of its own) names it as the
// port of the client's network, set before the program's first Firebird call.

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

    void onlyAPathWithoutAHostIsEmbedded_data();
    void onlyAPathWithoutAHostIsEmbedded();
    void anEmbeddedAttachNeverWaitsOnANetworkServer_data();
    void anEmbeddedAttachNeverWaitsOnANetworkServer();

private:
    std::unique_ptr<SilentServer> m_silent;
    QTemporaryDir m_root;
};

void TstFbEmbeddedAttach::initTestCase()
{
    QString system;
    for (const QString &lib : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QFile::exists(QStringLiteral("/usr/lib/%1/firebird/3.0/plugins").arg(lib)))
            system = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(lib);
    }
    if (system.isEmpty())
        QSKIP("no Firebird 3 under /usr/lib");
    m_silent = std::make_unique<SilentServer>();
    QVERIFY(m_silent->isListening());
    QVERIFY(m_root.isValid());
    const QString root = m_root.path();
    for (const char *name : {"plugins", "UDF", "firebird.msg", "plugins.conf"}) {
        const QString from = system + QLatin1Char('/') + QLatin1String(name);
        if (QFile::exists(from))
            QVERIFY(QFile::link(from, root + QLatin1Char('/') + QLatin1String(name)));
    }
    // The character sets module refuses to work through a link.
    QVERIFY(QDir(root).mkdir(QStringLiteral("intl")));
    for (const char *name : {"libfbintl.so", "fbintl.conf"})
        QVERIFY(QFile::copy(system + QStringLiteral("/intl/") + QLatin1String(name),
                            root + QStringLiteral("/intl/") + QLatin1String(name)));
    QFile conf(root + QStringLiteral("/firebird.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("RemoteServicePort = %1\n").arg(m_silent->port()).toLatin1());
    conf.close();
    qputenv("FIREBIRD", QDir::toNativeSeparators(root).toUtf8());
}

void TstFbEmbeddedAttach::onlyAPathWithoutAHostIsEmbedded_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("embedded");
    QTest::newRow("a path from the root") << QString() << QStringLiteral("/data/wem/messages.fdb") << true;
    QTest::newRow("a relative path") << QString() << QStringLiteral("messages.fdb") << true;
    QTest::newRow("a colon in the file's name") << QString() << QStringLiteral("/data/wem/a:b.fdb") << true;
    QTest::newRow("a colon two folders deep") << QString() << QStringLiteral("data/wem/a:b.fdb") << true;
    QTest::newRow("a server") << QStringLiteral("dbhost") << QStringLiteral("/data/messages.fdb") << false;
    QTest::newRow("a server with a port") << QStringLiteral("127.0.0.1/3051") << QStringLiteral("/data/messages.fdb")
                                          << false;
    QTest::newRow("a host in the path") << QString() << QStringLiteral("dbhost:/data/messages.fdb") << false;
    QTest::newRow("a host and port in the path") << QString() << QStringLiteral("127.0.0.1/3051:/data/messages.fdb")
                                                 << false;
    QTest::newRow("a host by its protocol") << QString() << QStringLiteral("inet://dbhost//data/messages.fdb")
                                            << false;
}

// An embedded attach names the embedded engine as its one provider; one that names a host
// goes to the network, bounded by the connect timeout.
void TstFbEmbeddedAttach::onlyAPathWithoutAHostIsEmbedded()
{
    QFETCH(QString, server);
    QFETCH(QString, path);
    QFETCH(bool, embedded);
    const IBPP::DatabaseData data(server, path, QString(), QString(), QString(), QString());
    const QByteArray block = data.parameterBlock(0);
    const QByteArray providers = char(isc_dpb_config) + QByteArray(1, char(IBPP::DatabaseData::embeddedProviders().size()))
                                 + IBPP::DatabaseData::embeddedProviders();
    QCOMPARE(block.contains(providers), embedded);
    QCOMPARE(block.contains(char(isc_dpb_connect_timeout)), !embedded);
}

void TstFbEmbeddedAttach::anEmbeddedAttachNeverWaitsOnANetworkServer_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("no such file") << QStringLiteral("missing.fdb");
    QTest::newRow("a folder in the file's place") << QStringLiteral("folder.fdb");
}

// The attach of a file the engine cannot open fails at once, saying why, and the listener
// on the network's port never hears from it. Where the attach went on to the network, the
// worker waits for the silent server forever: the outcome never comes, whatever the clock.
void TstFbEmbeddedAttach::anEmbeddedAttachNeverWaitsOnANetworkServer()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.fdb")));
    const QString path = dir.filePath(file);
    QList<FbAttacher::Outcome> outcomes;
    FbAttacher attacher(
        nullptr, [] {}, [&](FbAttacher::Outcome &outcome) { outcomes << outcome; });
    attacher.switchOn();
    QVERIFY(attacher.start(1, IBPP::Database(QString(), path, QString(), QString())));
    // The engine's refusal takes a moment; a loaded machine is given half a minute.
    QVERIFY2(wemtest::waitUntil([&] { return !outcomes.isEmpty(); }),
             qPrintable(QStringLiteral("no outcome; the silent server took %1 connections")
                            .arg(m_silent->connectionCount())));
    const FbAttacher::Outcome &outcome = outcomes.first();
    QVERIFY(!outcome.connected);
    QVERIFY(!outcome.timedOut);
    QVERIFY2(outcome.error.contains(path), qPrintable(outcome.error));
    QCOMPARE(m_silent->connectionCount(), 0);
    attacher.switchOff();
}

WEM_TEST_MAIN(TstFbEmbeddedAttach)
#include "tst_fbembeddedattach.moc"
