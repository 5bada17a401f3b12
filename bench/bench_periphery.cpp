// One refresh of a periphery screen: 20 coloured tables of 10 x 30 cells (200 variable
// sets of 30 variables), 500 route lines, 100 dynamic pictures and 10 database labels on
// the embedded production database. Before every refresh a tenth of the variables
// changes, and one of the ten modules the labels read gets another batch.
//
// BM_PeripheryRefresh: the controller's tick (the variable sets read their tags, then
// every visual refreshes); counters, each part measured alone outside the timed tick on
// values just changed: the tables, lines, pictures and labels, the labels' floor (their
// 10 selects run directly on our Firebird layer, prepared once in one read-committed
// transaction, the first row fetched) and the labels' share of it, and the repaint that
// follows the tick.
// BM_LabelsFloor and BM_LabelsRefresh: the floor and the labels on a database that does
// not change.
//
//   build-rel/bench/bench_periphery --benchmark_min_time=2
//
// The database and the pictures are made in WEM_BENCH_DATA (default: "periphery-data" in
// the working folder) at every run; they are small.

#include "app/wemimagebox.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemlink.h"
#include "equipment/equipmentgroup.h"
#include "equipment/eqvarset.h"
#include "bench/benchmain.h"
#include "bench/benchproductiondb.h"
#include "providers/db/dpbasedb.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/fbattacher.h"
#include "tests/support/faketagprovider.h"
#include "tools/fbcreatedb/fbschemascript.h"
#include "visual/viscoloredtable.h"
#include "visual/visdblabel.h"
#include "visual/visdynamicpic.h"
#include "visual/visrouteline.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The program measures how long a simulated operator screen takes to refresh. It prepares a small
// Firebird file and four bitmaps, then runs the benchmarks on them. A screen object wires fake
// tags through variable sets to the tables, lines and pictures, and wires the database through a
// provider to the labels. Its change step writes new tag values and commits one row; a controller
// tick or a direct refresh then carries them to the visuals. Failures collect in the screen's
// error text, which must be checked after construction, before anything else is used.
const int tableCount = 20;
const int setsPerTable = 10;
const int varsPerSet = 30;
const int lineCount = 500;
const int pictureCount = 100;
const int labelCount = 10;

// Creates the folder on each call, so callers need not prepare it. A relative name is resolved
// against the working folder.
QString dataFolder()
{
    const QString folder = qEnvironmentVariable("WEM_BENCH_DATA", QStringLiteral("periphery-data"));
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

QString databasePath()
{
    return benchProductionDbPath(QStringLiteral("periphery-data"));
}

IBPP::Database handle()
{
    return benchProductionDb(databasePath());
}

// The line break lets Screen split the text into the list of lines a label takes, while the floor
// prepares the same text whole. The module name must match the one makeDatabase() inserts.
QString labelQuery(int i)
{
    return QStringLiteral("SELECT B.DESCR FROM MODULES M JOIN BATCHES B ON B.IDBATCH = M.IDBATCH\n"
                          "WHERE M.NAME = 'Модуль %1'")
        .arg(i);
}

// Modules 0 to 9 start on batches 1 to 10. The batch numbers 1 to 20 cover everything change() can
// assign, so the join in labelQuery() keeps finding a row after any update.
bool makeDatabase(QString &error)
{
    return makeBenchProductionDb(
        databasePath(),
        [](IBPP::Statement &st) {
            st.prepare(QStringLiteral("INSERT INTO BATCHES (IDBATCH, DT, DESCR) VALUES (?, CURRENT_TIMESTAMP, ?)"));
            for (int i = 1; i <= 20; ++i) {
                st.set(1, i);
                st.set(2, QStringLiteral("Партия %1/26").arg(i));
                st.execute();
            }
            st.prepare(QStringLiteral("INSERT INTO MODULES (NAME, IDBATCH) VALUES (?, ?)"));
            for (int i = 0; i < labelCount; ++i) {
                st.set(1, QStringLiteral("Модуль %1").arg(i));
                st.set(2, i + 1);
                st.execute();
            }
        },
        error);
}

// Must succeed before a Screen is built: the pictures there name these bitmaps by bare file name,
// and the folder comes from imagesPath, set here with its closing slash.
bool makePictures()
{
    const QColor colours[] = {Qt::gray, Qt::green, Qt::red, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(colours[i]);
        if (!image.save(QDir(dataFolder()).filePath(QStringLiteral("state_%1.bmp").arg(i)), "BMP"))
            return false;
    }
    imagesPath = dataFolder() + QLatin1Char('/');
    return true;
}

// Times one pass over all visuals of a kind and returns milliseconds. Only the refresh calls are
// inside; the repaints they cause wait for the next event processing.
template <class Visual>
double refreshAll(const std::vector<std::unique_ptr<Visual>> &visuals)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto &visual : visuals)
        visual->refreshState();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Member order matters, because destruction runs backwards: the visuals go before the page that is
