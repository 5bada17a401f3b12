// The thermometry archive against its floor, embedded:
//
//   * one archive cycle of 500 suspensions that keep 1,000 rows each, so that every
//     store also trims: the archiver's thread reads the silos and stores, and isql-fb
//     runs the same statements (lookup, insert, count, delete, count, commit per
//     suspension);
//   * how long the archiver's close takes when it comes in the middle of such a cycle;
//   * the stored report's default query over that archive (500,000 rows), with the
//     index on TEMPERATURE (IDPDV, DT) and without it.
//
//   build-rel/bench/bench_thermo --benchmark_min_time=0
//
// The databases are made once and kept in WEM_BENCH_DATA (default: "thermo-data" in the
// working folder). The embedded engine gives a database to one process at a time, so the
// provider lets go of it before isql-fb runs. The isql-fb figures are whole program runs;
// "isql-fb attach only" is the fixed cost of one.

#include "bench/benchisql.h"
#include "bench/benchmain.h"
#include "core/component.h"
#include "providers/comm/idptermomb.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "thermo/dptermoarcthread.h"
#include "thermo/dptermodb.h"
#include "thermo/eqtermombst5.h"
#include "thermo/eqtermosk.h"
#include "tools/fbcreatedb/fbschemascript.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Both this count and benchRowsKept are baked into the kept database files. fillArchive takes an
// existing file as it is, so after changing either number the old files must be deleted or the
// figures will still describe the old size.
constexpr int benchSuspensions = 500;
constexpr int benchRowsKept = 1000;
// Must stay equal to the TIMESTAMP literal in fillArchive's block. With 1,000 half-hour rows from
// here, the last one filled stands at 2026-01-21 19:30.
const QDateTime benchArchiveStart(QDate(2026, 1, 1), QTime(0, 0));
// The report's moment: a little after the middle of the archive.
const QDateTime benchReportMoment = benchArchiveStart.addSecs(600 * 1800 + 60);

