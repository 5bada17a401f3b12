// The routes: Apply of an 80-device route on the embedded database against the same 80
// updates in one transaction through our Firebird layer (Apply also reads the route
// anew and fills its table after the writes: BM_ShowRoute is that part alone), and
// loading that route into a slot of the KvBus simulator (the writes counted in the
// client's exchange cycles).
//
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_routes --benchmark_min_time=0
//
// The database is made in WEM_BENCH_DATA (default "routes-data" in the working folder).

#include "app/visualproject.h"
#include "bench/benchmain.h"
#include "bench/benchsupport.h"
#include "core/processcontroller.h"
#include "core/wemmodal.h"
#include "core/wemuser.h"
#include "equipment/equipmentgroup.h"
#include "providers/comm/kvbusclient.h"
#include "providers/comm/kvbuscommands.h"
#include "providers/comm/kvbustag.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "routes/eqseqcset.h"
#include "routes/ibppdataprovider.h"
#include "routes/routedevicetable.h"
#include "routes/routesall.h"
#include "routes/routesstatements.h"
#include "tools/fbcreatedb/fbschemascript.h"
#include "tools/kvbussim/kvbussimserver.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int routeDevices = 80;
const QString slotPrefix = QStringLiteral("Line.SEQC_R1");

QString routesBenchFolder()
{
    return benchsupport::benchDataFolder(QStringLiteral("routes-data"));
}

