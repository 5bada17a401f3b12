// Trends of a week of one-second values (604,800 points):
// - the viewer drawing them and replotting to an image, against a bare QCustomPlot
//   graph given the same data and replotted the same way (the floor);
// - the viewer loading them from the embedded tag archive, with the longest stall of
//   the GUI thread while the points are read (the final draw counted apart).
//
//   build-rel/bench/bench_trends
//
// The archive is made once and kept in WEM_BENCH_DATA (default: "trends-data" in the
// working folder); the first run fills it.

#include "bench/benchmain.h"
#include "core/wemclock.h"
#include "messages/trendsviewer.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "tools/fbcreatedb/fbschemascript.h"

#include "benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <qcustomplot.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int weekSeconds = 7 * 86400;
const QDateTime weekEnd(QDate(2026, 2, 8), QTime(0, 0, 0));
const QDateTime weekStart = weekEnd.addSecs(-weekSeconds);
const QString weekTag = QStringLiteral("Line.MDTA_T1_Value");

double weekValue(int second)
{
    return 500 + 100 * std::sin(second / 3600.0) + (second % 17);
}

// A tag archive in memory: the week's points, read on the worker by copying.
class WeekArchive : public QObject, public IWemTagHistory
{
public:
    QVector<TagHistoryPoint> points;

    WeekArchive()
    {
        points.reserve(weekSeconds);
        const double start = double(weekStart.toSecsSinceEpoch());
        for (int s = 0; s < weekSeconds; ++s)
            points.append(TagHistoryPoint(start + s, weekValue(s)));
    }
    bool getTagHistory(const QString &, const QDateTime &, const QDateTime &,
                       QVector<TagHistoryPoint> &values) override
    {
        values = points;
        return true;
    }
    bool isActive() override { return true; }
    std::shared_ptr<TagHistoryReader> historyReader() override
    {
        struct Reader : TagHistoryReader
        {
            QVector<TagHistoryPoint> points;
            bool read(const QString &, const QDateTime &, const QDateTime &, QVector<TagHistoryPoint> &values) override
            {
                values = points;
                return true;
            }
        };
        auto reader = std::make_shared<Reader>();
        reader->points = points;
        return reader;
    }
};

const QSize imageSize(1200, 700);

// Per iteration, averaged: how long the points took to reach the curves (the viewer: the
// read and conversion on the worker and the hand-over; the floor: its conversion), how
// long the draw took (replot and image), and how long the GUI thread waited, runnable,
// for a processor meanwhile (the machine's load, not our work).
void BM_ViewerDrawsAWeek(benchmark::State &state)
{
    WeekArchive archive;
    TrendsViewer viewer;
    viewer.resize(imageSize);
    // Laid out as on screen, so that its own replot draws a plot of the size it shows.
    viewer.layout()->activate();
    viewer.setTagHistory(&archive);
    viewer.addGraph(weekTag, QStringLiteral("T1"), Qt::blue);
    viewer.setWindowSeconds(weekSeconds);
    double handOverMs = 0;
    double drawMs = 0;
    double queuedMs = 0;
    double guiCpuMs = 0;
    int replots = 0;
    QElapsedTimer clock;
    clock.start();
    double curvesIn = 0;
    QObject::connect(viewer.plot(), &QCustomPlot::beforeReplot, [&] {
        curvesIn = clock.nsecsElapsed() / 1e6;
        ++replots;
    });
    // The layout's resize asks for a replot of its own, queued: not one of a refresh.
    QCoreApplication::processEvents();
    replots = 0;
    for (auto _ : state) {
        const double queued = benchsupport::runQueueWaitMs();
        const double guiCpu = benchsupport::threadCpuMs();
        const double start = clock.nsecsElapsed() / 1e6;
        QEventLoop loop;
        QObject::connect(&viewer, &TrendsViewer::trendsRefreshed, &loop, &QEventLoop::quit);
        viewer.setEndTime(weekEnd);
        loop.exec();
        benchmark::DoNotOptimize(viewer.plot()->toPixmap(imageSize.width(), imageSize.height()));
        const double end = clock.nsecsElapsed() / 1e6;
        handOverMs += curvesIn - start;
        drawMs += end - curvesIn;
        queuedMs += benchsupport::runQueueWaitMs() - queued;
        guiCpuMs += benchsupport::threadCpuMs() - guiCpu;
    }
    const double n = double(state.iterations());
    state.counters["points"] = viewer.plot()->graph(0)->data()->size();
    state.counters["plot_width"] = viewer.plot()->width();
    state.counters["replots_per_refresh"] = replots / n;
    state.counters["points_in_ms"] = handOverMs / n;
    state.counters["draw_ms"] = drawMs / n;
    state.counters["gui_queued_ms"] = queuedMs / n;
    // The GUI thread's share of the processor time; the rest is the worker's.
    state.counters["gui_cpu_ms"] = guiCpuMs / n;
}
// The processor time of the whole process: the viewer reads and converts on a worker.
BENCHMARK(BM_ViewerDrawsAWeek)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime();