// Returns an absolute path, so the database names built on it mean the same file whatever working
// folder a started program has.
QString benchFolder()
{
    const QString folder = qEnvironmentVariable("WEM_BENCH_DATA", QStringLiteral("thermo-data"));
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

// The store and close benchmarks write to the indexed file only; the other one is read by the
// report query alone.
QString benchDatabase(bool indexed)
{
    return benchFolder() + (indexed ? QStringLiteral("/thermo.fdb") : QStringLiteral("/thermo-noindex.fdb"));
}

// The name is the key that joins the silo's modules, the PDV rows and the isql-fb lookups, so all
// three take it from here. Twelve names share a first number: 0 gives СК1-П1, 11 gives СК1-П12, 12
// gives СК2-П1 and 499 gives СК42-П8.
QString benchName(int i)
{
    return QStringLiteral("СК%1-П%2").arg(i / 12 + 1).arg(i % 12 + 1);
}

// The WIN1251 connection character set can carry the Cyrillic letters of benchName.
IBPP::Database benchHandle(const QString &path)
{
    return IBPP::Database(QString(), path, QStringLiteral("SYSDBA"), QString(), QString(), QStringLiteral("WIN1251"));
}

// Every suspension with benchRowsKept rows, one every half hour from benchArchiveStart.
bool fillArchive(const QString &path, bool indexed)
{
    // A file that exists counts as completely filled; its contents are not looked at.
    if (QFile::exists(path))
        return true;
    QString error;
    if (!FbSchemaScript::createDatabase(benchHandle(path),
                                        {QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/thermo.sql")}, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    try {
        IBPP::Database db = benchHandle(path);
        db.connect();
        IBPP::Transaction tr(db);
        tr.start();
        IBPP::Statement st(db, tr);
        // Apart from this index both archives are filled alike, which lets the two report figures
        // be compared.
        if (!indexed)
            st.execute(QStringLiteral("DROP INDEX TEMPERATURE_IDPDV_DT"));
        // The ids are given explicitly as i + 1, because the block below and isqlCycle both count
        // suspensions from 1 and rely on these numbers.
        st.prepare(QStringLiteral("INSERT INTO PDV (ID, NAME) VALUES (?, ?)"));
        for (int i = 0; i < benchSuspensions; ++i) {
            st.set(1, qint64(i + 1));
            st.set(2, benchName(i));
            st.execute();
        }
        // The loops run inside the engine, so the 500,000 rows cost one call instead of one call
        // each. Here p is the suspension's id, 1 to 500, and r the row's number, 0 to 999: r = 3
        // gives 01:30 on the first day.
        st.execute(QStringLiteral("EXECUTE BLOCK AS DECLARE p INTEGER = 1; DECLARE r INTEGER; BEGIN "
                                  "WHILE (p <= %1) DO BEGIN r = 0; WHILE (r < %2) DO BEGIN "
                                  "INSERT INTO TEMPERATURE (IDPDV, DT, T1, T2, T3, T4, T5, T6) VALUES "
                                  "(:p, DATEADD(MINUTE, 30 * :r, TIMESTAMP '2026-01-01 00:00:00'), "
                                  "15, 16, 17, 18, 19, 20); r = r + 1; END p = p + 1; END END")
                       .arg(benchSuspensions)
                       .arg(benchRowsKept));
        // The ids above were written by hand, so the sequence is moved past them; a suspension
        // added later must not draw an id that is taken.
        st.execute(QStringLiteral("ALTER SEQUENCE GEN_PDV_ID RESTART WITH %1").arg(benchSuspensions + 1));
        tr.commit();
        db.disconnect();
    } catch (const IBPP::Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        // A half-filled file would pass the existence check on the next run. The statement,
        // transaction and database objects are already destroyed here, since leaving the try block
        // unwinds them before the handler runs.
        QFile::remove(path);
        return false;
    }
    return true;
}

// A serial thermometry line that always answers: the silos read it as the archiver does.
class BenchTermoLine : public Component, public IDPTermoMB
{
    Q_OBJECT
    Q_INTERFACES(IDPTermoMB)
public:
    float temperature(uint line, int sensor) override { return 15.0f + line + sensor; }
    float maxTemperature(uint line) override { return 20.0f + line; }
    int sensorCount(uint) override { return 6; }
    QVector<float> temperatures(uint line) override
    {
        return {15.0f + line, 16.0f + line, 17.0f + line, 18.0f + line, 19.0f + line, 20.0f + line};
    }
};

// Forty-two version-5 modules on one line, twelve suspensions each, the first 500 named.
struct BenchSilo
{
    // Declared before the silo so that it is destroyed after it: the modules in the silo hold
    // links to this line.
    BenchTermoLine line;
    EqTermoSK silo;

    BenchSilo()
    {
        // Runs for m = 0 to 41, since 41 * 12 = 492 is still below 500. The last module gets only
        // the eight names 492 to 499, which is what the qMin below is for.
        for (int m = 0; m * 12 < benchSuspensions; ++m) {
            auto *module = new EqTermoMbST5;
            module->setObjectName(QStringLiteral("M%1").arg(m));
            QStringList names;
            for (int i = m * 12; i < qMin(benchSuspensions, (m + 1) * 12); ++i)
                names << benchName(i);
            module->setNames(names);
            module->setModule(WemLink(&line));
            silo.addChild(module);
        }
        // Started only after every module has its names and its line.
        silo.start(nullptr);
    }
};

// Attaches a provider and waits until it is open. Returns null when the attach fails or takes
// longer than a minute, so callers must check the result.
std::unique_ptr<DpTermoDB> openProvider(const QString &path)
{
    auto provider = std::make_unique<DpTermoDB>();
    provider->setHost(QString());
    provider->setDataBase(path);
    provider->setUserName(QStringLiteral("SYSDBA"));
    provider->open();
    QElapsedTimer waited;
    waited.start();
    // The wait goes on only while the fault text is exactly the provider's "connecting" message;
    // another text ends it early as a failure. If that message is reworded in the provider, this
    // literal has to follow.
    while (!provider->isOpen() && waited.elapsed() < 60000
           && provider->faultText() == QStringLiteral("Подключение к базе данных термометрии.")) {
        // Without a wait flag processEvents returns as soon as nothing is pending, so the short
        // sleep after it keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(1);
    }
    if (!provider->isOpen())
        return nullptr;
    return provider;
}

// Each cycle gets a time after the last one, so every store trims one archive time.
QDateTime benchNextCycle()
{
    // Half an hour past the last row filled, 2026-01-21 20:00, so the first call returns 20:30.
    // The variable is shared by the provider and isql-fb benchmarks, which therefore never store
    // the same time twice in one run.
    static QDateTime next = benchArchiveStart.addSecs(benchRowsKept * 1800);
    next = next.addSecs(1800);
    return next;
}

QString benchStamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Returns the run's time in seconds; callers treat a negative value as a failed run. No provider
// may hold the database at this point.
double runIsqlScript(const QString &database, const QString &script)
{
    return runBenchIsql(benchFolder(), database, script);
}

// The statements of one cycle as the provider runs them, values written in.
QString isqlCycle(const QDateTime &time)
{
    QString script = QStringLiteral("SET TRANSACTION READ WRITE NO WAIT ISOLATION LEVEL READ COMMITTED NO RECORD_VERSION;\n");
    for (int i = 0; i < benchSuspensions; ++i) {
        const int id = i + 1;
        // The id is written in as i + 1 rather than taken from the lookup, which is there for its
        // cost. On a full archive the first count gives 1,001 after the insert, the delete takes
        // the oldest time, and the second count gives 1,000 again.
        script += QStringLiteral("SELECT ID FROM PDV WHERE NAME = '%1';\n"
                                 "INSERT INTO TEMPERATURE (IDPDV, DT, T1, T2, T3, T4, T5, T6) VALUES "
                                 "(%2, '%3', 15, 16, 17, 18, 19, 20);\n"
                                 "SELECT COUNT(*) FROM TEMPERATURE WHERE IDPDV = %2;\n"
                                 "DELETE FROM TEMPERATURE WHERE IDPDV = %2 AND DT = "
                                 "(SELECT MIN(DT) FROM TEMPERATURE WHERE IDPDV = %2);\n"
                                 "SELECT COUNT(*) FROM TEMPERATURE WHERE IDPDV = %2;\nCOMMIT;\n")
                      .arg(benchName(i))
                      .arg(id)
                      .arg(benchStamp(time));
    }
    return script;
}

QString reportQuery()
{
    // The inner query finds each suspension's earliest time at or after the moment, and the join
    // fetches the row of that time. The moment is 12:01 on 2026-01-13, so in a freshly filled
    // archive each suspension gives its 12:30 row, 500 rows in all.
    return QStringLiteral("select * from "
                          "  (select t.* from "
                          "     ( select idpdv, min(dt) m "
                          "       from temperature t "
                          "       where t.dt >= '%1' "
                          "       group by t.idpdv "
                          "     ) y "
                          "       left join temperature t "
                          "       on (t.idpdv=y.idpdv) and (t.dt=y.m) "
                          "  ) Z left join pdv X on (z.idpdv=X.id) "
                          "order by name")
        .arg(benchStamp(benchReportMoment));
}

void BM_ArchiverCycle(benchmark::State &state)
{
    if (!fillArchive(benchDatabase(true), true)) {
        state.SkipWithError("no archive");
        return;
    }
    BenchSilo silo;
    std::unique_ptr<DpTermoDB> provider = openProvider(benchDatabase(true));
    if (!provider) {
        state.SkipWithError("the provider did not attach");
        return;
    }
    for (auto _ : state) {
        // Made inside the loop so that it is gone before the provider and the silo, to which it is
        // given plain pointers. Its construction, start and end are part of the measured time.
        DpTermoArcThread thread;
        thread.setDatabase(provider.get());
        thread.setSilos({&silo.silo});
        thread.setStartDelay(0);
        thread.setPeriod(86400);
        // Stamped with the present minute: later than every row, so each store trims one.
        thread.begin();
        while (thread.cycleCount() == 0)
            QThread::usleep(200);
        thread.end();
    }
    state.counters["stores"] = benchSuspensions;
    // A failed store shows only in this counter, not as a benchmark error, so read the time
    // together with it: 1 means the cycle did not store everything.
    state.counters["storeFault"] = provider->hasStoreFault() ? 1 : 0;
}

void BM_ProviderCycleStores(benchmark::State &state)
{
    if (!fillArchive(benchDatabase(true), true)) {
        state.SkipWithError("no archive");
        return;
    }
    // The same number of stores as the archiver's cycle, but called directly from this thread,
    // with no silo to read and no archiver thread.
    std::unique_ptr<DpTermoDB> provider = openProvider(benchDatabase(true));
    if (!provider) {
        state.SkipWithError("the provider did not attach");
        return;
    }
    const QVector<float> readings{15, 16, 17, 18, 19, 20};
    for (auto _ : state) {
        const QDateTime time = benchNextCycle();
        for (int i = 0; i < benchSuspensions; ++i) {
            if (!provider->storeTemperature(time, benchName(i), readings, benchRowsKept)) {
                state.SkipWithError("a store failed");
                return;
            }
        }
    }
}

void BM_IsqlCycle(benchmark::State &state)
{
    if (!fillArchive(benchDatabase(true), true)) {
        state.SkipWithError("no archive");
        return;
    }
    for (auto _ : state) {
        // The script is built before the program is started, and the time reported is the one
        // returned, so building the text is not counted.
        const double seconds = runIsqlScript(benchDatabase(true), isqlCycle(benchNextCycle()));
        if (seconds < 0) {
            state.SkipWithError("isql-fb failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// Does not fill the archive itself: the indexed database must already be there, from an earlier
// benchmark or run.
void BM_IsqlAttachOnly(benchmark::State &state)
{
    for (auto _ : state) {
        const double seconds = runIsqlScript(benchDatabase(true), QStringLiteral("SELECT 1 FROM RDB$DATABASE;\n"));
        if (seconds < 0) {
            state.SkipWithError("isql-fb failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// close while a cycle of 500 stores is under way: the time close takes.
void BM_CloseDuringCycle(benchmark::State &state)
{
    if (!fillArchive(benchDatabase(true), true)) {
        state.SkipWithError("no archive");
        return;
    }
    BenchSilo silo;
    std::unique_ptr<DpTermoDB> provider = openProvider(benchDatabase(true));
    if (!provider) {
        state.SkipWithError("the provider did not attach");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        DpTermoArcThread thread;
        thread.setDatabase(provider.get());
        thread.setSilos({&silo.silo});
        thread.setStartDelay(0);
        thread.begin();
        // Some way into the cycle.
        QThread::msleep(50);
        // Only end() is timed; starting the thread and the pause before it stay outside. The
        // library reports the mean, so the longest close is kept separately.
        QElapsedTimer closing;
        closing.start();
        thread.end();
        const double seconds = closing.nsecsElapsed() / 1e9;
        worst = qMax(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
}

void BM_ReportQuery(benchmark::State &state)
{
    const bool indexed = state.range(0) != 0;
    if (!fillArchive(benchDatabase(indexed), indexed)) {
        state.SkipWithError("no archive");
        return;
    }
    std::unique_ptr<DpTermoDB> provider = openProvider(benchDatabase(indexed));
    if (!provider) {
        state.SkipWithError("the provider did not attach");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        QString error;
        bool came = false;
        QObject context;
        // The callback captures this round's locals by reference, so the round must not end before
        // the answer has come. A refused request brings no answer, hence the error text that skips
        // the wait.
        const bool asked = provider->readDataSet(&context, reportQuery(), {},
                              [&](bool answered, bool ok, const TermoDataSet &read, const QString &why) {
                                  came = true;
                                  if (!answered || !ok) {
                                      error = why;
                                      return;
                                  }
                                  // Reading one value from every row makes access to the data set
                                  // part of the measured time, and leaves rows equal to the row
                                  // count.
                                  for (rows = 0; rows < read.rowCount(); ++rows)
                                      benchmark::DoNotOptimize(read.value(rows, QStringLiteral("T1"), nullptr));
                              });
        if (!asked)
            error = QStringLiteral("the provider is closed");
        while (!came && error.isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["rows"] = rows;
}

} // namespace

// The iteration counts are fixed because each round of stores shifts the kept archive forward, and
// because the library would otherwise choose the number of these long rounds itself.
BENCHMARK(BM_ArchiverCycle)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProviderCycleStores)->Unit(benchmark::kMillisecond)->Iterations(5);
// UseManualTime must go with SetIterationTime in the function; without it the library would report
// its own clock instead.
BENCHMARK(BM_IsqlCycle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_IsqlAttachOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CloseDuringCycle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ReportQuery)->Arg(1)->Arg(0)->ArgName("index")->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString lockFolder = benchFolder() + QStringLiteral("/fblock");
    QDir().mkpath(lockFolder);
    // Set before the first attach, since the engine takes its lock folder from this variable.
    // Placing it beside the databases avoids depending on the system's default folder being
    // writable.
    qputenv("FIREBIRD_LOCK", lockFolder.toUtf8());
    return benchsupport::runBenchmarks(argc, argv);
}

#include "bench_thermo.moc"
