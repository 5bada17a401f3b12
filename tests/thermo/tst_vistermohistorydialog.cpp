// The thermometry history dialog: what it reads and draws (rounding, the empty answer,
// reads off the GUI thread, a provider that goes), how the interval moves, the legend,
// the styles, the automatic update, its dialogs, the printed page and the PDF, and a
// read from a real thermometry database with the plant's archive tables.

#include "tests/support/faketermohistory.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "messages/perioddialog.h"
#include "messages/settimedialog.h"
#include "messages/trendsviewer.h"
#include "thermo/dptermodb.h"
#include "thermo/termohistorygate.h"
#include "thermo/visactiveframe.h"
#include "thermo/vistermohistorydialog.h"

#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

#include <qcustomplot.h>

#include <cmath>

namespace {

// The tests on the fake provider pin WemClock to this instant, so expected ranges and labels are
// plain arithmetic: 1200 s before 10:00:00 is 09:40:00.
const QDateTime dialogNow(QDate(2026, 3, 2), QTime(10, 0));

// The plot's time axis and the keys of its points are seconds since the epoch held as double;
// whole seconds are exact in a double, so ranges can be compared directly.
double secondsAt(const QDateTime &time)
{
    return double(time.toSecsSinceEpoch());
}

// Six sensors; sensor s reads 20.3 + s degrees 10 and 5 minutes ago, and one
// hour ago (outside the first interval).
WemTermoHistory sixSensors()
{
    WemTermoHistory series;
    // Points go in oldest first, and each sensor has its own value, so a curve drawn from the
    // wrong sensor shows up: the sixth reads 25.3, not 20.3. The point at 09:00 comes into play
    // only when a test widens the interval to an hour.
    for (int s = 0; s < 6; ++s)
        series.append({QPointF(secondsAt(dialogNow.addSecs(-3600)), 20.3 + s),
                       QPointF(secondsAt(dialogNow.addSecs(-600)), 20.3 + s),
                       QPointF(secondsAt(dialogNow.addSecs(-300)), 20.3 + s)});
    return series;
}

// Fixture of most tests: a pinned clock, a fake provider with six series and a dialog that is
// created but not yet shown. A test may change the provider or the dialog before calling
// showAndWait().
struct ShownDialog
{
    FakeTermoHistory history;
    VisTermoHistoryDialog *dialog = nullptr;
    // Becomes null when the dialog is destroyed by itself, for instance after close(); the raw
    // pointer above would then dangle, so ownership questions go through the guard.
    QPointer<VisTermoHistoryDialog> guard;

    explicit ShownDialog(float precision = 1.0f)
    {
        // The clock is pinned before create(), so whatever time the dialog takes while it is built
        // is already the test's.
        WemClock::useTestClock(dialogNow);
        history.setSeries(sixSensors());
        dialog = VisTermoHistoryDialog::create(&history, QStringLiteral("С1-П1"), precision);
        guard = dialog;
    }
    // The destructor body runs before the members are destroyed, so the dialog goes first and the
    // provider it reads from outlives it. Deleting a null guard does nothing, which covers a
    // dialog that closed itself.
    ~ShownDialog() { delete guard.data(); }
    // Relies on show() having started the read by the time it returns; otherwise isLoading() would
    // still be false and the wait could end before anything was read.
    bool showAndWait()
    {
        dialog->show();
        return waitRefreshed();
    }
    // Reads may run on a worker thread, so a test has to wait here after each step that starts
    // one, before it looks at curves or recorded reads. The result belongs in QVERIFY, since a
    // read can outlast the ten seconds.
    bool waitRefreshed()
    {
        return wemtest::waitUntil([this] { return !dialog->isLoading(); }, 10000);
    }
    // Returns the drawn values in time order, because the container keeps its points sorted by
    // key: index 0 is the oldest. The index must name an existing graph, as graph() gives null for
    // others and it is dereferenced at once.
    QVector<double> values(int graph) const
    {
        QVector<double> result;
        QSharedPointer<QCPGraphDataContainer> data = dialog->plot()->graph(graph)->data();
        for (auto it = data->constBegin(); it != data->constEnd(); ++it)
            result.append(it->value);
        return result;
    }
};

} // namespace

