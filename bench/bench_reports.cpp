// Report templates: loading a template of 2,000 memos against a bare XML stream pass over
// the same file, and both passes of 100,000 text cells "[DS.A + DS.B #n 2]" against a
// plain loop that reads the same values and formats them with QString::arg.
//
//   build-rel/bench/bench_reports --benchmark_min_time=1

#include "bench/benchmain.h"
#include "reports/engine/lsfilter.h"
#include "reports/engine/report.h"
#include "reports/engine/rpclassfactory.h"
#include "reports/engine/rpdatapart.h"
#include "reports/engine/rpdataset.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpmaindata.h"
#include "reports/engine/rpmemo.h"
#include "reports/engine/rppage.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times two pairs of loops, in each of which the second loop is the bare cost the first is held
// against. The template pair reads one file that templateFile() writes on its first call, ahead of
// the timed loop. The cell pair reads BenchRows, a data set that never ends: the engine side hands
// each cell's cache first to firstPass() and later to secondPass(), while the plain side reads and
// formats in one step. The timed loops pass a result to DoNotOptimize so that their work cannot be
// dropped.
const int templateMemos = 2000;
const int cells = 100000;

// Keeps the folder beside the path because QTemporaryDir removes its folder when destroyed: the
// file lasts only as long as this object.
struct TemplateFile
{
    QTemporaryDir dir;
    QString path;
};

// One page, one data band holding every memo, each with its own text and place.
const TemplateFile &templateFile()
{
    static TemplateFile *file = [] {
        auto *made = new TemplateFile;
        made->path = made->dir.filePath(QStringLiteral("memos.xml"));
        Report report;
        auto *page = new RpPage;
        report.addChild(page);
        auto *band = new RpMainData;
        band->setDataSetName(QStringLiteral("DS"));
        page->addChild(band);
        for (int i = 0; i < templateMemos; ++i) {
            auto *memo = new RpMemo;
            memo->setObjectName(QStringLiteral("Memo%1").arg(i));
            memo->setData({QStringLiteral("Вес [DS.A%1 #n 2]").arg(i), QStringLiteral("строка %1").arg(i)});
            // Thirty memos to a row: memo 31 lands at (0.5, 0.25) and the last, 1999, at (9.5,
            // 16.5), so no two share a place.
            memo->setPos(QPointF(0.5 * (i % 30), 0.25 * (i / 30)));
            band->addChild(memo);
        }
        LSFilter filter;
        if (!filter.save(made->path, &report))
            qFatal("cannot write the template: %s", qPrintable(LSFilter::errorString()));
        return made;
    }();
    return *file;
}

void BM_LoadTemplate(benchmark::State &state)
{
    const QString path = templateFile().path;
    for (auto _ : state) {
        // New objects in each iteration, so memos of an earlier load cannot pile up in the report;
        // building and destroying them is part of the measured time.
        Report report;
        RpClassFactory factory;
        LSFilter filter;
        if (!filter.load(path, &report, &factory))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(report.pageTemplate());
    }
    state.counters["memos"] = templateMemos;
}

void BM_BareReadPass(benchmark::State &state)
{
    const QString path = templateFile().path;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        QXmlStreamReader reader(&file);
        int elements = 0;
        // atEnd() also turns true after a parse error, so a damaged file cannot keep the loop
        // spinning.
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                ++elements;
        }
        benchmark::DoNotOptimize(elements);
    }
}

// Rows of two numbers, walked round and round.
class BenchRows : public RpDataSet
{
public:
    // Row i sums to 1000 + 3.75 i: 1003.75 in row 1, 4746.25 in row 999.
    BenchRows()
    {
        setObjectName(QStringLiteral("DS"));
        for (int i = 0; i < 1000; ++i) {
            m_a.append(1000.0 + i * 3.25);
            m_b.append(i * 0.5);
        }
    }
    void first(RpDataStorage *, QString &) override { m_row = 0; }
    bool next(QString &) override
    {
        // Wraps from row 999 to row 0. The 100,000 steps of an iteration are exactly 100 rounds,
        // so each iteration starts at row 0 again.
        m_row = (m_row + 1) % m_a.size();
        return true;
    }
    bool eof(QString &) override { return false; }
    QVariant value(const QString &fieldName, QString &) override
    {
        if (fieldName == QLatin1String("A"))
            return m_a.at(m_row);
        if (fieldName == QLatin1String("B"))
            return m_b.at(m_row);
        return QVariant();
    }

private:
    QVector<double> m_a;
    QVector<double> m_b;
    int m_row = 0;
};

void BM_CellsBothPasses(benchmark::State &state)
{
    BenchRows rows;
    Report report;
    RpDataStorage *storage = report.dataStorage();
    storage->appendDataSet(&rows);
    RpMemo memo;
    memo.setData({QStringLiteral("[DS.A + DS.B #n 2]")});
    QString error;
    if (!memo.prepare(storage, report.drawBox(), &error))
        state.SkipWithError("prepare failed");
    RpDataPart *part = memo.dataPart();
    // One cache per cell, made before the timing and reused by every iteration. The copies share
    // one buffer until written to, so a cell's cache takes its own memory at its first write.
    QVector<QVector<QVariant>> caches(cells, QVector<QVariant>(memo.cacheSize()));
    QString errorText;
    for (auto _ : state) {
        for (int i = 0; i < cells; ++i) {
            part->firstPass(storage, &caches[i], &errorText);
            rows.next(errorText);
        }
        qint64 length = 0;
        // The row stands still in this loop, so whatever sets one cell's text apart must come from
        // its cache. One data part serves all cells, hence text() right after each secondPass().
        for (int i = 0; i < cells; ++i) {
            part->secondPass(storage, &caches[i], &errorText);
            length += part->text(storage).size();
        }
        benchmark::DoNotOptimize(length);
    }
    storage->removeDataSet(&rows);
    state.counters["cells"] = cells;
}

void BM_CellsFloor(benchmark::State &state)
{
    BenchRows rows;
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    QString error;
    for (auto _ : state) {
        qint64 length = 0;
        for (int i = 0; i < cells; ++i) {
            const double sum = rows.value(a, error).toDouble() + rows.value(b, error).toDouble();
            // Every sum prints as seven characters, such as 1003.75, so an iteration adds up to
            // 700,000.
            length += QStringLiteral("%1").arg(sum, 0, 'f', 2).size();
            rows.next(error);
        }
        benchmark::DoNotOptimize(length);
    }
    state.counters["cells"] = cells;
}

} // namespace

BENCHMARK(BM_LoadTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsBothPasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsFloor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
