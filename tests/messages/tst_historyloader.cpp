// The loader of archived series: reads run on a worker and come back queued, sorted by
// time; a newer load supersedes the one under way; a provider that can only be read on
// the GUI thread is read there.

#include "tests/support/faketaghistory.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "messages/historyloader.h"

#include <QMap>
#include <QSignalSpy>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

const QDateTime loaderDay(QDate(2026, 1, 1), QTime(8, 0));

double at(int seconds)
{
    return FakeTagHistory::seconds(loaderDay.addSecs(seconds));
}

// Waits (real time, short) until the loader has delivered or given up.
bool settle(HistoryLoader &loader)
{
    return wemtest::waitUntil([&] { return !loader.isBusy(); }, 10000);
}

// Reads that the test ends one by one: read n (counted from 1 in the order they start)
// waits until open(n, ok) and then answers ok. Every read still waiting is let go when
// the gates go.
class LoaderGates
{
public:
    ~LoaderGates()
    {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->allOpen = true;
        }
        m_state->changed.notify_all();
    }

    HistoryLoader::Job job() const
    {
        return [state = m_state](HistorySeries &) {
            std::unique_lock<std::mutex> lock(state->mutex);
            const int number = ++state->started;
            ++state->running;
            state->changed.wait(lock, [&] { return state->allOpen || state->answers.contains(number); });
            --state->running;
            return state->answers.value(number, false);
        };
    }
    void open(int read, bool ok)
    {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->answers.insert(read, ok);
        }
        m_state->changed.notify_all();
    }
    int started() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->started;
    }
    int running() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->running;
    }
    // Real time, short: until read n has started.
    bool waitForRunning(int read) const
    {
        return wemtest::waitUntil([&] { return started() >= read; }, 10000);
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        QMap<int, bool> answers;
        int started = 0;
        int running = 0;
        bool allOpen = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

class TestHistoryLoader : public QObject
{
    Q_OBJECT
private slots:
    void seriesComeSortedAndFilteredToTheInterval_data()
    {
        QTest::addColumn<bool>("worker");
        QTest::newRow("worker reader") << true;
        QTest::newRow("GUI thread only") << false;
    }

    void seriesComeSortedAndFilteredToTheInterval()
    {
        QFETCH(bool, worker);
        FakeTagHistory archive;
        archive.setWorkerReads(worker);
        archive.setPoints("A", {{at(30), 3}, {at(-5), 9}, {at(10), 1}, {at(20), 2}, {at(601), 7}});
        archive.setPoints("B", {{at(0), 5}});
        HistoryLoader loader;
        QSignalSpy spy(&loader, &HistoryLoader::loaded);
        loader.loadTags(&archive, {"A", "B", "missing"}, loaderDay, loaderDay.addSecs(600));
        // Never delivered within the call: the caller's state is settled first.
        QCOMPARE(spy.count(), 0);
        QVERIFY(settle(loader));
        QCOMPARE(spy.count(), 1);
        const HistorySeries series = spy.at(0).at(0).value<HistorySeries>();
        QCOMPARE(series.size(), 3);
        QCOMPARE(series.at(0), (QVector<QPointF>{{at(10), 1}, {at(20), 2}, {at(30), 3}}));
        QCOMPARE(series.at(1), (QVector<QPointF>{{at(0), 5}}));
        QVERIFY(series.at(2).isEmpty());
        QVERIFY(spy.at(0).at(1).toBool());
        QCOMPARE(archive.reads().value(0).direct, !worker);
    }

    void aNewerLoadSupersedesTheOneUnderWay()
    {
        FakeTagHistory archive;
        archive.setPoints("A", {{at(1), 1}, {at(100), 2}});
        HistoryLoader loader;
        QSignalSpy spy(&loader, &HistoryLoader::loaded);
        archive.hold();
        loader.loadTags(&archive, {"A"}, loaderDay, loaderDay.addSecs(10));
        QVERIFY(wemtest::waitUntil([&] { return archive.heldReads() == 1; }));
        loader.loadTags(&archive, {"A"}, loaderDay, loaderDay.addSecs(50));
        loader.loadTags(&archive, {"A"}, loaderDay, loaderDay.addSecs(200));
        // One read runs, the newest waits: nothing else started.
        QCOMPARE(archive.readCount(), 1);
        QVERIFY(loader.isBusy());
        archive.release();
        QVERIFY(settle(loader));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<HistorySeries>().at(0).size(), 2);
        const QList<FakeTagHistory::Read> reads = archive.reads();
        QCOMPARE(reads.size(), 2);
        QCOMPARE(reads.at(1).to, loaderDay.addSecs(200));
    }

    void oneReaderServesTheLoadsOfOneProvider()
    {
        FakeTagHistory archive;
        archive.setPoints("A", {{at(1), 1}});
        HistoryLoader loader;
        for (int i = 0; i < 3; ++i) {
            loader.loadTags(&archive, {"A"}, loaderDay, loaderDay.addSecs(10 + i));
            QVERIFY(settle(loader));
        }
        // A reader keeps its attachment: one per refresh would attach every second.
        QCOMPARE(archive.readersMade(), 1);
        QCOMPARE(archive.readCount(), 3);
        // A provider closed meanwhile is asked again, and so is another one.
        archive.setActive(false);
        loader.loadTags(&archive, {"A"}, loaderDay, loaderDay.addSecs(10));
        QVERIFY(settle(loader));
        QCOMPARE(archive.readersMade(), 2);
        FakeTagHistory other;
        loader.loadTags(&other, {"A"}, loaderDay, loaderDay.addSecs(10));
        QVERIFY(settle(loader));
        QCOMPARE(other.readersMade(), 1);
    }

    void aReadWithoutAnswerIsAnnouncedOnce()
    {
        FakeTagHistory archive;
        HistoryLoader loader;
        QSignalSpy silent(&loader, &HistoryLoader::noAnswer);
        QSignalSpy spy(&loader, &HistoryLoader::loaded);
        archive.hold();
        loader.loadTags(&archive, {"A"}, loaderDay, loaderDay.addSecs(10));
        QVERIFY(wemtest::waitUntil([&] { return archive.heldReads() == 1; }));
        WemClock::advance(HistoryLoader::answerTimeoutMs - 10);
        QCoreApplication::processEvents();
        QCOMPARE(silent.count(), 0);
        WemClock::advance(20);
        QVERIFY(wemtest::waitUntil([&] { return silent.count() == 1; }, 2000));
        // The loader waits on for the read instead of starting another one.
        loader.loadTags(&archive, {"A"}, loaderDay, loaderDay.addSecs(20));
        QCOMPARE(archive.readCount(), 1);
        archive.release();
        QVERIFY(settle(loader));
        QCOMPARE(spy.count(), 1);
        WemClock::advance(HistoryLoader::answerTimeoutMs * 2);
        QCoreApplication::processEvents();
        QCOMPARE(silent.count(), 1);
    }

    // A source that gives up on each read after a while, longer than the refresh: every
    // read ends superseded by the refresh that came meanwhile, so nothing is ever
    // delivered. The caller has waited since its first load, and hears within the answer
    // time that the source does not answer; once a read is delivered the wait is over.
    void refreshesThatSupersedeEveryReadStillHearOfTheSilence()
    {
        const int refreshMs = 4000;
        HistoryLoader loader;
        QSignalSpy silent(&loader, &HistoryLoader::noAnswer);
        QSignalSpy loaded(&loader, &HistoryLoader::loaded);
        LoaderGates gates;
        loader.load(gates.job());
        QVERIFY(gates.waitForRunning(1));
        int elapsed = 0;
        for (int read = 1; elapsed < HistoryLoader::answerTimeoutMs; ++read) {
            WemClock::advance(refreshMs);
            elapsed += refreshMs;
            loader.load(gates.job());
            // The read under way gives up after the refresh; the refresh's read starts.
            gates.open(read, false);
            QVERIFY(gates.waitForRunning(read + 1));
            QCOMPARE(gates.started(), read + 1);
            QCOMPARE(gates.running(), 1);
            QCOMPARE(silent.count(), elapsed < HistoryLoader::answerTimeoutMs ? 0 : 1);
        }
        QCOMPARE(loaded.count(), 0);
        // The source answers: the wait is over, and a new one is timed afresh.
        gates.open(gates.started(), true);
        QVERIFY(settle(loader));
        QCOMPARE(loaded.count(), 1);
        QVERIFY(loaded.at(0).at(1).toBool());
        const int next = gates.started() + 1;
        loader.load(gates.job());
        QVERIFY(gates.waitForRunning(next));
        WemClock::advance(HistoryLoader::answerTimeoutMs - 10);
        QCoreApplication::processEvents();
        QCOMPARE(silent.count(), 1);
        WemClock::advance(20);
        QVERIFY(wemtest::waitUntil([&] { return silent.count() == 2; }, 2000));
        gates.open(next, true);
        QVERIFY(settle(loader));
        QCOMPARE(loaded.count(), 2);
    }

    void cancelDropsTheResult()
    {
        FakeTagHistory archive;
        HistoryLoader loader;
        QSignalSpy spy(&loader, &HistoryLoader::loaded);
        archive.hold();
        loader.loadTags(&archive, {"A"}, loaderDay, loaderDay.addSecs(10));
        loader.cancel();
        archive.release();
        QVERIFY(settle(loader));
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
    }

    void aFailedReadIsReportedWithWhatCame()
    {
        FakeTagHistory archive;
        archive.setFailing(true);
        HistoryLoader loader;
        QSignalSpy spy(&loader, &HistoryLoader::loaded);
        loader.loadTags(&archive, {"A"}, loaderDay, loaderDay.addSecs(10));
        QVERIFY(settle(loader));
        QCOMPARE(spy.count(), 1);
        QVERIFY(!spy.at(0).at(1).toBool());
        QVERIFY(spy.at(0).at(0).value<HistorySeries>().at(0).isEmpty());
    }

    void loaderAndProviderMayGoWhileAReadRuns()
    {
        auto *archive = new FakeTagHistory;
        archive->setPoints("A", {{at(1), 1}});
        auto *loader = new HistoryLoader;
        archive->hold();
        loader->loadTags(archive, {"A"}, loaderDay, loaderDay.addSecs(10));
        QVERIFY(wemtest::waitUntil([&] { return archive->heldReads() == 1; }));
        delete loader;
        // The provider's destructor releases its readers; the worker ends on its own.
        delete archive;
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }

    void aProviderGoneBeforeItsGuiReadReadsNothing()
    {
        auto *archive = new FakeTagHistory;
        archive->setWorkerReads(false);
        archive->setPoints("A", {{at(1), 1}});
        HistoryLoader loader;
        QSignalSpy spy(&loader, &HistoryLoader::loaded);
        loader.loadTags(archive, {"A"}, loaderDay, loaderDay.addSecs(10));
        delete archive;
        QVERIFY(settle(loader));
        QCOMPARE(spy.count(), 1);
        QVERIFY(!spy.at(0).at(1).toBool());
    }

    // The caller's preparation runs where the read ran, right after it, on what was read
    // (sorted); its result comes alone through prepared(), the points stay behind.
    void aPreparationRunsWithTheRead_data()
    {
        QTest::addColumn<bool>("worker");
        QTest::addColumn<bool>("failing");
        QTest::newRow("worker reader") << true << false;
        QTest::newRow("GUI thread only") << false << false;
        QTest::newRow("failed read") << true << true;
    }

    void aPreparationRunsWithTheRead()
    {
        QFETCH(bool, worker);
        QFETCH(bool, failing);
        FakeTagHistory archive;
        archive.setWorkerReads(worker);
        archive.setFailing(failing);
        archive.setPoints("A", {{at(30), 3}, {at(10), 1}, {at(20), 2}});
        HistoryLoader loader;
        QSignalSpy loadedSpy(&loader, &HistoryLoader::loaded);
        QSignalSpy preparedSpy(&loader, &HistoryLoader::prepared);
        QThread *prepareThread = nullptr;
        loader.loadTags(&archive, {"A"}, loaderDay, loaderDay.addSecs(600),
                        [&prepareThread](const HistorySeries &series) {
                            prepareThread = QThread::currentThread();
                            QStringList xs;
                            for (const QPointF &p : series.value(0))
                                xs.append(QString::number(p.y()));
                            return QVariant(xs.join(','));
                        });
        QVERIFY(settle(loader));
        QCOMPARE(loadedSpy.count(), 0);
        QCOMPARE(preparedSpy.count(), 1);
        QCOMPARE(preparedSpy.at(0).at(0).toString(), failing ? QString() : QString("1,2,3"));
        QCOMPARE(preparedSpy.at(0).at(1).toBool(), !failing);
        QVERIFY(prepareThread != nullptr);
        QCOMPARE(prepareThread == QCoreApplication::instance()->thread(), !worker);
    }

    void aSupersededPreparationIsNotDelivered()
    {
        FakeTagHistory archive;
        archive.setPoints("A", {{at(1), 1}, {at(100), 2}});
        HistoryLoader loader;
        QSignalSpy preparedSpy(&loader, &HistoryLoader::prepared);
        QSignalSpy loadedSpy(&loader, &HistoryLoader::loaded);
        archive.hold();
        loader.loadTags(&archive, {"A"}, loaderDay, loaderDay.addSecs(10),
                        [](const HistorySeries &series) { return QVariant(series.value(0).size()); });
        QVERIFY(wemtest::waitUntil([&] { return archive.heldReads() == 1; }));
        loader.loadTags(&archive, {"A"}, loaderDay, loaderDay.addSecs(200),
                        [](const HistorySeries &series) { return QVariant(series.value(0).size() * 10); });
        archive.release();
        QVERIFY(settle(loader));
        QCOMPARE(loadedSpy.count(), 0);
        QCOMPARE(preparedSpy.count(), 1);
        QCOMPARE(preparedSpy.at(0).at(0).toInt(), 20);
    }

    void aGenericJobRunsOffTheGuiThread()
    {
        HistoryLoader loader;
        QSignalSpy spy(&loader, &HistoryLoader::loaded);
        QThread *jobThread = nullptr;
        loader.load([&jobThread](HistorySeries &series) {
            jobThread = QThread::currentThread();
            series = {{{1, 2}}};
            return true;
        });
        QVERIFY(settle(loader));
        QCOMPARE(spy.count(), 1);
        QVERIFY(jobThread != nullptr);
        QVERIFY(jobThread != QCoreApplication::instance()->thread());
        QCOMPARE(spy.at(0).at(0).value<HistorySeries>(), (HistorySeries{{{1, 2}}}));
    }
};

WEM_TEST_MAIN(TestHistoryLoader)
#include "tst_historyloader.moc"
