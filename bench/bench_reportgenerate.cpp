// Generation of a report of 5,000 SQL rows (an embedded database) over about 100 pages,
// with a page header and footer, a data header, a SUM footer and two passes, against the
// floor: the same rows fetched through the Firebird layer alone, each column read. And
// the report's PDF written from the generated pages.
//
//   build-rel/bench/bench_reportgenerate

#include "bench/benchmain.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "reports/engine/lsfilter.h"
#include "reports/engine/rpdatasetsql.h"
#include "reports/engine/rpdbibpp.h"
#include "reports/page/visreportpagewdg.h"
#include "tests/support/reportbuilder.h"
#include "tools/fbcreatedb/fbschemascript.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Used both to fill the table and to check the fetched count in BM_FetchFloor. The number of
// report pages follows from it.
constexpr int benchRows = 5000;
// Shared by the floor and the report, so both read the same rows in the same order. BM_FetchFloor
// reads the columns by position, so a change of their order must be made there too.
const QString benchQuery = QStringLiteral("SELECT N, NAME, TONS FROM DELIVERIES ORDER BY N");

// Holds the database, its schema script, the template and the PDF. It is created on the first call
// and removed with its contents at exit.
QTemporaryDir *benchFolder()
{
    static QTemporaryDir folder;
    return &folder;
}

QString benchDatabase()
{
    return benchFolder()->filePath(QStringLiteral("rows.fdb"));
}

// A new handle for each caller, which connects and disconnects it itself. The connection's
// character set is that of the NAME column, so the Cyrillic names are stored and read back
// unchanged.
IBPP::Database benchHandle()
{
    return IBPP::Database(QString(), benchDatabase(), QStringLiteral("SYSDBA"), QString(), QString(),
                          QStringLiteral("WIN1251"));
}

bool benchFill(QString &error)
{
    const QString schema = benchFolder()->filePath(QStringLiteral("rows.sql"));
    QFile file(schema);
    if (!file.open(QIODevice::WriteOnly)
        || file.write("CREATE TABLE DELIVERIES (N INTEGER, NAME VARCHAR(40) CHARACTER SET WIN1251, TONS INTEGER);\n") < 0) {
        error = file.errorString();
        return false;
    }
    // Closed before the script is run, so that the buffered text has reached the file that
    // createDatabase reads.
    file.close();
    IBPP::Database db = benchHandle();
    if (!FbSchemaScript::createDatabase(db, {schema}, error))
        return false;
    try {
        db.connect();
        IBPP::Transaction tr(db);
        tr.start();
        IBPP::Statement insert(db, tr);
        // Prepared once and executed for every row with new values; parameters are numbered from
        // 1.
        insert.prepare(QStringLiteral("INSERT INTO DELIVERIES (N, NAME, TONS) VALUES (?, ?, ?)"));
        for (int i = 1; i <= benchRows; ++i) {
            insert.set(1, i);
            insert.set(2, QStringLiteral("Партия зерна %1").arg(i));
            // Runs through 0 to 96 again and again: row 96 gets 96, row 97 gets 0, row 98 gets 1.
            // The SUM over all 5,000 rows is 51 * 4,656 + 1,431 = 238,887.
            insert.set(3, i % 97);
            insert.execute();
        }
        // Without the commit the rows would not be visible to the later connections of the floor
        // and the report.
        tr.commit();
        db.disconnect();
    } catch (const IBPP::Exception &e) {
        error = e.message();
        return false;
    }
    return true;
}

