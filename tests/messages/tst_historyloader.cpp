// The loader of archived series: reads run on a worker and come back queued, sorted by
// time; a newer load supersedes the one under way; a provider that can only be read on
// the GUI thread is read there.

#include "tests/support/faketaghistory.h"
#include "tests/support/wemtest.h"

#include "messages/historyloader.h"

#include <QSignalSpy>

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
