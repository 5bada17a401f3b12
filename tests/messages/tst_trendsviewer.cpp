// The trend viewer: the window it shows and how it moves, its value axis and ticks,
// divisors, reads that never block the screen, printing and the PDF page.

#include "tests/support/captioncheck.h"
#include "tests/support/faketaghistory.h"
#include "tests/support/modalscript.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "messages/perioddialog.h"
#include "messages/settimedialog.h"
#include "messages/trendsviewer.h"
#include "messages/trendvalueticker.h"

#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

#include <qcustomplot.h>

#include <memory>

namespace {

// Each viewer starts with the test clock at this moment, so window ends and label texts can be
// written out as fixed values.
const QDateTime viewerStart(QDate(2026, 3, 2), QTime(10, 0));

double atSecond(const QDateTime &time)
{
    return FakeTagHistory::seconds(time);
}

// A viewer on a fake archive, shown, its first read in.
struct ShownViewer
{
    FakeTagHistory archive;
    TrendsViewer *viewer = nullptr;
    // Turns null when the window deletes itself on closing, so the destructor below never deletes
    // it twice.
    QPointer<TrendsViewer> guard;

    // The clock is set before the viewer is created, because the viewer's first window ends at the
    // current time. The window is not shown yet: a test first adds its graphs and points, then
    // calls showAndWait.
    ShownViewer()
    {
        WemClock::useTestClock(viewerStart);
        viewer = TrendsViewer::createWindow(&archive, QStringLiteral("Конвейер 1"), false, 1);
        guard = viewer;
    }
    // The archive is released first, so a test that fails while reads are held does not leave one
    // waiting during the viewer's destruction. The archive itself is a member and goes after the
    // viewer.
    ~ShownViewer()
    {
        archive.release();
        delete guard.data();
    }
    // Two graphs, so one full refresh makes two reads; several counts below rely on this.
    void addDefaultGraphs()
    {
        viewer->addGraph("M1_Sost", "Состояние", Qt::blue);
        viewer->addGraph("M1_Plata", "Обратная связь", Qt::red);
    }
    // The spy is made before show(), because the first read starts with showing and may finish
    // before the wait begins.
    bool showAndWait()
    {
        QSignalSpy spy(viewer, &TrendsViewer::trendsRefreshed);
        viewer->show();
        return spy.count() > 0 || spy.wait(10000);
    }
    // Asks for the state and not for a signal, so it returns at once when no read is under way. It
    // is used where the refresh may already have finished.
    bool waitRefreshed()
    {
        return wemtest::waitUntil([this] { return !viewer->isLoading(); }, 10000);
    }
};

} // namespace

