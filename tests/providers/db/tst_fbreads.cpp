// The screens' reads off the GUI thread: a server that leaves them unanswered is known as
// such until a read of it is answered again, or the reads are switched off.

#include "tests/support/fbtestdb.h"
#include "tests/support/silentserver.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "core/workerthreads.h"
#include "providers/db/fbattacher.h"
#include "providers/db/fbreads.h"

#include <memory>

namespace {

// One read of the first value of a select; answers land in `answers` as "ok" or "failed".
bool readOne(FbReads &reads, QObject *context, QStringList &answers)
{
    return reads.read(QStringLiteral("one"), context,
                      [](IBPP::Database &) { return QVariant(1); },
                      [&answers](bool ok, const QVariant &, const QString &) {
                          answers << (ok ? QStringLiteral("ok") : QStringLiteral("failed"));
                      });
}

} // namespace

class TstFbReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WEM_FB_INIT_TEST_CASE(); }

    void aServerLeavingTheReadsUnansweredIsKnownUntilOneIsAnswered_data()
    {
        QTest::addColumn<bool>("switchedOff");
        QTest::newRow("answered again") << false;
        QTest::newRow("switched off") << true;
    }
    void aServerLeavingTheReadsUnansweredIsKnownUntilOneIsAnswered()
    {
        QFETCH(bool, switchedOff);
        FbTestDb db({});
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        auto silent = std::make_unique<SilentServer>();
        QVERIFY(silent->isListening());
        // The reads attach to the silent server first, to the test's database once it has gone.
        const QString silentHost = QStringLiteral("127.0.0.1/%1").arg(silent->port());
        bool serverGone = false;
        QObject context;
        FbReads reads(nullptr, [&] {
            return serverGone ? db.database() : IBPP::Database(silentHost, QStringLiteral("silent.fdb"), QString(), QString());
        });
        reads.switchOn();
        QVERIFY(!reads.isUnanswered());
        QStringList answers;
        QVERIFY(readOne(reads, &context, answers));
        QVERIFY(wemtest::waitUntil([&] { return silent->connectionCount() == 1; }, 5000));
        WemClock::advance(FbAttacher::connectTimeoutMs - 1);
        QVERIFY(answers.isEmpty());
        QVERIFY(!reads.isUnanswered());
        WemClock::advance(1);
        QCOMPARE(answers, QStringList{"failed"});
        QVERIFY(reads.isUnanswered());

        if (switchedOff) {
            reads.switchOff();
            QVERIFY(!reads.isUnanswered());
        } else {
            // The silent server goes and lets its worker go; the next read reaches the database.
            serverGone = true;
            silent.reset();
            QVERIFY(wemtest::waitUntil([&] {
                if (answers.size() < 2 || answers.last() != QLatin1String("ok"))
                    readOne(reads, &context, answers);
                QTest::qWait(5);
                return !answers.isEmpty() && answers.last() == QLatin1String("ok");
            }));
            QVERIFY(!reads.isUnanswered());
            reads.switchOff();
        }
        silent.reset();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }
};

WEM_TEST_MAIN(TstFbReads)
#include "tst_fbreads.moc"