QString routesBenchDatabase()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    path = routesBenchFolder() + QStringLiteral("/routes.fdb");
    QFile::remove(path);
    QString error;
    IBPP::Database db(QString(), path, QString(), QString(), QString(), QStringLiteral("WIN1251"));
    if (!FbSchemaScript::createDatabase(db, {QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/routes.sql")}, error)) {
        std::fprintf(stderr, "routes database: %s\n", qPrintable(error));
        std::abort();
    }
    IBPPDataProvider provider(QString(), path, QStringLiteral("SYSDBA"), QStringLiteral("-"));
    provider.connect();
    QList<ColumnNode *> none;
    RoutesWork work(&provider);
    provider.query(QStringLiteral("insert into roots (name) values ('Длинный маршрут')"), true, none);
    for (int i = 0; i < routeDevices; ++i) {
        provider.query(QStringLiteral("insert into devices (name, addr, devtype) values (?, ?, 'MCHB')"), true, none,
                       {QStringLiteral("Механизм %1").arg(i), 100 + i});
        provider.query(QStringLiteral("insert into rootdevices (root_id, device_id, ordernum, timestart, timestop, "
                                      "fl_ctrlonly, fl_armo, fl_transparent, fl_ctrlprod, fl_prod, fl_soleowner, "
                                      "dly_prodstop) select 1, max(id), ?, 3, 5, 0, 1, 1, 0, 0, 0, 0 from devices"),
                       true, none, {routeDevices - i});
    }
    work.commit();
    return path;
}

// Every row's order number off its position, so that Apply writes all 80 rows.
void routesBenchScramble(IDataProvider &provider)
{
    QList<ColumnNode *> none;
    provider.query(QStringLiteral("update rootdevices set ordernum = 1000 - ordernum"), true, none);
}

// Turns the event loop until the table's statements, which run on a worker, came back
// and the table followed them.
void routesBenchSettle(const UIToDBTable &table)
{
    while (table.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Apply of the route shown, every row changed (`apply`); or alone the reload and redraw
// that follow its writes: the route's 80 rows read anew and the table filled with them.
// Each is timed until the table shows the answer of its worker.
void routesBenchTableRun(benchmark::State &state, bool apply)
{
    auto provider = std::make_shared<IBPPDataProvider>(QString(), routesBenchDatabase(), QStringLiteral("SYSDBA"),
                                                       QStringLiteral("-"));
    provider->connect();
    RoutesAll table(provider);
    table.loadData();
    routesBenchSettle(table);
    for (auto _ : state) {
        state.PauseTiming();
        // The event loop turns between two clicks, as on the station: the events the last
        // fill of the table posted are delivered. Left to pile up, each widget the next
        // fill deletes would search the whole pile for its own.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (apply) {
            routesBenchScramble(*provider);
            table.routes_cellClicked(0, 1);
            routesBenchSettle(table);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        state.ResumeTiming();
        if (apply)
            table.devs_fromUI_update();
        else
            table.routes_cellClicked(0, 1);
        routesBenchSettle(table);
    }
    if (table.devicesTable()->rowCount() != routeDevices)
        state.SkipWithError("the route was not shown");
}

void BM_ApplyRoute(benchmark::State &state)
{
    routesBenchTableRun(state, true);
}
BENCHMARK(BM_ApplyRoute)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ShowRoute(benchmark::State &state)
{
    routesBenchTableRun(state, false);
}
BENCHMARK(BM_ShowRoute)->Unit(benchmark::kMillisecond)->Iterations(20);

// The floor: Apply's 80 updates, with the values it writes, in one transaction of the
// kind it starts, through our Firebird layer on an attachment already open. The
// argument 0 prepares the statement once, 1 anew for every row as Apply does.
void BM_SameUpdatesInOneTransaction(benchmark::State &state)
{
    const bool preparePerRow = state.range(0) != 0;
    IBPPDataProvider scrambler(QString(), routesBenchDatabase(), QStringLiteral("SYSDBA"), QStringLiteral("-"));
    scrambler.connect();
    IBPP::Database db(QString(), routesBenchDatabase(), QStringLiteral("SYSDBA"), QStringLiteral("-"), QString(),
                      QStringLiteral("WIN1251"));
    try {
        db.connect();
        for (auto _ : state) {
            state.PauseTiming();
            routesBenchScramble(scrambler);
            state.ResumeTiming();
            IBPP::Transaction work(db, IBPP::AccessMode::Write, IBPP::Isolation::ReadCommittedRecordVersion,
                                   IBPP::LockResolution::NoWait);
            work.start();
            IBPP::Statement update(db, work);
            for (int row = 0; row < routeDevices; ++row) {
                if (row == 0 || preparePerRow)
                    update.prepare(QString::fromLatin1(RoutesSql::UpdateDeviceRow));
                const int values[] = {3, 5, row, 0, 1, 1, 0, 0, 0, 0, row + 1};
                for (int p = 0; p < 11; ++p)
                    update.set(p + 1, values[p]);
                update.execute();
            }
            work.commit();
        }
        // Every row written: the scrambled order numbers are all back below the count.
        IBPP::Transaction check(db, IBPP::AccessMode::Read);
        check.start();
        IBPP::Statement count(db, check);
        count.execute(QStringLiteral("select count(*) from rootdevices where ordernum < %1").arg(routeDevices));
        int written = 0;
        if (!count.fetch() || !count.get(1, written) || written != routeDevices)
            state.SkipWithError("the updates did not reach every row");
        check.commit();
        db.disconnect();
    } catch (const IBPP::Exception &e) {
        state.SkipWithError(qPrintable(e.message()));
    }
}
BENCHMARK(BM_SameUpdatesInOneTransaction)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// Loading the route into a slot: from the moment the route dialog is accepted (the
// dialog and its route list before it are the operator's time, not the wire's) until the
// simulator holds every word of the slot: the devices' read from the database, the
// checks, the writes, and the client's exchange cycles that carry them. The cycles are
// counted on the simulator, which serves one change summary per client cycle: those
// served from the acceptance until the frame with the slot's last word, plus the cycle
// that carried it (a cycle already running at the acceptance counts while its summary is
// still to come). Reports the worst count of cycles and of milliseconds.
void BM_LoadIntoSlot(benchmark::State &state)
{
    KvBusSimServer sim;
    for (const QString &suffix : {"_Sost", "_Current", "_Code"})
        sim.addTag(slotPrefix + suffix, KvBusTag::ttINT, 0);
    for (int k = 0; k <= routeDevices; ++k) {
        for (const QString &kind : {"_Address", "_ModeFlags", "_Delays"})
            sim.addTag(slotPrefix + kind + QString::number(k), KvBusTag::ttINT, 0);
    }
    const int port = sim.start(0);
    KvBusClient client;
    client.setHostName(QStringLiteral("127.0.0.1"));
    client.setHostPort(port);
    client.connectToHost();
    EquipmentGroup group;
    group.setTagPath(QStringLiteral("Line"));
    group.setDataProvider(WemLink(&client));
    auto *set = new EqSEQCSet;
    set->setObjectName(QStringLiteral("SEQC"));
    group.addChild(set);
    set->setGetPath(routesBenchDatabase());
    set->setGetUser(QStringLiteral("SYSDBA"));
    set->setGetPassword(QStringLiteral("-"));
    set->addVarName(QStringLiteral("R1"));
    VisualProject project;
    project.user()->setClassic(QStringLiteral("bench"), 5, {3});
    set->setVisualProject(&project);
    group.start(nullptr);
    for (int i = 0; i < 100 && !client.isReady(); ++i)
        QThread::msleep(10);
    set->refreshState();
    set->refreshState();
    // The routes database attaches off the GUI thread; a load asked for before is refused.
    if (!benchsupport::runEventsUntil(
            [set] { return set->routesDatabase() && set->routesDatabase()->isConnected(); }, 30000)) {
        state.SkipWithError("the routes database was not attached");
        group.workStop();
        return;
    }
    // The count starts as the dialog is accepted.
    qint64 summariesAtAcceptance = 0;
    QElapsedTimer sinceAccepted;
    // Any other window is a refusal of the load: its text stops the benchmark.
    QString refusal;
    // The routes and the chosen route's devices come from a worker while the dialog is open.
    const auto shown = [](const QTableWidget *table) {
        QElapsedTimer loading;
        loading.start();
        while (table && table->rowCount() == 0 && loading.elapsed() < 10000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    };
    WemModal::setAnswerer([&](QDialog *d) {
        auto *routes = d->findChild<QTableWidget *>(QStringLiteral("routesTable"));
        if (!routes) {
            QStringList texts;
            for (const QLabel *label : d->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    texts << label->text();
            }
            refusal = texts.join(QLatin1Char(' '));
            return int(QDialog::Accepted);
        }
        shown(routes);
        routes->setCurrentCell(0, 1);
        for (const QTableWidget *table : d->findChildren<QTableWidget *>()) {
            if (table->columnCount() == RouteDeviceTable::ColumnCount)
                shown(table);
        }
        summariesAtAcceptance = sim.requestCount(KvBusCommands::ChangeSummary);
        sinceAccepted.start();
        return int(QDialog::Accepted);
    });
    int worst = 0;
    qint64 worstMs = 0;
    for (auto _ : state) {
        sim.setValue(slotPrefix + "_Code", 0);
        sim.clearWrites();
        QString name = QStringLiteral("R1");
        int action = EqSEQCSet::SelectAction;
        set->apply_actionsByTag(name, action);
        QElapsedTimer wait;
        wait.start();
        // Three words a device, the end mark and the count.
        const int words = 3 * routeDevices + 2;
        while (sim.writes().size() < words && refusal.isEmpty() && wait.elapsed() <= 10000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        const qint64 ms = sinceAccepted.elapsed();
        // A benchmark that stopped on an error must leave its loop itself.
        if (!refusal.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("the load was refused: ") + refusal));
            break;
        }
        if (sim.writes().size() < words) {
            state.SkipWithError("the route did not reach the simulator");
            break;
        }
        if (sim.valueOf(slotPrefix + "_Code").toInt() != routeDevices
            || sim.valueOf(slotPrefix + "_Address" + QString::number(routeDevices)).toInt() != 65535) {
            state.SkipWithError("the slot does not hold the route");
            break;
        }
        qint64 lastFrame = summariesAtAcceptance;
        for (const KvBusSimServer::Write &w : sim.writes())
            lastFrame = qMax(lastFrame, w.summaryCount);
        worst = qMax(worst, int(lastFrame - summariesAtAcceptance) + 1);
        worstMs = qMax(worstMs, ms);
    }
    state.counters["cycles"] = worst;
    state.counters["ms"] = double(worstMs);
    WemModal::setAnswerer({});
    group.workStop();
}
BENCHMARK(BM_LoadIntoSlot)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