// The listing over the rows, 51 rows a page: 98 pages.
QString benchTemplate(QString &error)
{
    reportbuild::Listing spec;
    spec.title = QStringLiteral("Поставки");
    spec.rowText = QStringLiteral("[Rows.N] [Rows.NAME] [Rows.TONS]");
    spec.sumField = QStringLiteral("TONS");
    spec.rowHeight = 0.45;
    std::unique_ptr<Report> report(reportbuild::listing(spec));
    // Leaves room above the expected hundred or so pages; more rows or taller ones may need a
    // higher limit.
    report->setMaxPageCount(200);
    auto *db = new RpDbIBPP;
    db->setObjectName(QStringLiteral("Deliveries"));
    db->setDatabaseName(benchDatabase());
    db->setUserName(QStringLiteral("SYSDBA"));
    report->addChild(db);
    auto *rows = new RpDataSetSql;
    rows->setObjectName(QStringLiteral("Rows"));
    // Here the name is that of the RpDbIBPP object above, not a file path as in the call on db. It
    // must match that object's name, just as the object name Rows must match the prefix in
    // rowText.
    rows->setDatabaseName(QStringLiteral("Deliveries"));
    rows->setQuery({benchQuery});
    report->addChild(rows);
    const QString path = benchFolder()->filePath(QStringLiteral("deliveries.xml"));
    LSFilter filter;
    if (!filter.save(path, report.get())) {
        error = LSFilter::errorString();
        return QString();
    }
    return path;
}

// Made and generated once, then shared by BM_Generate and BM_WritePdf, so either can be run alone
// through a filter.
VisReportPageWdg *benchPage()
{
    static VisReportPageWdg *page = nullptr;
    if (!page) {
        QString error;
        const QString path = benchTemplate(error);
        page = new VisReportPageWdg;
        // Loading goes on after this call returns. The loop below handles events until the page is
        // no longer busy, and WaitForMoreEvents lets the thread sleep between them.
        page->loadReport(path);
        // The page reads the rows on a worker.
        while (page->isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!page->report() || page->report()->pageCount() == 0)
            std::fprintf(stderr, "the report did not generate: %s\n", qPrintable(page->report()->errorString()));
    }
    return page;
}

void BM_FetchFloor(benchmark::State &state)
{
    IBPP::Database db = benchHandle();
    db.connect();
    qint64 sum = 0;
    for (auto _ : state) {
        // Each pass has its own read-only transaction and prepares the query anew; only the
        // connection is made outside the loop.
        IBPP::Transaction tr(db, IBPP::AccessMode::Read, IBPP::Isolation::ReadCommittedRecordVersion,
                             IBPP::LockResolution::NoWait);
        tr.start();
        IBPP::Statement st(db, tr);
        st.prepare(benchQuery);
        st.execute();
        int rows = 0;
        while (st.fetch()) {
            int n = 0, tons = 0;
            QString name;
            st.get(1, n);
            st.get(2, name);
            st.get(3, tons);
            // Uses what was read from the columns, and sum is handed to DoNotOptimize at the end,
            // so the reads cannot be optimised away.
            sum += tons + name.size();
            ++rows;
        }
        tr.commit();
        if (rows != benchRows)
            state.SkipWithError("rows missing");
    }
    benchmark::DoNotOptimize(sum);
    db.disconnect();
}

void BM_Generate(benchmark::State &state)
{
    Report *report = benchPage()->report();
    // The page attached its databases on workers; here the rows are read on this thread.
    if (!report->prepare()) {
        state.SkipWithError(qPrintable(report->errorString()));
        return;
    }
    for (auto _ : state) {
        if (!report->generate()) {
            state.SkipWithError(qPrintable(report->errorString()));
            break;
        }
    }
    state.counters["pages"] = report->pageCount();
}

void BM_WritePdf(benchmark::State &state)
{
    VisReportPageWdg *page = benchPage();
    const QString path = benchFolder()->filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        // A new printer for each pass, writing over the same file. It is destroyed at the end of
        // the pass, so the file is finished when its size is read after the loop.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        if (!page->paintPages(&printer)) {
            state.SkipWithError("the PDF was not written");
            break;
        }
    }
    state.counters["pages"] = page->report()->pageCount();
    state.counters["kB"] = QFile(path).size() / 1024.0;
}

} // namespace

// The fixed counts here and below replace the library's own choice, so a minimum time given on the
// command line does not change them.
BENCHMARK(BM_FetchFloor)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    // Only a default: a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Comes before benchFill, which is the first to use the database engine.
    DpIBPPDB::prepareEmbeddedEngine();
    QString error;
    if (!benchFolder()->isValid() || !benchFill(error)) {
        std::fprintf(stderr, "cannot make the benchmark database: %s\n", qPrintable(error));
        return 1;
    }
    return benchsupport::runBenchmarks(argc, argv);
}