// the parent of their widgets, and the floor's statements go before their transaction and database
// handle.
struct Screen
{
    FakeTagProvider provider;
    EquipmentGroup group;
    ProcessController controller;
    DpBaseDB database;
    // The connection change() writes through, apart from the provider's and the floor's.
    IBPP::Database own = handle();
    QWidget page;
    // Plain pointers for indexing; the sets themselves are handed to the group as children and are
    // not deleted here.
    std::vector<EqVarSet *> sets;
    // Full tag names in set order: variable v of set s is at s * 30 + v, 6,000 in all.
    std::vector<QString> tags;
    std::vector<std::unique_ptr<VisColoredTable>> tables;
    std::vector<std::unique_ptr<VisRouteLine>> lines;
    std::vector<std::unique_ptr<VisDynamicPic>> pictures;
    std::vector<std::unique_ptr<VisDbLabel>> labels;
    // Counts calls of change(), not of tick(); one iteration of BM_PeripheryRefresh advances it by
    // three.
    int tickNumber = 0;
    // Empty while all went well. The constructor, change() and runFloor() write it instead of
    // throwing, and a later failure replaces an earlier one.
    QString error;
    // The floor: the labels' selects on an attachment of our own, prepared once in one
    // read-committed transaction.
    IBPP::Database floorDb = handle();
    IBPP::Transaction floorTransaction;
    std::vector<IBPP::Statement> floorStatements;

    // On a database failure it returns early with the error set, before any visual exists and
    // before the controller starts.
    Screen()
    {
        registerComponentClasses();
        database.setHost(QString());
        database.setDataBase(databasePath());
        database.setDbUserName(QStringLiteral("SYSDBA"));
        database.open();
        QElapsedTimer waited;
        waited.start();
        // Events are pumped so that an opening still in progress can finish. The wait ends when
        // the database is open, when the provider is no longer online, or after 60 seconds of real
        // time, which QElapsedTimer measures independently of the test clock.
        while (!database.isOpen() && database.isOnline() && waited.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(1);
        }
        if (!database.isOpen()) {
            error = QStringLiteral("cannot open the provider");
            return;
        }
        try {
            own.connect();
            floorDb.connect();
            // Read committed lets these long-lived statements see each batch that change()
            // commits, without a new transaction. With no record version and no wait, a row with
            // an uncommitted change raises an error instead of blocking, so updates must be
            // committed before the floor runs.
            floorTransaction = IBPP::Transaction(floorDb, IBPP::AccessMode::Read,
                                                 IBPP::Isolation::ReadCommittedNoRecordVersion,
                                                 IBPP::LockResolution::NoWait);
            floorTransaction.start();
            for (int i = 0; i < labelCount; ++i) {
                floorStatements.emplace_back(floorDb, floorTransaction);
                floorStatements.back().prepare(labelQuery(i));
            }
        } catch (const IBPP::Exception &e) {
            error = QString::fromUtf8(e.what());
            return;
        }

        group.setTagPath("Plant");
        group.setDataProvider(WemLink(&provider));
        for (int s = 0; s < tableCount * setsPerTable; ++s) {
            auto *set = new EqVarSet;
            set->setObjectName(QStringLiteral("Set%1").arg(s));
            QStringList names;
            for (int v = 0; v < varsPerSet; ++v) {
                names << QStringLiteral("S%1_V%2").arg(s).arg(v);
                tags.push_back(QStringLiteral("Plant.S%1_V%2").arg(s).arg(v));
                // Spreads the starting values over 0 to 119: set 1, variable 2 gets (37 + 202) %
                // 120 = 119.
                provider.addTag(tags.back(), IWemCurrentTag::TagInt, (s * 37 + v * 101) % 120);
            }
            set->setVarNames(names);
            group.addChild(set);
            sets.push_back(set);
        }
        page.resize(1280, 1024);
        for (int t = 0; t < tableCount; ++t) {
            auto table = std::make_unique<VisColoredTable>();
            WemLinkList links;
            // Each table takes ten consecutive sets, and no two tables share one: table 3 shows
            // sets 30 to 39.
            for (int c = 0; c < setsPerTable; ++c)
                links << WemLink(sets[size_t(t * setsPerTable + c)]);
            table->setEqVarSets(links);
            table->setLstValColor({"0;Пусто;lightgray", "40;#60d060", "80;yellow", "100;red"});
            table->setDivisor(10);
            table->setColwidth(24);
            table->setRowheight(12);
            table->setPos(QPoint((t % 5) * 250, (t / 5) * 250));
            tables.push_back(std::move(table));
        }
        for (int i = 0; i < lineCount; ++i) {
            auto line = std::make_unique<VisRouteLine>();
            // With 500 lines on 200 sets the index wraps, so sets 0 to 99 drive three lines each
            // and the others two.
            line->setWemLink(WemLink(sets[size_t(i % sets.size())]));
            line->setSize(QSize(40, 6));
            line->setPos(QPoint((i % 25) * 50, 1000 - (i / 25) * 8));
            lines.push_back(std::move(line));
        }
        for (int i = 0; i < pictureCount; ++i) {
            auto pic = std::make_unique<VisDynamicPic>();
            pic->setImagesNames({"0=state_0.bmp", "1=state_1.bmp", "2=state_2.bmp", "3=state_3.bmp"});
            // 7 and 200 have no common factor, so the 100 pictures land on 100 different sets:
            // picture 30 takes set 210 % 200 = 10.
            pic->setEqVarSet(WemLink(sets[size_t((i * 7) % sets.size())]));
            pic->setVarIndex(i % varsPerSet);
            pic->setImageSize(QSize(24, 24));
            pic->setPos(QPoint((i % 50) * 25, 840 + (i / 50) * 25));
            pictures.push_back(std::move(pic));
        }
        for (int i = 0; i < labelCount; ++i) {
            auto label = std::make_unique<VisDbLabel>();
            label->setDb(WemLink(&database));
            label->setQuery(labelQuery(i).split(QLatin1Char('\n')));
            label->setPos(QPoint(i * 120, 900));
            label->setSize(QSize(115, 20));
            labels.push_back(std::move(label));
        }
        // Qt hides a widget when its parent changes, so it has to be shown again after the move.
        auto place = [this](VisBase *visual) {
            visual->widget()->setParent(&page);
            visual->widget()->show();
        };
        for (auto &v : tables)
            place(v.get());
        for (auto &v : lines)
            place(v.get());
        for (auto &v : pictures)
            place(v.get());
        for (auto &v : labels)
            place(v.get());
        page.show();
        // The sets start before the visuals that read them, and the controller last, when
        // everything it drives is in place.
        group.start(&controller);
        for (auto &v : tables)
            v->start(&controller);
        for (auto &v : lines)
            v->start(&controller);
        for (auto &v : pictures)
            v->start(&controller);
        for (auto &v : labels)
            v->start(&controller);
        controller.start();
        // Gets the first refresh and the first paint done before anything is measured.
        tick();
    }
    // Statements are released before their transaction ends, and the transaction before its
    // connection closes. The checks cover a constructor that returned early, and exceptions are
    // swallowed because one leaving a destructor would end the program.
    ~Screen()
    {
        controller.stop();
        try {
            floorStatements.clear();
            if (floorTransaction.started())
                floorTransaction.commit();
            if (floorDb.connected())
                floorDb.disconnect();
            if (own.connected())
                own.disconnect();
        } catch (const IBPP::Exception &) {
        }
        database.close();
    }