void BM_BarePlotDrawsAWeek(benchmark::State &state)
{
    WeekArchive archive;
    QCustomPlot plot;
    plot.resize(imageSize);
    QCPGraph *graph = plot.addGraph();
    graph->setLineStyle(QCPGraph::lsStepLeft);
    double convertMs = 0;
    double drawMs = 0;
    double queuedMs = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const double queued = benchsupport::runQueueWaitMs();
        const double start = clock.nsecsElapsed() / 1e6;
        QVector<QCPGraphData> data(archive.points.size());
        for (int i = 0; i < archive.points.size(); ++i)
            data[i] = QCPGraphData(archive.points.at(i).x(), archive.points.at(i).y());
        const double converted = clock.nsecsElapsed() / 1e6;
        graph->data()->set(data, true);
        plot.xAxis->setRange(archive.points.first().x(), archive.points.last().x());
        plot.yAxis->setRange(350, 620);
        plot.replot();
        benchmark::DoNotOptimize(plot.toPixmap(imageSize.width(), imageSize.height()));
        const double end = clock.nsecsElapsed() / 1e6;
        convertMs += converted - start;
        drawMs += end - converted;
        queuedMs += benchsupport::runQueueWaitMs() - queued;
    }
    const double n = double(state.iterations());
    state.counters["plot_width"] = plot.width();
    state.counters["points_in_ms"] = convertMs / n;
    state.counters["draw_ms"] = drawMs / n;
    state.counters["gui_queued_ms"] = queuedMs / n;
}
BENCHMARK(BM_BarePlotDrawsAWeek)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime();

