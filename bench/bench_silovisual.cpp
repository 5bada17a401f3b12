// One refresh and repaint of a screen of silo visuals holding 1,000 cells: five round
// blocks of 10 columns by 11 rows (110 silos and 90 star cells each), every cell a
// suspension of its block's silo (17 version-5 modules on the fake tag provider).
//
// BM_SiloRefreshRepaint: every visual's refresh (the maximum of each cell's suspension
// from its silo) and the paint of every block onto an image of the screen.
// BM_SiloPaintFloor: a bare QPainter on an image of the same size drawing the same
// ellipses, rectangles, flag boxes and texts with the same pens and brushes, the texts
// and colours worked out beforehand.

#include "bench/benchmain.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemlink.h"
#include "equipment/equipmentgroup.h"
#include "tests/support/fakeprocessclient.h"
#include "tests/support/faketagprovider.h"
#include "thermo/eqtermombst5.h"
#include "thermo/eqtermosk.h"
#include "thermo/termoformat.h"
#include "thermo/vistermosk.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Builds a plant of silos on fake tags, brings its controller to the working state on a
// hand-driven clock, and times two ways of drawing the same picture. SiloScreen does all the
// set-up in its constructor, before either timed loop. The first benchmark refreshes the visuals
// and lets them paint themselves; the second asks the same visuals once for names, values and
// flags, keeps them as FloorCell records and times only the painter calls. Both draw on an image
// of the page's size, so their times can be compared.
const int blockCount = 5;
const int columns = 10;
const int rows = 11;
const int cellSize = 40;
// Entries 0 to 10 of a column are its round silos and 11 to 20 its stars, which have one row less
// because they sit between the silo rows.
const int entries = 2 * rows - 1;

// Block 2, column 3, entry 14 gives "2-3-14". The modules and the visual's cell names both take
// their names from here, and they must agree for a cell to find its suspension.
QString silovisualPdvName(int block, int column, int entry)
{
    return QStringLiteral("%1-%2-%3").arg(block).arg(column).arg(entry);
}

struct SiloScreen
{
    FakeTagProvider provider;
    EquipmentGroup group;
    ProcessController controller;
    FakeProcessClient client;
    QWidget page;
    std::vector<VisTermoSK *> visuals;
    int cells = 0;

    SiloScreen()
    {
        group.setObjectName("Plant");
        group.setDataProvider(WemLink(&provider));
        int moduleNumber = 0;
        for (int b = 0; b < blockCount; ++b) {
            auto *silo = new EqTermoSK;
            silo->setObjectName(QStringLiteral("S%1").arg(b));
            group.addChild(silo);
            QStringList names;
            QStringList bunkNames;
            for (int e = 0; e < entries; ++e) {
                QStringList line;
                for (int c = 0; c < columns; ++c) {
                    line << silovisualPdvName(b, c, e);
                    // The last column's stars are never drawn: no suspension behind them.
                    if (e < rows || c < columns - 1)
                        names << line.last();
                }
                // A line always holds ten names, so that the position in it stays the column
                // number, even where the last star has no suspension.
                bunkNames << line.join(QLatin1Char(';'));
            }
            // Deals the block's 110 + 90 = 200 names out to modules in order; mid() gives the last
            // module just the names that are left. Module numbers run on across blocks, which
            // keeps the tag paths unique.
            for (int first = 0; first < names.size(); first += EqTermoMbST5::suspensionCount) {
                auto *module = new EqTermoMbST5;
                const QString path = QStringLiteral("M%1").arg(moduleNumber++);
                module->setObjectName(path);
                module->setTagPath(path);
                module->setNames(names.mid(first, EqTermoMbST5::suspensionCount));
                silo->addChild(module);
                for (int p = 0; p < EqTermoMbST5::suspensionCount; ++p) {
                    // Suspension first + p, counted within its silo, sets the values: number 5 has
                    // 115 on every sensor, number 10 has 130 but 1201 on sensor 2, since 10 % 7 is
                    // 3. The ordinary values stay between 100 and 397.
                    for (int s = 0; s < EqTermoMbST5::sensorsPerSuspension; ++s)
                        provider.addTag(QStringLiteral("%1.PDV%2.T%3").arg(path).arg(p).arg(s),
                                        IWemCurrentTag::TagInt, (first + p) % 7 == 3 && s == 2 ? 1201 : 100 + (first + p) * 3 % 300);
                    provider.addTag(QStringLiteral("%1.PDV%2.Time").arg(path).arg(p), IWemCurrentTag::TagInt, 0);
                }
                provider.addTag(path + QStringLiteral(".SYSTEM.ErrorFlag"), IWemCurrentTag::TagInt, 0);
            }
            auto *visual = new VisTermoSK;
            visual->setLineCount(columns);
            visual->setRowCount(rows);
            visual->setBunkSize(QSize(cellSize, cellSize));
            visual->setBunkName(bunkNames);
            visual->setEqTermoSK(WemLink(silo));
            visual->skWidget()->setParent(&page);
            // A widget given a parent stays hidden until shown, as a container shows it.
            visual->skWidget()->show();
            // Three blocks to a row in steps of 410 by 450 pixels: block 4 goes to (410, 450). The
            // page size below, 1230 by 900, uses the same steps and has to change with them.
            visual->setPos(QPoint((b % 3) * (columns * cellSize + 10), (b / 3) * (rows * cellSize + 10)));
            visuals.push_back(visual);
            cells += names.size();
        }
        page.resize(3 * (columns * cellSize + 10), 2 * (rows * cellSize + 10));
        client.active = true;
        controller.addClient(&client);
        group.start(&controller);
        for (VisTermoSK *visual : visuals)
            visual->start(&controller);
        controller.start();
        // Moves the clock in steps of one second, ten at most, so a controller that never gets to
        // Working ends the loop instead of hanging it; the refresh benchmark checks the state
        // itself.
        for (int i = 0; i < 10 && controller.state() != ProcessController::Working; ++i)
            WemClock::advance(1000);
        WemClock::advance(1000);
        page.show();
    }
    ~SiloScreen()
    {
        // The controller stops before the visuals it was started with are deleted. The page, group
        // and provider are members, so they are still alive here and go afterwards, the provider
        // last.
        controller.stop();
        for (VisTermoSK *visual : visuals)
            delete visual;
    }
};

