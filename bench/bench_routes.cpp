// The routes: Apply of an 80-device route on the embedded database against isql-fb running
// the same 80 updates in one transaction, and loading that route into a slot of the KvBus
// simulator (the writes counted in the client's exchange cycles).
//
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_routes --benchmark_min_time=0
//
// The database is made in WEM_BENCH_DATA (default "routes-data" in the working folder).
// The isql-fb figure is a whole program run (start, attach, the updates, commit);
// "isql-fb attach only" is that fixed cost alone.

#include "app/visualproject.h"
#include "app/wemuser.h"
#include "bench/benchsupport.h"
#include "core/cp1251.h"
#include "core/processcontroller.h"
#include "core/wemmodal.h"
#include "equipment/equipmentgroup.h"
#include "providers/comm/kvbusclient.h"
#include "providers/comm/kvbustag.h"
#include "providers/comm/kvbusthread.h"
#include "providers/comm/providerthread.h"
#include "routes/eqseqcset.h"
#include "routes/ibppdataprovider.h"
#include "routes/routesall.h"
#include "tools/fbcreatedb/fbschemascript.h"
#include "tools/kvbussim/kvbussimserver.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QThread>
#include <benchmark/benchmark.h>

#include <atomic>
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

void BM_ApplyRoute(benchmark::State &state)
{
    auto provider = std::make_shared<IBPPDataProvider>(QString(), routesBenchDatabase(), QStringLiteral("SYSDBA"),
                                                       QStringLiteral("-"));
    provider->connect();
    RoutesAll table(provider);
    table.loadData();
    for (auto _ : state) {
        state.PauseTiming();
        routesBenchScramble(*provider);
        table.routes_cellClicked(0, 1);
        state.ResumeTiming();
        table.devs_fromUI_update();
    }
    if (table.devicesTable()->rowCount() != routeDevices)
        state.SkipWithError("the route was not shown");
}
BENCHMARK(BM_ApplyRoute)->Unit(benchmark::kMillisecond)->Iterations(20);

double routesBenchIsql(const QString &script)
{
    const QString file = routesBenchFolder() + QStringLiteral("/bench.sql");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    out.write(toCp1251(QStringLiteral("CONNECT '%1' USER 'SYSDBA';\n").arg(routesBenchDatabase()) + script));
    out.close();
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), file});
    if (!isql.waitForFinished(600000) || isql.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

void routesBenchIsqlRun(benchmark::State &state, bool updates)
{
    QString script;
    if (updates) {
        for (int i = 0; i < routeDevices; ++i)
            script += QStringLiteral("update rootdevices set timestart = 3, timestop = 5, ordernum = %1, "
                                     "fl_ctrlonly = 0, fl_armo = 1, fl_transparent = 1, fl_ctrlprod = 0, fl_prod = 0, "
                                     "fl_soleowner = 0, dly_prodstop = 0 where id = %2;\n")
                          .arg(i)
                          .arg(i + 1);
    }
    script += QStringLiteral("commit;\n");
    for (auto _ : state) {
        const double seconds = routesBenchIsql(script);
        if (seconds < 0) {
            state.SkipWithError("isql-fb failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_IsqlSameUpdates(benchmark::State &state)
{
    routesBenchIsqlRun(state, true);
}
BENCHMARK(BM_IsqlSameUpdates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IsqlAttachOnly(benchmark::State &state)
{
    routesBenchIsqlRun(state, false);
}
BENCHMARK(BM_IsqlAttachOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Loading the route into a slot: the set's writes, then the client's cycles until the
// simulator holds every value. Reports the cycles.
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
    std::atomic_int cycles{0};
    QObject::connect(client.thread(), &ProviderThread::dataChanged, [&] { ++cycles; });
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
    WemModal::setAnswerer([](QDialog *d) {
        if (auto *routes = d->findChild<QTableWidget *>(QStringLiteral("routesTable")))
            routes->setCurrentCell(0, 1);
        return int(QDialog::Accepted);
    });
    int worst = 0;
    for (auto _ : state) {
        sim.setValue(slotPrefix + "_Code", 0);
        const int before = cycles;
        QString name = QStringLiteral("R1");
        int action = EqSEQCSet::SelectAction;
        set->apply_actionsByTag(name, action);
        QElapsedTimer wait;
        wait.start();
        while (sim.valueOf(slotPrefix + "_Code").toInt() != routeDevices
               || sim.valueOf(slotPrefix + "_Address" + QString::number(routeDevices)).toInt() != 65535) {
            if (wait.elapsed() > 10000) {
                state.SkipWithError("the route did not reach the simulator");
                break;
            }
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        worst = qMax(worst, cycles - before);
    }
    state.counters["cycles"] = worst;
    WemModal::setAnswerer({});
    group.workStop();
}
BENCHMARK(BM_LoadIntoSlot)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