QString dataFolder()
{
    const QString folder = qEnvironmentVariable("WEM_BENCH_DATA", QStringLiteral("trends-data"));
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

IBPP::Database handle(const QString &path)
{
    return IBPP::Database(QString(), path, QStringLiteral("SYSDBA"), QString(), QString(), QStringLiteral("WIN1251"));
}

bool prepareArchive(QString &error)
{
    const QString marker = dataFolder() + QStringLiteral("/filled");
    if (QFile::exists(marker))
        return true;
    QFile::remove(dataFolder() + QStringLiteral("/messages.fdb"));
    QFile::remove(dataFolder() + QStringLiteral("/tags.fdb"));
    IBPP::Database messages = handle(dataFolder() + QStringLiteral("/messages.fdb"));
    if (!FbSchemaScript::createDatabase(messages, {QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/messages.sql")},
                                        error))
        return false;
    IBPP::Database tags = handle(dataFolder() + QStringLiteral("/tags.fdb"));
    if (!FbSchemaScript::createDatabase(tags, {QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/tagarchive.sql")},
                                        error))
        return false;
    try {
        tags.connect();
        IBPP::Transaction tr(tags);
        tr.start();
        IBPP::Statement st(tags, tr);
        st.prepare(QStringLiteral("CREATE TABLE ARC1 (REC INTEGER, DT TIMESTAMP, T1 DOUBLE PRECISION)"));
        st.execute();
        tr.commit();
        tr.start();
        st.prepare(QStringLiteral("CREATE INDEX IDX_ARC1_DT ON ARC1 (DT)"));
        st.execute();
        st.prepare(QStringLiteral("INSERT INTO ARCLIST VALUES (1, 'ARC1')"));
        st.execute();
        st.prepare(QStringLiteral("INSERT INTO TAGLIST VALUES (?, 1, 1)"));
        st.set(1, weekTag);
        st.execute();
        st.prepare(QStringLiteral("INSERT INTO ARC1 VALUES (?, ?, ?)"));
        for (int s = 0; s < weekSeconds; ++s) {
            st.set(1, s + 1);
            st.set(2, IBPP::Timestamp::fromQDateTime(weekStart.addSecs(s)));
            st.set(3, weekValue(s));
            st.execute();
        }
        tr.commit();
        tags.disconnect();
        messages.disconnect();
    } catch (const IBPP::Exception &e) {
        error = e.message();
        return false;
    }
    QFile done(marker);
    return done.open(QIODevice::WriteOnly);
}

void BM_ViewerLoadsAWeekFromTheArchive(benchmark::State &state)
{
    DpIBPPDB provider;
    provider.setHost(QString());
    provider.setDbMessages(dataFolder() + QStringLiteral("/messages.fdb"));
    provider.setDbTags(dataFolder() + QStringLiteral("/tags.fdb"));
    provider.setDbUserName(QStringLiteral("SYSDBA"));
    provider.open();
    QElapsedTimer waited;
    waited.start();
    while (!provider.isOpen() && provider.isOnline() && waited.elapsed() < 60000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    if (!provider.isOpen()) {
        state.SkipWithError("cannot open the provider");
        return;
    }
    TrendsViewer viewer;
    viewer.resize(imageSize);
    viewer.setTagHistory(&provider);
    viewer.addGraph(weekTag, QStringLiteral("T1"), Qt::blue);
    viewer.setWindowSeconds(weekSeconds);
    double longestStall = 0;
    double longestStallCpu = 0;
    double longestDraw = 0;
    double longestDrawCpu = 0;
    for (auto _ : state) {
        // A 5 ms ticker on the GUI thread: the gaps between its ticks are the stalls, each
        // with the GUI thread's processor time in it (a long gap with little of it is the
        // thread waiting for a processor on a loaded machine, not work of ours). The draw,
        // from the start to the end of the replot, is timed apart and counted as no stall.
        QElapsedTimer clock;
        clock.start();
        double lastTick = 0;
        double lastTickCpu = benchsupport::threadCpuMs();
        double stall = 0;
        double stallCpu = 0;
        double drawBegin = 0;
        double drawBeginCpu = 0;
        const auto gapEndsAt = [&](double now, double nowCpu) {
            if (now - lastTick > stall) {
                stall = now - lastTick;
                stallCpu = nowCpu - lastTickCpu;
            }
        };
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const double now = clock.nsecsElapsed() / 1e6;
            const double nowCpu = benchsupport::threadCpuMs();
            gapEndsAt(now, nowCpu);
            lastTick = now;
            lastTickCpu = nowCpu;
        });
        ticker.start(5);
        QEventLoop loop;
        QObject::connect(&viewer, &TrendsViewer::trendsRefreshed, &loop, &QEventLoop::quit);
        const QMetaObject::Connection before = QObject::connect(viewer.plot(), &QCustomPlot::beforeReplot, [&] {
            drawBegin = clock.nsecsElapsed() / 1e6;
            drawBeginCpu = benchsupport::threadCpuMs();
            gapEndsAt(drawBegin, drawBeginCpu);
        });
        const QMetaObject::Connection after = QObject::connect(viewer.plot(), &QCustomPlot::afterReplot, [&] {
            lastTick = clock.nsecsElapsed() / 1e6;
            lastTickCpu = benchsupport::threadCpuMs();
            if (lastTick - drawBegin > longestDraw) {
                longestDraw = lastTick - drawBegin;
                longestDrawCpu = lastTickCpu - drawBeginCpu;
            }
        });
        viewer.setEndTime(weekEnd);
        loop.exec();
        gapEndsAt(clock.nsecsElapsed() / 1e6, benchsupport::threadCpuMs());
        QObject::disconnect(before);
        QObject::disconnect(after);
        if (stall > longestStall) {
            longestStall = stall;
            longestStallCpu = stallCpu;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.counters["points"] = viewer.plot()->graph(0)->data()->size();
    // The longest gap of the GUI thread besides the draw, and its processor time in it.
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["longest_stall_cpu_ms"] = longestStallCpu;
    state.counters["draw_ms"] = longestDraw;
    state.counters["draw_cpu_ms"] = longestDrawCpu;
}
BENCHMARK(BM_ViewerLoadsAWeekFromTheArchive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DpIBPPDB::prepareEmbeddedEngine();
    QString error;
    if (!prepareArchive(error)) {
        std::fprintf(stderr, "cannot make the benchmark archive: %s\n", qPrintable(error));
        return 1;
    }
    return benchsupport::runBenchmarks(argc, argv);
}