void BM_SiloRefreshRepaint(benchmark::State &state)
{
    SiloScreen screen;
    if (screen.controller.state() != ProcessController::Working) {
        state.SkipWithError("the cycle did not reach its working state");
        return;
    }
    // The widgets' own paint, on an image of the screen as the floor paints (an offscreen
    // window's repaint may skip what it does not expose).
    QImage image(screen.page.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (VisTermoSK *visual : screen.visuals)
            visual->refreshState();
        image.fill(Qt::lightGray);
        QPainter painter(&image);
        for (VisTermoSK *visual : screen.visuals) {
            painter.save();
            // paintBlock() draws in the widget's own coordinates, so the painter is moved to the
            // block's place; save() and restore() keep the offsets from adding up.
            painter.translate(visual->skWidget()->pos());
            visual->skWidget()->paintBlock(painter);
            painter.restore();
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells"] = screen.cells;
}
BENCHMARK(BM_SiloRefreshRepaint)->Unit(benchmark::kMillisecond);

// Holds what is needed to draw one cell, with the rectangle in page coordinates, so that the timed
// loop neither looks up nor formats anything.
struct FloorCell
{
    QRect rect;
    bool round = true;
    QString name;
    QString text;
    QColor textColor;
    QColor backColor;
    bool flag = false;
};

void BM_SiloPaintFloor(benchmark::State &state)
{
    SiloScreen screen;
    // The same cells in the same order, with what the visuals show in them.
    std::vector<FloorCell> cells;
    for (VisTermoSK *visual : screen.visuals) {
        VisTermoSKWdg *w = visual->skWidget();
        const QPoint origin = w->pos();
        auto add = [&](int c, int e, bool round, int left, int top) {
            FloorCell cell;
            cell.rect = QRect(origin.x() + left, origin.y() + top, cellSize, cellSize);
            cell.round = round;
            cell.name = w->nameAt(c, e);
            cell.flag = w->cellFlag(c, e);
            formatTemperature(w->cellValue(c, e), 1.0f, cell.text, cell.textColor, cell.backColor);
            cells.push_back(cell);
        };
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) {
                // A star lies half a cell right of and below its silo: for column 2, row 3 the
                // silo starts at (81, 121) and the star, entry 14, at (101, 141). Each star comes
                // before the four silos it overlaps, so their circles cover its corners.
                if (c < columns - 1 && r < rows - 1)
                    add(c, rows + r, false, cellSize / 2 + c * cellSize + 1, r * cellSize + cellSize / 2 + 1);
                add(c, r, true, c * cellSize + 1, r * cellSize + 1);
            }
    }
    QImage image(screen.page.size(), QImage::Format_ARGB32_Premultiplied);
    const QFont font = screen.page.font();
    for (auto _ : state) {
        image.fill(Qt::lightGray);
        QPainter painter(&image);
        painter.setFont(font);
        const QFontMetrics metrics = painter.fontMetrics();
        for (const FloorCell &cell : cells) {
            // Set anew for every cell, because the texts of the cell before left a thin pen
            // behind.
            painter.setPen(QPen(Qt::black, 3, Qt::SolidLine));
            painter.setBrush(QBrush(cell.backColor, Qt::SolidPattern));
            if (cell.round)
                painter.drawEllipse(cell.rect);
            else
                painter.drawRect(cell.rect);
            const int nameWidth = metrics.horizontalAdvance(cell.name);
            const int x = cell.rect.left() + (cellSize - nameWidth) / 2;
            // Puts the name's underline position on the cell's middle line; the value below starts
            // its ascent from that same line, so the two texts stack around the middle.
            const int baseline = cell.rect.top() + cellSize / 2 - metrics.underlinePos();
            if (cell.flag) {
                // The corners are inclusive: a name 24 pixels wide gets a box of 29.
                painter.fillRect(QRect(QPoint(x - 2, baseline - metrics.height() + metrics.underlinePos() + 2),
                                       QPoint(x + nameWidth + 2, baseline + metrics.underlinePos() + 1)),
                                 Qt::red);
                painter.setPen(QPen(Qt::yellow, 1));
            } else {
                painter.setPen(QPen(cell.textColor, 1));
            }
            painter.drawText(x, baseline, cell.name);
            // A flagged cell has just left the pen yellow, while its value keeps the colour of its
            // temperature.
            painter.setPen(QPen(cell.textColor, 1));
            painter.drawText(cell.rect.left() + (cellSize - metrics.horizontalAdvance(cell.text)) / 2,
                             cell.rect.top() + cellSize / 2 + metrics.ascent(), cell.text);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells"] = double(cells.size());
}
BENCHMARK(BM_SiloPaintFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // SiloScreen steps its controller with WemClock::advance(), so the test clock has to be in
    // place before a benchmark runs.
    WemClock::useTestClock();
    return benchsupport::runBenchmarks(argc, argv);
}