    // The labels' selects on our layer: each executed and its first value fetched.
    double runFloor()
    {
        const auto t0 = std::chrono::steady_clock::now();
        QString text;
        try {
            for (IBPP::Statement &st : floorStatements) {
                st.execute();
                if (st.fetch())
                    st.get(1, text);
                // Drops the rest of the result but keeps the statement prepared for the next
                // round.
                st.close();
            }
        } catch (const IBPP::Exception &e) {
            error = QString::fromUtf8(e.what());
        }
        // Keeps the compiler from discarding the fetched text as unused.
        benchmark::DoNotOptimize(text);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }

    // Stands in for the controller's timer, then delivers the paint events the refresh has queued.
    void tick()
    {
        controller.tick();
        QCoreApplication::processEvents();
    }

    // A tenth of the variables, and the batch of one module.
    void change()
    {
        // Picks every tenth tag, 600 per call, so ten calls reach them all. As a set has 30
        // variables, three of them change in every set each time, and no visual is left with an
        // untouched set.
        const int share = tickNumber % 10;
        for (size_t i = size_t(share); i < tags.size(); i += 10)
            provider.setValue(tags[i], int((i * 53 + size_t(tickNumber) * 17) % 120));
        try {
            IBPP::Transaction tr(own);
            tr.start();
            IBPP::Statement st(own, tr);
            st.prepare(QStringLiteral("UPDATE MODULES SET IDBATCH = ? WHERE NAME = ?"));
            // On call 7, module 7 gets batch 1 + 21 % 20 = 2. Its next turn shifts the number by
            // 30 % 20 = 10, so the batch differs each time.
            st.set(1, 1 + (tickNumber * 3) % 20);
            st.set(2, QStringLiteral("Модуль %1").arg(share));
            st.execute();
            // Only after the commit can the labels and the floor, on their own connections, read
            // the new batch.
            tr.commit();
        } catch (const IBPP::Exception &e) {
            error = QString::fromUtf8(e.what());
        }
        ++tickNumber;
    }
};

