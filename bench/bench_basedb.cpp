// The production-database provider's generic query against its floor: DpBaseDB::doQuery
// of a one-row select, 1,000 calls (each a read-only transaction of its own, the
// statement prepared, the row handed to a callback), against the same statement
// prepared once and run 1,000 times in one transaction of our Firebird layer.
//
//   build-rel/bench/bench_basedb --benchmark_min_time=0
//
// The database is made in WEM_BENCH_DATA (default: "basedb-data" in the working folder)
// at every run; it is small.

#include "bench/benchmain.h"
#include "bench/benchproductiondb.h"
#include "providers/db/dpbasedb.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/fbattacher.h"
#include "tools/fbcreatedb/fbschemascript.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int queries = 1000;
// makeDatabase gives no IDPROD to its inserts, so this query counts on the database numbering the
// products from 1 in insertion order: IDPROD 2 is then the second insert, "Продукт 2", the name
// that the check in BM_DpBaseDBDoQuery expects.
const QString oneRowQuery = QStringLiteral("SELECT IDPROD, NAME, DESCR FROM PRODUCT WHERE IDPROD = 2");

QString databasePath()
{
    return benchProductionDbPath(QStringLiteral("basedb-data"));
}

IBPP::Database handle()
{
    return benchProductionDb(databasePath());
}

// Has to succeed before a benchmark runs, since both read the PRODUCT table filled here; on
// failure the reason is left in error for main to print.
bool makeDatabase(QString &error)
{
    return makeBenchProductionDb(
        databasePath(),
        [](IBPP::Statement &st) {
            // Prepared once and executed 50 times with fresh parameters; the layer numbers
            // parameters from 1, so 1 is NAME and 2 is DESCR.
            st.prepare(QStringLiteral("INSERT INTO PRODUCT (NAME, DESCR) VALUES (?, ?)"));
            for (int i = 1; i <= 50; ++i) {
                st.set(1, QStringLiteral("Продукт %1").arg(i));
                st.set(2, QStringLiteral("Описание продукта %1").arg(i));
                st.execute();
            }
        },
        error);
}

// What a database label keeps: the first value of the first row.
class FirstValue : public QObject
{
public:
    QVariant value;
    // Static, so that it can be passed to doQuery as a plain callback; the object arrives as
    // receiver and is cast unchecked, so it must be a FirstValue.
    static void take(QObject *receiver, QVector<QVariant> row, bool &stop)
    {
        // With the indexes counted from 0, 1 is the NAME column of the select. QVector::value
        // gives an invalid QVariant when the row is shorter, which the check after the loop would
        // then report as a wrong row.
        static_cast<FirstValue *>(receiver)->value = row.value(1);
        stop = true;
    }
};

void BM_DpBaseDBDoQuery(benchmark::State &state)
{
    DpBaseDB provider;
    provider.setHost(QString());
    provider.setDataBase(databasePath());
    provider.setDbUserName(QStringLiteral("SYSDBA"));
    provider.open();
    QElapsedTimer waited;
    waited.start();
    // Opening finishes while events are processed, so the wait has to pump them. It ends when the
    // provider is open, when it is no longer online, or after 60 seconds; the isOpen test below
    // tells success from the other two.
    while (!provider.isOpen() && provider.isOnline() && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // processEvents returns at once when nothing is pending, so the short sleep keeps the wait
        // from spinning.
        QThread::msleep(1);
    }
    if (!provider.isOpen()) {
        state.SkipWithError("cannot open the provider");
        return;
    }
    FirstValue label;
    // One iteration is a whole batch of 1,000 calls, so a reported 250 ms means 0.25 ms a query.
    for (auto _ : state) {
        for (int i = 0; i < queries; ++i) {
            if (!provider.doQuery(oneRowQuery, &label, FirstValue::take, true)) {
                state.SkipWithError("doQuery failed");
                return;
            }
        }
    }
    // Checked once, outside the timing: the label still holds what the last call delivered.
    if (label.value.toString() != QStringLiteral("Продукт 2"))
        state.SkipWithError("wrong row");
    state.counters["queries"] = queries;
    provider.close();
}

void BM_LayerStatementInOneTransaction(benchmark::State &state)
{
    IBPP::Database db = handle();
    try {
        // Connecting stays outside the loop, as opening the provider does in the other benchmark,
        // so neither figure includes it.
        db.connect();
        for (auto _ : state) {
            // The transaction and the statement are made anew in each iteration, so one start, one
            // prepare and one commit are spread over the 1,000 executions.
            IBPP::Transaction tr(db, IBPP::AccessMode::Read, IBPP::Isolation::ReadCommittedNoRecordVersion,
                                 IBPP::LockResolution::NoWait);
            tr.start();
            IBPP::Statement st(db, tr);
            st.prepare(oneRowQuery);
            QString name;
            for (int i = 0; i < queries; ++i) {
                st.execute();
                if (st.fetch())
                    st.get(2, name);
                // Ends the cursor of this execution, so that the same prepared statement can be
                // executed again.
                st.close();
            }
            tr.commit();
            benchmark::DoNotOptimize(name);
        }
        db.disconnect();
    } catch (const IBPP::Exception &e) {
        state.SkipWithError(e.what());
    }
    state.counters["queries"] = queries;
}

} // namespace

// The fixed count sets the work at 10 batches, 10,000 queries, whatever minimum time the command
// line asks for.
BENCHMARK(BM_DpBaseDBDoQuery)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LayerStatementInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    // The provider's opening wait processes events, which needs an application object; no widgets
    // are used, so the core one is enough.
    QCoreApplication app(argc, argv);
    // Comes before makeDatabase, which is the first to use the database engine.
    FbAttacher::prepareEmbeddedEngine();
    QString error;
    if (!makeDatabase(error)) {
        std::fprintf(stderr, "cannot make the benchmark database: %s\n", qPrintable(error));
        return 1;
    }
    return benchsupport::runBenchmarks(argc, argv);
}