// Each slot is a test of its own with its own dialog and provider; a slot ending in _data supplies
// the rows for the slot of the same name.
class TestVisTermoHistoryDialog : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test, failed ones included. Pending deleteLater() calls are carried out by
    // hand because no event loop would do it between tests, and that happens while the test clock
    // is still in place; the real clock comes back last, so no test inherits another's time.
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WemClock::useRealClock();
    }

    void aShownDialogPlotsTwentyMinutesOfSixSensors()
    {
        ShownDialog d;
        QVERIFY(d.showAndWait());
        const QList<FakeTermoHistory::Read> reads = d.history.reads();
        QVERIFY(!reads.isEmpty());
        // The last read is the one checked, so the test does not depend on how many reads showing
        // the dialog causes.
        QCOMPARE(reads.last().pdvName, QStringLiteral("С1-П1"));
        QCOMPARE(reads.last().sensorCount, 6);
        QCOMPARE(reads.last().from, dialogNow.addSecs(-1200));
        QCOMPARE(reads.last().to, dialogNow);
        // Off the GUI thread, through the provider's gate.
        QVERIFY(!reads.last().onGuiThread);
        QCustomPlot *plot = d.dialog->plot();
        QCOMPARE(plot->graphCount(), 6);
        QCOMPARE(plot->graph(0)->name(), QStringLiteral("Дачик № 1"));
        QCOMPARE(plot->graph(5)->name(), QStringLiteral("Дачик № 6"));
        const QList<QColor> colours{Qt::red, QColor(241, 142, 0), Qt::darkGreen, Qt::magenta, Qt::blue, Qt::black};
        const QList<VisActiveFrame *> frames = d.dialog->sensorFrames();
        // Six frames belong to the sensors in graph order; the seventh, white and with index -1,
        // stands for all of them.
        QCOMPARE(frames.size(), 7);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(plot->graph(i)->pen().color(), colours.at(i));
            QCOMPARE(frames.at(i)->color(), colours.at(i));
            QCOMPARE(frames.at(i)->index(), i);
            // 20.3 + i rounded to whole degrees is 20 + i, so sensor index 3 gives 23.3 and then
            // 23.0. There are two points, not three, because the one from 09:00 lies before 09:40.
            QCOMPARE(d.values(i), (QVector<double>{20.0 + i, 20.0 + i}));
        }
        QCOMPARE(frames.at(6)->index(), -1);
        QCOMPARE(frames.at(6)->color(), QColor(Qt::white));
        QCOMPARE(d.dialog->intervalLabel()->text(), QStringLiteral("09:40:00 02.03.26 - 10:00:00 02.03.26"));
        QCOMPARE(plot->xAxis->range().lower, secondsAt(dialogNow.addSecs(-1200)));
        QCOMPARE(plot->xAxis->range().upper, secondsAt(dialogNow));
        // The value axis is not fitted to the data: the readings span only 20 to 25 degrees, yet
        // the range stays this wide.
        QCOMPARE(plot->yAxis->range().lower, -30.5);
        QCOMPARE(plot->yAxis->range().upper, 80.5);
        QVERIFY(!plot->legend->visible());
        QCOMPARE(d.dialog->windowTitle(), QStringLiteral("С1-П1"));
        QCOMPARE(d.dialog->size(), QSize(600, 400));
        QVERIFY(d.dialog->minimumSizeHint().width() <= 1280 && d.dialog->minimumSizeHint().height() <= 1024);
        // The timer runs from the start even though the automatic update is off; the button
        // decides what a tick does, not whether it comes.
        QVERIFY(d.dialog->isTimerRunning());
        QCOMPARE(d.dialog->refreshPeriod(), 10);
        QVERIFY(!d.dialog->autoUpdateButton()->isChecked());
        // isVisibleTo() asks whether the button itself is hidden within the dialog, whatever the
        // state of the window on screen.
        QVERIFY(!d.dialog->refreshPeriodButton()->isVisibleTo(d.dialog));
        QCOMPARE(d.dialog->windowModality(), Qt::ApplicationModal);
    }

    // A suspension of fewer sensors: only its own are read and drawn, the archive's 0
    // beyond them is no point; a count not known, or above six, reads all six.
    void onlyTheSuspensionsSensorsAreDrawn_data()
    {
        // The first column is the count handed to create(), the second the count the dialog
        // settles on and passes to the provider.
        QTest::addColumn<int>("sensors");
        QTest::addColumn<int>("read");
        QTest::newRow("four") << 4 << 4;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("not known") << -1 << 6;
        QTest::newRow("more than six") << 8 << 6;
    }
    void onlyTheSuspensionsSensorsAreDrawn()
    {
        QFETCH(int, sensors);
        QFETCH(int, read);
        WemClock::useTestClock(dialogNow);
        FakeTermoHistory history;
        history.setSeries(sixSensors());
        // Built by hand because ShownDialog does not pass a sensor count.
        QPointer<VisTermoHistoryDialog> dialog = VisTermoHistoryDialog::create(&history, "С1-П1", 1.0f, sensors);
        // The count is settled at creation, before any read: -1 and 8 both become 6, while 0 is a
        // real answer and stays 0.
        QCOMPARE(dialog->pdvSensorCount(), read);
        dialog->show();
        QVERIFY(wemtest::waitUntil([&] { return !dialog->isLoading(); }, 10000));
        QCOMPARE(history.reads().last().sensorCount, read);
        // Six graphs exist whatever the count, so graph and legend indexes keep matching. With
        // four sensors, graphs 0 to 3 hold two points each and graphs 4 and 5 hold none.
        QCOMPARE(dialog->plot()->graphCount(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(dialog->plot()->graph(i)->data()->size(), i < read ? 2 : 0);
        delete dialog.data();
    }

    void valuesAreRoundedToThePrecision_data()
    {
        // A reading is rounded to the nearest multiple of the step. For 20.3 and a step of 0.5:
        // 20.3 / 0.5 = 40.6, rounded 41, times 0.5 gives 20.5. For a step of 2: 10.15, rounded 10,
        // gives 20.0.
        QTest::addColumn<float>("precision");
        QTest::addColumn<double>("value");
        QTest::newRow("whole degrees") << 1.0f << 20.0;
        QTest::newRow("half degrees") << 0.5f << 20.5;
        QTest::newRow("steps of two") << 2.0f << 20.0;
        // A step of 0 or less rounds nothing (no division by it).
        QTest::newRow("zero") << 0.0f << 20.3;
        QTest::newRow("negative") << -1.0f << 20.3;
    }

    void valuesAreRoundedToThePrecision()
    {
        QFETCH(float, precision);
        QFETCH(double, value);
        ShownDialog d(precision);
        QVERIFY(d.showAndWait());
        const QVector<double> values = d.values(0);
        QCOMPARE(values.size(), 2);
        for (double v : values) {
            // A division by a zero step would show up here as infinity or NaN.
            QVERIFY(std::isfinite(v));
            // The tolerance absorbs the float precision and is still far below the smallest step
            // tested, 0.5.
            QVERIFY2(std::abs(v - value) < 1e-4, qPrintable(QString::number(v)));
        }
    }

    // Tells two cases apart: a read that fails leaves the old points in place, while a read that
    // succeeds with no points clears them. The axis and the label follow the chosen interval in
    // both.
    void anEmptyAnswerKeepsTheCurvesButMovesTheAxis()
    {
        ShownDialog d;
        QVERIFY(d.showAndWait());
        d.history.setConnected(false);
        // Moves the interval back by its own length, so the end goes from 10:00 to 09:40 although
        // the provider cannot answer.
        d.dialog->goLeft();
        QVERIFY(d.waitRefreshed());
        // These are still the points of 09:50 and 09:55, which now lie to the right of the visible
        // axis.
        QCOMPARE(d.values(0).size(), 2);
        QCOMPARE(d.dialog->endTime(), dialogNow.addSecs(-1200));
        QCOMPARE(d.dialog->intervalLabel()->text(), QStringLiteral("09:20:00 02.03.26 - 09:40:00 02.03.26"));
        QCOMPARE(d.dialog->plot()->xAxis->range().upper, secondsAt(dialogNow.addSecs(-1200)));
        // Connected again, the same interval has no points: the curves empty.
        d.history.setConnected(true);
        // Reads 09:20 to 09:40 again. The fake has points at 09:00, 09:50 and 09:55 only, so the
        // answer is good but empty.
        d.dialog->refreshTrends();
        QVERIFY(d.waitRefreshed());
        QCOMPARE(d.values(0).size(), 0);
        d.dialog->goRight();
        QVERIFY(d.waitRefreshed());
        QCOMPARE(d.values(0).size(), 2);
    }

    void aProviderWithoutGateIsReadOnTheGuiThreadWhileItLives()
    {
        WemClock::useTestClock(dialogNow);
        // On the heap, so that the test can destroy the provider while the dialog is still open.
        auto *history = new FakeTermoHistory;
        history->setGate(false);
        history->setSeries(sixSensors());
        QPointer<VisTermoHistoryDialog> dialog = VisTermoHistoryDialog::create(history, "P", 1.0f);
        dialog->show();
        QVERIFY(wemtest::waitUntil([&] { return !dialog->isLoading(); }, 10000));
        QVERIFY(history->reads().last().onGuiThread);
        QCOMPARE(dialog->plot()->graph(0)->data()->size(), 2);
        // The provider goes with its project: the dialog reads nothing any more.
        delete history;
        // With the provider gone the move must not start a read: isLoading() is false at once,
        // with no wait, and the two drawn points remain.
        dialog->goLeft();
        QVERIFY(!dialog->isLoading());
        QCOMPARE(dialog->plot()->graph(0)->data()->size(), 2);
        delete dialog.data();
    }

    void aGateClosedUnderAWorkerFailsTheRead()
    {
        WemClock::useTestClock(dialogNow);
        auto *history = new FakeTermoHistory;
        history->setSeries(sixSensors());
        // The shared pointer keeps the gate alive after its provider, just as a worker in the
        // middle of its work would hold it.
        std::shared_ptr<TermoHistoryGate> gate = history->historyGate();
        QVERIFY(gate);
        WemTermoHistory out;
        QVERIFY(gate->read("P", 6, dialogNow.addSecs(-1200), dialogNow, out));
        QCOMPARE(out.size(), 6);
        delete history;
        // The destroyed provider has closed the gate, so the read reports failure instead of
        // touching the dead object. It also empties the output, which still held six series, so
        // old data cannot pass for a result.
        QVERIFY(!gate->read("P", 6, dialogNow.addSecs(-1200), dialogNow, out));
        QVERIFY(out.isEmpty());
    }

    void theIntervalButtonsScaleItWithinTheTrendViewersBounds()
    {
        ShownDialog d;
        QCOMPARE(d.dialog->intervalSeconds(), 1200);
        // Here incInterval() shortens the time span to three quarters and drops the fraction:
        // 1200, 900, 675, then 506.25 becomes 506 and 379.5 becomes 379.
        const QList<int> shorter{900, 675, 506, 379};
        for (int expected : shorter) {
            d.dialog->incInterval();
            QCOMPARE(d.dialog->intervalSeconds(), expected);
        }
        // Far more steps than needed: 379 s times 0.75 to the 40th is under a hundredth of a
        // second, so only the lower bound can stop it.
        for (int i = 0; i < 40; ++i)
            d.dialog->incInterval();
        QCOMPARE(d.dialog->intervalSeconds(), TrendsViewer::minWindowSeconds);
        // A second dialog starts again from 1200 s, as the first now sits at its lower bound.
        ShownDialog e;
        // decInterval() lengthens the span by half: 1200, 1800, 2700.
        e.dialog->decInterval();
        QCOMPARE(e.dialog->intervalSeconds(), 1800);
        e.dialog->decInterval();
        QCOMPARE(e.dialog->intervalSeconds(), 2700);
        // Without the upper bound, 2700 times 1.5 to the 60th would be far beyond what an int
        // holds.
        for (int i = 0; i < 60; ++i)
            e.dialog->decInterval();
        QCOMPARE(e.dialog->intervalSeconds(), TrendsViewer::maxWindowSeconds);
    }

    void theLegendHidesAndShowsCurves()
    {
        ShownDialog d;
        QVERIFY(d.showAndWait());
        QCustomPlot *plot = d.dialog->plot();
        const QList<VisActiveFrame *> frames = d.dialog->sensorFrames();
        VisActiveFrame *all = frames.at(6);
        // mouseClick() delivers its events directly, so the result can be checked without waiting.
        // An inactive frame loses its filled background and its curve is hidden, not emptied.
        QTest::mouseClick(frames.at(2), Qt::LeftButton);
        QVERIFY(!plot->graph(2)->visible());
        QVERIFY(!frames.at(2)->autoFillBackground());
        QCOMPARE(frames.at(2)->active(), 0);
        QVERIFY(plot->graph(1)->visible());
        // One hidden curve does not switch the common frame off.
        QCOMPARE(all->active(), 1);
        QTest::mouseClick(frames.at(2), Qt::LeftButton);
        QVERIFY(plot->graph(2)->visible());
        QVERIFY(frames.at(2)->autoFillBackground());

        // The common frame is active, so this click hides all six; the next one shows all six
        // again.
        QTest::mouseClick(all, Qt::LeftButton);
        for (int i = 0; i < 6; ++i) {
            QVERIFY(!plot->graph(i)->visible());
            QVERIFY(!frames.at(i)->autoFillBackground());
        }
        QCOMPARE(all->active(), 0);
        QTest::mouseClick(all, Qt::LeftButton);
        for (int i = 0; i < 6; ++i)
            QVERIFY(plot->graph(i)->visible());
        QCOMPARE(all->active(), 1);
        d.dialog->setSensorColor(0, Qt::cyan);
        QCOMPARE(frames.at(0)->color(), QColor(Qt::cyan));
        // There is no sensor 7; the call only has to return without touching a frame or graph that
        // does not exist.
        d.dialog->setSensorColor(7, Qt::cyan);
    }

    void theStyleListSetsLinesAndPoints_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("lineStyle");
        QTest::addColumn<int>("shape");
        QTest::newRow("lines") << 0 << int(QCPGraph::lsLine) << int(QCPScatterStyle::ssNone);
        QTest::newRow("points") << 1 << int(QCPGraph::lsNone) << int(QCPScatterStyle::ssDisc);
        QTest::newRow("lines and points") << 2 << int(QCPGraph::lsLine) << int(QCPScatterStyle::ssDisc);
        QTest::newRow("any other index") << 7 << int(QCPGraph::lsLine) << int(QCPScatterStyle::ssNone);
    }

    void theStyleListSetsLinesAndPoints()
    {
        QFETCH(int, item);
        QFETCH(int, lineStyle);
        QFETCH(int, shape);
        ShownDialog d;
        QCOMPARE(d.dialog->styleBox()->count(), 3);
        QCOMPARE(d.dialog->styleBox()->itemText(2), QStringLiteral("Линии + Точки"));
        // Rows with an entry in the list go through the combo box, which tests its connection too.
        // Index 7 has no entry, so changeStyle() is called directly and is expected to fall back
        // to plain lines.
        if (item < d.dialog->styleBox()->count())
            d.dialog->styleBox()->setCurrentIndex(item);
        else
            d.dialog->changeStyle(item);
        for (int i = 0; i < 6; ++i) {
            QCPGraph *graph = d.dialog->plot()->graph(i);
            QCOMPARE(int(graph->lineStyle()), lineStyle);
            QCOMPARE(int(graph->scatterStyle().shape()), shape);
            // A change of style must leave each curve in the colour its legend frame shows.
            QCOMPARE(graph->pen().color(), d.dialog->sensorFrames().at(i)->color());
        }
    }

    void theAutomaticUpdateFollowsTheClockOnlyWhenOn()
    {
        ShownDialog d;
        QVERIFY(d.showAndWait());
        // Puts the end at 09:40, behind the clock, so that a tick that wrongly followed the clock
        // would be seen.
        d.dialog->goLeft();
        QVERIFY(d.waitRefreshed());
        // 10000 ms is one refresh period of 10 s, enough for one tick.
        WemClock::advance(10000);
        QVERIFY(d.waitRefreshed());
        // Off: the timer runs, only the label is emptied.
        QVERIFY(d.dialog->isTimerRunning());
        QCOMPARE(d.dialog->endTime(), dialogNow.addSecs(-1200));
        QVERIFY(d.dialog->autoUpdateLabel()->text().isEmpty());
        // Switching on does not wait for the next tick: the end jumps from 09:40 to the clock's
        // 10:00:10 straight away, and the next period takes it to 10:00:20.
        QTest::mouseClick(d.dialog->autoUpdateButton(), Qt::LeftButton);
        QVERIFY(d.waitRefreshed());
        QCOMPARE(d.dialog->autoUpdateLabel()->text(), QStringLiteral("Автообновление включено"));
        QCOMPARE(d.dialog->endTime(), dialogNow.addSecs(10));
        WemClock::advance(10000);
        QVERIFY(d.waitRefreshed());
        QCOMPARE(d.dialog->endTime(), dialogNow.addSecs(20));
        QCOMPARE(d.history.reads().last().to, dialogNow.addSecs(20));
        QTest::mouseClick(d.dialog->autoUpdateButton(), Qt::LeftButton);
        QVERIFY(d.dialog->autoUpdateLabel()->text().isEmpty());
    }

    void dialogsSetIntervalEndAndPeriod()
    {
        ShownDialog d;
        QVERIFY(d.showAndWait());
        ModalScript modals;
        // The answer is queued before the call that opens the dialog, because a modal dialog
        // blocks until it is closed. If another type of dialog turns up, 0 rejects it and the
        // checks that follow fail.
        modals.answer([](QDialog *dialog) {
            auto *period = qobject_cast<PeriodDialog *>(dialog);
            if (!period)
                return 0;
            // Keeps the end and changes only the length, to one hour.
            period->setPeriod(period->endDateTime(), 3600);
            return int(QDialog::Accepted);
        });
        d.dialog->editInterval();
        QCOMPARE(d.dialog->intervalSeconds(), 3600);
        QVERIFY(d.waitRefreshed());
        QCOMPARE(d.history.reads().last().from, dialogNow.addSecs(-3600));
        // The third point lies exactly at 09:00:00, the start of the interval, so the lower bound
        // is inclusive.
        QCOMPARE(d.values(0).size(), 3);
        // Cancelled: the interval stays, the plot is still redrawn.
        d.history.clearReads();
        modals.answer(QDialog::Rejected);
        d.dialog->editInterval();
        QCOMPARE(d.dialog->intervalSeconds(), 3600);
        QVERIFY(d.waitRefreshed());
        // The records were cleared just before, so this counts exactly one read for the cancelled
        // dialog.
        QCOMPARE(d.history.readCount(), 1);

        const QDateTime end(QDate(2026, 3, 1), QTime(12, 0));
        modals.answer([end](QDialog *dialog) {
            auto *time = qobject_cast<SetTimeDialog *>(dialog);
            if (!time)
                return 0;
            time->setDateTime(end);
            return int(QDialog::Accepted);
        });
        d.dialog->editEndTime();
        QCOMPARE(d.dialog->endTime(), end);
        QVERIFY(d.waitRefreshed());
        QCOMPARE(d.history.reads().last().to, end);

        modals.answer([](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            if (!input)
                return 0;
            input->setIntValue(5);
            return int(QDialog::Accepted);
        });
        d.dialog->editRefreshTime();
        QCOMPARE(d.dialog->refreshPeriod(), 5);
        QCOMPARE(modals.seen().last().title, QStringLiteral("Изменение интервала обновления"));
        // Nothing left in the queue means each expected dialog really opened.
        QCOMPARE(modals.pending(), 0);

        d.dialog->timeLabelsButton()->click();
        // The same ticker object is checked after both clicks, so the button must change its
        // format rather than install a new ticker. The first click adds the date on a second line,
        // the next one removes it.
        auto ticker = d.dialog->plot()->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
        QCOMPARE(ticker->dateTimeFormat(), QStringLiteral("hh:mm:ss\ndd.MM.yyyy"));
        d.dialog->timeLabelsButton()->click();
        QCOMPARE(ticker->dateTimeFormat(), QStringLiteral("hh:mm:ss"));
    }

    void thePdfHoldsTheNameTheIntervalAndTheCurves()
    {
        ShownDialog d;
        QVERIFY(d.showAndWait());
        const QString pdf = wemtest::workDir() + "/history.pdf";
        ModalScript modals;
        modals.answerFile(pdf);
        d.dialog->exportToPdf();
        QCOMPARE(modals.seen().value(0).title, QStringLiteral("Save File"));
        // The Poppler tools must be installed on the test machine; without pdftotext the wait
        // below fails.
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(words.contains(QStringLiteral("График: С1-П1")), qPrintable(words));
        QVERIFY2(words.contains(QStringLiteral("Интервал времени: 02.03.2026 09:40:00 - 02.03.2026 10:00:00")),
                 qPrintable(words));
        QProcess render;
        // The -singlefile option makes the tool write history.png with no page number added to the
        // name.
        render.start("pdftoppm", {"-r", "60", "-png", "-singlefile", pdf, wemtest::workDir() + "/history"});
        QVERIFY(render.waitForFinished(30000));
        const QImage page(wemtest::workDir() + "/history.png");
        QVERIFY(!page.isNull());
        int magenta = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // Pure magenta is 255, 0, 255. The looser limits also accept pixels that smoothing
                // has blended with the white page at this low resolution.
                if (c.red() > 200 && c.blue() > 200 && c.green() < 80)
                    ++magenta;
            }
        // Sensor 4's curve.
        QVERIFY2(magenta > 3, qPrintable(QString::number(magenta)));

        // Printing goes through the print dialog at 600 dpi.
        const QString printed = wemtest::workDir() + "/printed.pdf";
        int resolution = 0;
        modals.answer([&](QDialog *dialog) {
            auto *print = qobject_cast<QPrintDialog *>(dialog);
            if (!print)
                return 0;
            // Read while the dialog is still open, since the printer belongs to the print() call.
            // Sending its output to a PDF file means no real printer is needed.
            resolution = print->printer()->resolution();
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(printed);
            return int(QDialog::Accepted);
        });
        d.dialog->print();
        QCOMPARE(resolution, 600);
        QVERIFY(QFileInfo(printed).size() > 0);
        // A cancelled save does nothing.
        modals.answer(QDialog::Rejected);
        d.dialog->exportToPdf();
        QCOMPARE(modals.pending(), 0);
    }

    void closingStopsTheTimerAndFreesTheDialog()
    {
        ShownDialog d;
        QVERIFY(d.showAndWait());
        d.dialog->close();
        // The dialog may still be used here because close() only schedules its deletion; the
        // object goes when the deferred event is handled below.
        QVERIFY(!d.dialog->isTimerRunning());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(d.guard.isNull());
    }

    void readsTheArchiveOfARealThermometryDatabase()
    {
        // The scripts are given in the order they depend on each other: the schema first, then the
        // archive rows, found through the WEM_TEST_DATA directory.
        FbTestDb db({FbTestDb::thermoSchema(),
                     QDir(QString::fromLocal8Bit(qgetenv("WEM_TEST_DATA"))).filePath("thermoarchive6.sql")},
                    QStringLiteral("thermo.fdb"));
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        DpTermoDB provider;
        provider.setHost(db.host());
        provider.setDataBase(db.path());
        provider.open();
        // Opening goes on in the background. The wait ends on success or as soon as the text stops
        // saying that it is connecting, so a failed connection is reported at once with its reason
        // and not after 20 seconds.
        QVERIFY(wemtest::waitUntil([&] { return provider.isConnected() || !provider.faultText().startsWith("Подключение"); }, 20000));
        QVERIFY2(provider.isConnected(), qPrintable(provider.faultText()));

        WemClock::useTestClock(QDateTime(QDate(2026, 1, 1), QTime(10, 30)));
        QPointer<VisTermoHistoryDialog> dialog = VisTermoHistoryDialog::create(&provider, "СК1-П1", 1.0f);
        // 1200 s x 1.5^4 = 6075 s: from 08:48:45.
        for (int i = 0; i < 4; ++i)
            dialog->decInterval();
        dialog->show();
        QVERIFY(wemtest::waitUntil([&] { return !dialog->isLoading(); }, 20000));
        QCustomPlot *plot = dialog->plot();
        // Tenths in the plant's archive; -3.5 rounds away from zero; a NULL gives no point.
        QCOMPARE(plot->graph(0)->data()->size(), 2);
        QCOMPARE(plot->graph(0)->data()->at(0)->value, -4.0);
        QCOMPARE(plot->graph(0)->data()->at(1)->value, 23.0);
        // The second sensor has one point fewer because of the NULL in its archive column.
        QCOMPARE(plot->graph(1)->data()->size(), 1);
        QCOMPARE(plot->graph(1)->data()->at(0)->value, 21.0);
        QCOMPARE(plot->graph(5)->data()->size(), 2);
        QCOMPARE(plot->graph(5)->data()->at(1)->value, 17.0);
        // The dialog goes before the provider is closed, so nothing can read through it any more.
        // The locals are then destroyed in reverse order, the provider before the database.
        delete dialog.data();
        provider.close();
    }
};

// Creates the QApplication that widgets need. The moc file is included after it because the
// Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestVisTermoHistoryDialog)
#include "tst_vistermohistorydialog.moc"