class TestTrendsViewer : public QObject
{
    Q_OBJECT
private slots:
    void aFailedOrSilentArchiveIsSaidUntilAReadComesBackGood()
    {
        ShownViewer v;
        v.addDefaultGraphs();
        v.archive.setFailing(true);
        // trendsRefreshed also comes after a failed read, so the wait succeeds and only the status
        // label tells the difference.
        QVERIFY(v.showAndWait());
        QVERIFY(v.viewer->statusLabel()->isVisible());
        QCOMPARE(v.viewer->statusLabel()->text(), HistoryLoader::failedText());
        v.archive.setFailing(false);
        v.archive.hold();
        v.viewer->refreshTrends();
        // One held read for two graphs: the tags are read one after another, and the second waits
        // for the first to be answered.
        QVERIFY(wemtest::waitUntil([&] { return v.archive.heldReads() == 1; }));
        WemClock::advance(HistoryLoader::answerTimeoutMs + 10);
        // The text is polled for, because it may appear a little after the clock has moved.
        QVERIFY(wemtest::waitUntil([&] { return v.viewer->statusLabel()->text() == HistoryLoader::noAnswerText(); },
                                   2000));
        // Created only now, so it counts the refresh caused by the late answer and none before it.
        QSignalSpy refreshed(v.viewer, &TrendsViewer::trendsRefreshed);
        v.archive.release();
        QVERIFY(refreshed.wait(10000));
        QVERIFY(!v.viewer->statusLabel()->isVisible());
    }

    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void aNewViewerShowsTwentyMinutesUpToNow()
    {
        ShownViewer v;
        v.addDefaultGraphs();
        // The later point comes first in the list, to show that the viewer doesn't rely on the
        // archive's order.
        v.archive.setPoints("M1_Sost", {{atSecond(viewerStart.addSecs(-60)), 1}, {atSecond(viewerStart.addSecs(-600)), 0}});
        QVERIFY(v.showAndWait());
        const QList<FakeTagHistory::Read> reads = v.archive.reads();
        QCOMPARE(reads.size(), 2);
        QCOMPARE(reads.at(0).tag, QString("M1_Sost"));
        // 1200 seconds, the twenty minutes of a new window, ending at the clock's current time.
        QCOMPARE(reads.at(0).from, viewerStart.addSecs(-1200));
        QCOMPARE(reads.at(0).to, viewerStart);
        QVERIFY(!reads.at(0).direct);
        QCOMPARE(v.viewer->rangeLabel()->text(), QString("09:40:00 02.03.26 - 10:00:00 02.03.26"));
        QCustomPlot *plot = v.viewer->plot();
        // The time axis uses the same numbers in seconds as the archive's points, so no conversion
        // stands between the two.
        QCOMPARE(plot->xAxis->range().lower, atSecond(viewerStart.addSecs(-1200)));
        QCOMPARE(plot->xAxis->range().upper, atSecond(viewerStart));
        QCOMPARE(plot->graphCount(), 2);
        QCOMPARE(plot->graph(0)->name(), QString("Состояние"));
        QCOMPARE(plot->graph(0)->pen().color(), QColor(Qt::blue));
        QCOMPARE(plot->graph(1)->pen().color(), QColor(Qt::red));
        // With this style a value holds until the next point, so the curve shows steps and no
        // slope that was never measured.
        QCOMPARE(plot->graph(0)->lineStyle(), QCPGraph::lsStepLeft);
        // Sorted by time whatever order the archive gave.
        QCOMPARE(plot->graph(0)->data()->size(), 2);
        QCOMPARE(plot->graph(0)->data()->at(0)->value, 0.0);
        QCOMPARE(plot->graph(0)->data()->at(1)->value, 1.0);
        QVERIFY(plot->legend->visible());
        QCOMPARE(v.viewer->windowTitle(), QString("Конвейер 1"));
        // isVisibleTo tells whether the button itself is hidden, whatever the state of the windows
        // above it.
        QVERIFY(!v.viewer->refreshPeriodButton()->isVisibleTo(v.viewer));
        QVERIFY(v.viewer->closeButton()->isVisible());
        QVERIFY(v.viewer->width() <= 1280 && v.viewer->height() <= 1024);
        QCOMPARE(v.viewer->size(), QSize(600, 400));
        QVERIFY(v.viewer->isTimerRunning());
    }

    // The points come ready for the curves; a refresh draws the plot once.
    void aRefreshDrawsOnce()
    {
        ShownViewer v;
        v.addDefaultGraphs();
        v.archive.setPoints("M1_Sost", {{atSecond(viewerStart.addSecs(-60)), 1}, {atSecond(viewerStart.addSecs(-600)), 0}});
        QVERIFY(v.showAndWait());
        // Lets the redraws caused by the first showing finish, so that they are not counted below.
        QCoreApplication::processEvents();
        QSignalSpy replots(v.viewer->plot(), &QCustomPlot::beforeReplot);
        QSignalSpy refreshed(v.viewer, &TrendsViewer::trendsRefreshed);
        // Only the second tag gets new points; the first must come through the refresh with its
        // two points intact.
        v.archive.setPoints("M1_Plata", {{atSecond(viewerStart.addSecs(-30)), 7}});
        v.viewer->refreshTrends();
        QVERIFY(refreshed.wait(10000));
        // A redraw that was queued and not done at once is also caught before the count is
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(replots.count(), 1);
        QCOMPARE(v.viewer->plot()->graph(1)->data()->size(), 1);
        QCOMPARE(v.viewer->plot()->graph(1)->data()->at(0)->value, 7.0);
        QCOMPARE(v.viewer->plot()->graph(0)->data()->size(), 2);
    }

