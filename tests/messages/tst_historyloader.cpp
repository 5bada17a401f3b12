// The loader of archived series: reads run on a worker and come back queued, sorted by
// time; a newer load supersedes the one under way; a provider that can only be read on
// the GUI thread is read there.

#include "tests/support/faketaghistory.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "messages/historyloader.h"

#include <QSignalSpy>
#include <QThread>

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