void BM_PeripheryRefresh(benchmark::State &state)
{
    Screen screen;
    if (!screen.error.isEmpty()) {
        state.SkipWithError(qPrintable(screen.error));
        return;
    }
    // Warm-up rounds, so that the measured ones do not carry first-time work.
    for (int i = 0; i < 5; ++i) {
        screen.change();
        screen.tick();
    }
    double refreshMs = 0, tablesMs = 0, linesMs = 0, picturesMs = 0, labelsMs = 0, floorMs = 0, paintMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The parts alone, each on values just changed, as in the cycle: the variable
        // sets read their tags first.
        screen.change();
        for (EqVarSet *set : screen.sets)
            set->refreshState();
        tablesMs += refreshAll(screen.tables);
        linesMs += refreshAll(screen.lines);
        picturesMs += refreshAll(screen.pictures);
        labelsMs += refreshAll(screen.labels);
        // Gives the floor a freshly changed row too, as the labels had, so that their ratio
        // compares like with like.
        screen.change();
        floorMs += screen.runFloor();
        // Clears the repaints left by the separate parts; otherwise they would be counted in the
        // paint time of the tick below.
        QCoreApplication::processEvents();
        screen.change();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        screen.controller.tick();
        const auto t1 = std::chrono::steady_clock::now();
        refreshMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.PauseTiming();
        QCoreApplication::processEvents();
        paintMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
        state.ResumeTiming();
    }
    // Failures inside the loop do not stop it, so they are looked for once here.
    if (!screen.error.isEmpty())
        state.SkipWithError(qPrintable(screen.error));
    for (const auto &label : screen.labels) {
        // Every batch description begins with this word, so a label that is empty or shows
        // something else makes the run fail instead of reporting a meaningless time.
        if (!label->value().toString().startsWith(QStringLiteral("Партия"))) {
            state.SkipWithError("a label shows no batch");
            break;
        }
    }
    const double n = double(state.iterations());
    state.counters["refresh_ms"] = refreshMs / n;
    state.counters["tables_ms"] = tablesMs / n;
    state.counters["lines_ms"] = linesMs / n;
    state.counters["pictures_ms"] = picturesMs / n;
    state.counters["labels_ms"] = labelsMs / n;
    state.counters["floor_ms"] = floorMs / n;
    // A ratio of the two totals, with 0 when no floor time was recorded.
    state.counters["labels_per_floor"] = floorMs > 0 ? labelsMs / floorMs : 0;
    state.counters["paint_ms"] = paintMs / n;
}
// The minimum time counts only the unpaused part, so the run lasts longer than two seconds.
BENCHMARK(BM_PeripheryRefresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The labels' floor: the same 10 selects, prepared once in one read-committed
// transaction of our Firebird layer, each executed and its first row fetched.
void BM_LabelsFloor(benchmark::State &state)
{
    // Connecting and preparing stay outside the loop, so only execute, fetch and close are timed.
    IBPP::Database db = handle();
    try {
        db.connect();
        IBPP::Transaction tr(db, IBPP::AccessMode::Read, IBPP::Isolation::ReadCommittedNoRecordVersion,
                             IBPP::LockResolution::NoWait);
        tr.start();
        std::vector<IBPP::Statement> statements;
        for (int i = 0; i < labelCount; ++i) {
            statements.emplace_back(db, tr);
            statements.back().prepare(labelQuery(i));
        }
        QString text;
        for (auto _ : state) {
            for (IBPP::Statement &st : statements) {
                st.execute();
                if (st.fetch())
                    st.get(1, text);
                st.close();
            }
        }
        benchmark::DoNotOptimize(text);
        tr.commit();
        db.disconnect();
    } catch (const IBPP::Exception &e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_LabelsFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The labels as they refresh, alone: the provider's doQuery of each select.
void BM_LabelsRefresh(benchmark::State &state)
{
    // Needs the whole screen, since the labels work through its opened provider. Nothing calls
    // change() or processes events in the loop, so neither updates nor repaints enter the time.
    Screen screen;
    if (!screen.error.isEmpty()) {
        state.SkipWithError(qPrintable(screen.error));
        return;
    }
    for (auto _ : state) {
        for (const auto &label : screen.labels)
            label->refreshState();
    }
}
BENCHMARK(BM_LabelsRefresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable while QApplication is constructed, so it must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Under the test clock the controller's timer does not fire, so ticks happen only where the
    // benchmarks call them.
    WemClock::useTestClock();
    // Comes before makeDatabase(), the first step that uses the engine.
    FbAttacher::prepareEmbeddedEngine();
    QString error;
    if (!makeDatabase(error) || !makePictures()) {
        std::fprintf(stderr, "cannot make the benchmark data: %s\n", qPrintable(error));
        return 1;
    }
    return benchsupport::runBenchmarks(argc, argv);
}