    // A blank button tells the operator nothing: each tool button shows a picture, the
    // same set as the journal's.
    void everyToolButtonShowsAPicture()
    {
        // No archive is needed: the buttons are complete as soon as the window has been created.
        TrendsViewer *viewer = TrendsViewer::createWindow(nullptr, QString(), true, 1);
        std::unique_ptr<TrendsViewer> owner(viewer);
        // The count also guards the next check, which would pass without meaning if no buttons
        // were found.
        QCOMPARE(viewer->findChildren<QPushButton *>().size(), 13);
        const QStringList blank = wemtest::blankButtons(viewer);
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral("; "))));
    }

    // While auto refresh is on, the next tick brings the window back to the clock, two seconds
    // past the start, whichever way it was moved. Released, the window stays where the move left
    // it, one full width of 1200 seconds away.
    void autoRefreshFollowsTheClockUnlessReleased_data()
    {
        QTest::addColumn<bool>("autoOn");
        QTest::addColumn<int>("move");
        QTest::addColumn<QDateTime>("endAfterTick");
        QTest::newRow("on, moved back") << true << -1 << viewerStart.addSecs(2);
        QTest::newRow("on, moved on") << true << 1 << viewerStart.addSecs(2);
        QTest::newRow("released, moved back") << false << -1 << viewerStart.addSecs(-1200);
        QTest::newRow("released, moved on") << false << 1 << viewerStart.addSecs(1200);
    }

    void autoRefreshFollowsTheClockUnlessReleased()
    {
        QFETCH(bool, autoOn);
        QFETCH(int, move);
        QFETCH(QDateTime, endAfterTick);
        ShownViewer v;
        v.addDefaultGraphs();
        QVERIFY(v.showAndWait());
        v.viewer->autoRefreshButton()->setChecked(autoOn);
        if (move < 0)
            v.viewer->goLeft();
        else
            v.viewer->goRight();
        // The read started by the move has to finish before the clock advances; otherwise two
        // refreshes would overlap and the result would not show which of them set the window.
        QVERIFY(v.waitRefreshed());
        WemClock::advance(2000);
        QVERIFY(v.waitRefreshed());
        QCOMPARE(v.viewer->windowEnd(), endAfterTick);
        // The archive must have been asked for the same window that the viewer reports.
        QCOMPARE(v.archive.reads().last().to, endAfterTick);
    }

    // The viewer is never shown here, so the final read count of zero covers the whole test.
    void zoomChangesTheWidthWithinItsBounds()
    {
        ShownViewer v;
        QCOMPARE(v.viewer->windowSeconds(), 1200);
        v.viewer->incInterval();
        // Despite its name, incInterval makes the window shorter, from 1200 to 900 seconds: it
        // increases the magnification. decInterval does the opposite.
        QCOMPARE(v.viewer->windowSeconds(), 900);
        // Far more steps than there are widths, so the width must stop at its lower bound and stay
        // there.
        for (int i = 0; i < 40; ++i)
            v.viewer->incInterval();
        QCOMPARE(v.viewer->windowSeconds(), TrendsViewer::minWindowSeconds);
        v.viewer->decInterval();
        // One step back up from the minimum gives 15 seconds, so the bound does not trap the
        // width.
        QCOMPARE(v.viewer->windowSeconds(), 15);
        for (int i = 0; i < 60; ++i)
            v.viewer->decInterval();
        QCOMPARE(v.viewer->windowSeconds(), TrendsViewer::maxWindowSeconds);
        // The width shows at the next refresh: nothing was read for it.
        QCOMPARE(v.archive.readCount(), 0);
    }

    // The axis runs from the floor of the lowest value to the ceiling of the highest: 20.4 and
    // 55.9 give 20 to 56, and -3.5 and -1.2 give -4 to -1. Without points it is 0 to 100.
    void valueAxisTakesFloorAndCeilingOfThePoints_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::newRow("none") << QVector<double>{} << 0.0 << 100.0;
        QTest::newRow("20.4 to 55.9") << QVector<double>{20.4, 55.9, 30} << 20.0 << 56.0;
        QTest::newRow("negatives") << QVector<double>{-3.5, -1.2} << -4.0 << -1.0;
        QTest::newRow("above 100") << QVector<double>{150, 160.5} << 150.0 << 161.0;
        // Floor and ceiling are both 5 here, which would leave an axis of no height, so it is
        // widened by one on each side. A constant 5.3 already gives 5 to 6 and needs no widening.
        QTest::newRow("constant 5") << QVector<double>{5, 5} << 4.0 << 6.0;
        QTest::newRow("constant 5.3") << QVector<double>{5.3} << 5.0 << 6.0;
    }

    void valueAxisTakesFloorAndCeilingOfThePoints()
    {
        QFETCH(QVector<double>, values);
        QFETCH(double, lower);
        QFETCH(double, upper);
        ShownViewer v;
        v.viewer->addGraph("T", "T", Qt::blue);
        QVector<TagHistoryPoint> points;
        // The points lie one second apart, starting 100 seconds before the end, so all of them
        // fall inside the window.
        for (int i = 0; i < values.size(); ++i)
            points.append({atSecond(viewerStart.addSecs(-100 + i)), values.at(i)});
        v.archive.setPoints("T", points);
        QVERIFY(v.showAndWait());
        QCOMPARE(v.viewer->plot()->yAxis->range().lower, lower);
        QCOMPARE(v.viewer->plot()->yAxis->range().upper, upper);
    }

    // The lists run past the upper end of the range. From 0 to 100 in steps of 10 there are 11
    // ticks in range but 15 in the list, up to 140; each row has four such extra ticks.
    void ticksFollowThePlotHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("count");
        QTest::newRow("500 px, 0..100") << 500 << 0.0 << 100.0 << 0.0 << 10.0 << 15;
        QTest::newRow("300 px, 0..55") << 300 << 0.0 << 55.0 << 0.0 << 5.0 << 16;
        // Ticks start at the lower end of the range and go by fives: 20 to 55 are the eight in
        // range, and four more follow.
        QTest::newRow("200 px, 20..56") << 200 << 20.0 << 56.0 << 20.0 << 5.0 << 12;
        QTest::newRow("30 px counts as one") << 30 << 0.0 << 3.0 << 0.0 << 2.0 << 6;
        // The step does not fall below 1 here, although the plot is tall and the range only three
        // wide.
        QTest::newRow("negative") << 400 << -4.0 << -1.0 << -4.0 << 1.0 << 8;
    }

    void ticksFollowThePlotHeight()
    {
        QFETCH(int, height);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, first);
        QFETCH(double, step);
        QFETCH(int, count);
        // tickPoints needs only a height and a range, so it is tested without a plot.
        const QVector<double> ticks = TrendValueTicker::tickPoints(height, QCPRange(lower, upper));
        QCOMPARE(ticks.size(), count);
        QCOMPARE(ticks.first(), first);
        // Compares the first gap only; the count and the first tick cover the rest of the row.
        QCOMPARE(ticks.at(1) - ticks.at(0), step);
        // A range without width gives a single tick. It doesn't depend on the row and is simply
        // repeated with each.
        QCOMPARE(TrendValueTicker::tickPoints(300, QCPRange(5, 5)), QVector<double>{5});
    }

    // Each tag reads 1000. A has a divisor of its own, 10, and shows 100. B has none and takes the
    // viewer's 100, showing 10. C shows 10 as well, so a divisor of 1 counts as having none.
    void divisorsDivideTheirTags()
    {
        ShownViewer v;
        v.viewer->addGraphWithDivisor("A", "A", Qt::blue, 10);
        v.viewer->addGraph("B", "B", Qt::red);
        v.viewer->addGraphWithDivisor("C", "C", Qt::green, 1);
        for (const char *tag : {"A", "B", "C"})
            v.archive.setPoints(tag, {{atSecond(viewerStart.addSecs(-10)), 1000}});
        v.viewer->divisorEdit()->setText("100");
        // Typing alone changes nothing; the text is taken over by this call.
        v.viewer->updateDivisorValue();
        QVERIFY(v.showAndWait());
        QCOMPARE(v.viewer->plot()->graph(0)->data()->at(0)->value, 100.0);
        QCOMPARE(v.viewer->plot()->graph(1)->data()->at(0)->value, 10.0);
        QCOMPARE(v.viewer->plot()->graph(2)->data()->at(0)->value, 10.0);
    }

    // Anything that does not convert to a positive int becomes 1, which also rules out division by
    // zero. 99999999999 is too large for a 32-bit int, so its conversion fails.
    void aDivisorThatIsNoPositiveNumberIsOne_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << 1 << "1";
        QTest::newRow("zero") << "0" << 1 << "1";
        QTest::newRow("twenty") << "20" << 20 << "20";
        QTest::newRow("too big") << "99999999999" << 1 << "1";
    }

    void aDivisorThatIsNoPositiveNumberIsOne()
    {
        QFETCH(QString, typed);
        QFETCH(int, divisor);
        QFETCH(QString, shown);
        ShownViewer v;
        v.viewer->divisorEdit()->setText(typed);
        v.viewer->updateDivisorValue();
        QCOMPARE(v.viewer->divisor(), divisor);
        // The field is rewritten with the number in use, so the operator does not see a text that
        // was refused.
        QCOMPARE(v.viewer->divisorEdit()->text(), shown);
        // The next viewer starts with it.
        TrendsViewer *next = TrendsViewer::createWindow(nullptr, QString(), false, 1);
        // The divisor outlives the viewer it was typed in. The last data row leaves it at 1 for
        // the tests that follow.
        QCOMPARE(next->divisor(), divisor);
        QCOMPARE(next->divisorEdit()->text(), QString::number(divisor));
        delete next;
    }

    void aNewerWindowSupersedesAReadUnderWay()
    {
        ShownViewer v;
        v.addDefaultGraphs();
        v.archive.setPoints("M1_Sost", {{atSecond(viewerStart.addSecs(-5)), 4}});
        QVERIFY(v.showAndWait());
        QCOMPARE(v.viewer->plot()->graph(0)->data()->size(), 1);
        // Forgets the two reads of the first showing, so the count below covers only the moves.
        v.archive.clearReads();
        v.archive.hold();
        v.viewer->goLeft();
        // The first move must have reached the archive before the next two are made. Only then is
        // there a read under way to be superseded.
        QVERIFY(wemtest::waitUntil([&] { return v.archive.heldReads() == 1; }));
        v.viewer->goLeft();
        v.viewer->goLeft();
        WemClock::advance(0);
        // The curves stay as they were while the points are on their way.
        QCOMPARE(v.viewer->plot()->graph(0)->data()->size(), 1);
        QCOMPARE(v.viewer->rangeLabel()->text(), QString("09:40:00 02.03.26 - 10:00:00 02.03.26"));
        v.archive.release();
        QVERIFY(v.waitRefreshed());
        // The first read (two tags) and the newest one; the middle one never ran.
        const QList<FakeTagHistory::Read> reads = v.archive.reads();
        // Two windows of two tags each. The read already under way still goes through both its
        // tags, while the window ending 2400 seconds back is skipped.
        QCOMPARE(reads.size(), 4);
        // Three moves of 1200 seconds each: every call counted, although only the last window was
        // read in full for display.
        QCOMPARE(reads.at(3).to, viewerStart.addSecs(-3600));
        // The single point lies five seconds before 10:00, outside the new window from 08:40 to
        // 09:00, so an empty curve is the right result.
        QCOMPARE(v.viewer->plot()->graph(0)->data()->size(), 0);
        QCOMPARE(v.viewer->rangeLabel()->text(), QString("08:40:00 02.03.26 - 09:00:00 02.03.26"));
    }

    void withoutAProviderRefreshesChangeNothing()
    {
        auto *archive = new FakeTagHistory;
        ShownViewer v;
        // Replaces the fixture's archive with one that the test can destroy while the viewer is in
        // use.
        v.viewer->setTagHistory(archive);
        v.addDefaultGraphs();
        QVERIFY(v.showAndWait());
        const QString label = v.viewer->rangeLabel()->text();
        delete archive;
        // A deleted archive starts no load. The label keeps the old range, so it still describes
        // the curves that are on the screen.
        v.viewer->goLeft();
        QVERIFY(!v.viewer->isLoading());
        QCOMPARE(v.viewer->rangeLabel()->text(), label);
        // A null archive must behave just like a deleted one.
        v.viewer->setTagHistory(nullptr);
        v.viewer->refreshToNow();
        QVERIFY(!v.viewer->isLoading());
    }

    void dialogsSetWidthEndAndPeriod()
    {
        ShownViewer v;
        v.addDefaultGraphs();
        QVERIFY(v.showAndWait());
        ModalScript modals;
        modals.answer([](QDialog *d) {
            auto *period = qobject_cast<PeriodDialog *>(d);
            if (!period)
                return 0;
            // Keeps the end and changes only the length, since the width is what this dialog is
            // used for here.
            period->setPeriod(period->endDateTime(), 3600);
            return int(QDialog::Accepted);
        });
        v.viewer->editInterval();
        QCOMPARE(v.viewer->windowSeconds(), 3600);
        // A refused width dialog still redraws; the width stays.
        modals.answer(QDialog::Rejected);
        v.viewer->editInterval();
        QCOMPARE(v.viewer->windowSeconds(), 3600);

        const QDateTime end(QDate(2026, 2, 1), QTime(12, 0));
        modals.answer([end](QDialog *d) {
            auto *time = qobject_cast<SetTimeDialog *>(d);
            if (!time)
                return 0;
            time->setDateTime(end);
            return int(QDialog::Accepted);
        });
        v.viewer->editEndTime();
        QVERIFY(v.waitRefreshed());
        QCOMPARE(v.archive.reads().last().to, end);
        // The window begins 3600 seconds before the new end, so the width chosen in the first
        // dialog carries over to the second.
        QCOMPARE(v.archive.reads().last().from, end.addSecs(-3600));

        modals.answer([](QDialog *d) {
            auto *input = qobject_cast<QInputDialog *>(d);
            if (!input)
                return 0;
            input->setIntValue(5);
            return int(QDialog::Accepted);
        });
        v.viewer->editRefreshTime();
        QCOMPARE(v.viewer->refreshPeriod(), 5);
        QCOMPARE(modals.seen().last().title, QString("Изменение интервала обновления"));
        v.viewer->autoRefreshButton()->setChecked(true);
        v.archive.clearReads();
        // Four seconds are less than the new period of five, so nothing may be read. The next
        // second completes the period and brings one read for each of the two graphs.
        WemClock::advance(4000);
        QCOMPARE(v.archive.readCount(), 0);
        WemClock::advance(1000);
        QVERIFY(v.waitRefreshed());
        QCOMPARE(v.archive.readCount(), 2);
    }

    void thePdfIsOnePageWithTheCurveAndBothHeaderLines()
    {
        ShownViewer v;
        // A colour that can be told apart from the axes, the grid and the text when the finished
        // page is searched for the curve.
        v.viewer->addGraph("T", "T", QColor(255, 0, 255));
        v.viewer->setPlotTitle("Сушилка");
        QVector<TagHistoryPoint> points;
        // 120 points, ten seconds apart, with values running from 0 to 6 over and over. The curve
        // therefore covers much of the plot and is easy to find.
        for (int i = 0; i < 1200; i += 10)
            points.append({atSecond(viewerStart.addSecs(-1200 + i)), double((i / 10) % 7)});
        v.archive.setPoints("T", points);
        QVERIFY(v.showAndWait());
        const QString pdf = wemtest::workDir() + "/trend.pdf";
        ModalScript modals;
        modals.answerFile(pdf);
        v.viewer->exportToPdf();
        QCOMPARE(modals.seen().value(0).title, QString("Save File"));
        QVERIFY(QFile::exists(pdf));

        // This test runs the programs pdfinfo, pdftotext and pdftoppm. If one isn't installed,
        // waitForFinished returns false and the test fails at that line.
        QProcess info;
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished(30000));
        // The word boundary keeps a count such as 10 or 12 from passing as 1.
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\b")));

        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(words.contains("График: Сушилка"), qPrintable(words));
        QVERIFY2(words.contains("Интервал времени: 02.03.2026 09:40:00 - 02.03.2026 10:00:00"), qPrintable(words));

        QProcess render;
        // Renders at 100 dots per inch. With -singlefile the picture is named trend.png, without a
        // page number.
        render.start("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf, wemtest::workDir() + "/trend"});
        QVERIFY(render.waitForFinished(30000));
        QImage page(wemtest::workDir() + "/trend.png");
        QVERIFY(!page.isNull());
        int magenta = 0;
        // Starts below the last row, so the first matching pixel replaces it. If none matches, the
        // check on the pixel count fails before this value is used.
        int top = page.height();
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // The limits are loose because smoothing mixes the edges of the line with the
                // white paper.
                if (c.red() > 200 && c.blue() > 200 && c.green() < 80) {
                    ++magenta;
                    top = qMin(top, y);
                }
            }
        QVERIFY2(magenta > 20, qPrintable(QString::number(magenta)));
        // Below the header lines, inside the plot.
        QVERIFY(top > page.height() / 20);
    }

    void anUnwritablePdfIsReported()
    {
        ShownViewer v;
        QVERIFY(v.showAndWait());
        // A folder stands where the file should be.
        const QString blocked = wemtest::workDir() + "/blocked.pdf";
        // A folder can't be opened as a file for writing, so the export fails even for a user with
        // full rights.
        QVERIFY(QDir().mkpath(blocked));
        ModalScript modals;
        modals.answerFile(blocked);
        modals.answer(QMessageBox::Ok);
        v.viewer->exportToPdf();
        // Two dialogs were seen: the one that asks for the file and the message that names it.
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY(modals.seen().at(1).text.contains(blocked));
        // A cancelled dialog does nothing.
        modals.answer(QDialog::Rejected);
        v.viewer->exportToPdf();
        // Only one more dialog: cancelling leads neither to a message nor to a second question.
        QCOMPARE(modals.seen().size(), 3);
    }

    void printingDrawsOnThePrinterTheDialogSetUp()
    {
        ShownViewer v;
        v.viewer->addGraph("T", "T", Qt::blue);
        QVERIFY(v.showAndWait());
        const QString out = wemtest::workDir() + "/printed.pdf";
        ModalScript modals;
        int resolution = 0;
        modals.answer([&](QDialog *d) {
            auto *print = qobject_cast<QPrintDialog *>(d);
            if (!print)
                return 0;
            // Read before anything is changed, so this is the resolution the viewer itself gave
            // the printer.
            resolution = print->printer()->resolution();
            // Sends the output to a PDF file, so the test needs no real printer.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(out);
            return int(QDialog::Accepted);
        });
        v.viewer->print();
        QCOMPARE(resolution, 600);
        QVERIFY(QFileInfo(out).size() > 0);
        modals.answer(QDialog::Rejected);
        // The file from the first print has to go, or its presence would look like a print after
        // the cancelled dialog.
        QFile::remove(out);
        v.viewer->print();
        QVERIFY(!QFile::exists(out));
    }

    void closingStopsTheTimerAndFreesTheWindow()
    {
        ShownViewer v;
        QVERIFY(v.showAndWait());
        v.viewer->close();
        // The window still exists here: closing only schedules its deletion, so the viewer may
        // still be asked about its timer.
        QVERIFY(!v.viewer->isTimerRunning());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(v.guard.isNull());
    }

    void clearTrendsEmptiesTheSet()
    {
        ShownViewer v;
        v.viewer->setPlotTitle("x");
        v.viewer->addGraphWithDivisor("A", "A", Qt::blue, 10);
        v.viewer->appendInfoText("<b>1</b>");
        v.viewer->appendInfoText("2");
        // The pieces are joined as given, without a separator; a caller who wants a line break has
        // to supply it.
        QCOMPARE(v.viewer->infoLabel()->text(), QString("<b>1</b>2"));
        QVERIFY(!v.viewer->infoLabel()->isHidden());
        v.viewer->clearTrends();
        QVERIFY(v.viewer->tagNames().isEmpty());
        // An unknown tag gives 0, which can't be a real divisor, so a caller must check for it
        // before dividing.
        QCOMPARE(v.viewer->tagDivisor("A"), 0);
        QCOMPARE(v.viewer->plot()->graphCount(), 0);
        QVERIFY(v.viewer->plotTitle().isEmpty());
    }
};

// As this test class too is declared in a source file, its moc output is included after it.
WEM_TEST_MAIN(TestTrendsViewer)
#include "tst_trendsviewer.moc"
