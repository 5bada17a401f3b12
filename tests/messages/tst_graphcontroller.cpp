// The graph controller and its trend-set window: the sets of the trend-set file or of a
// visual's selection, the curves a click on a set draws, and the dark colours.

#include "tests/support/classlogspy.h"
#include "tests/support/faketaghistory.h"
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "messages/graphwdg.h"
#include "messages/trendcolors.h"
#include "messages/trendsviewer.h"
#include "messages/visgraphcontroller.h"
#include "visual/visgroupctrl.h"

#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTreeWidget>

#include <qcustomplot.h>

namespace {

// The position in this list is the index that a selection uses: "0,2/10" means T0 and T2.
const QStringList fourNames{"T0", "T1", "T2", "T3"};

// A controller started in a project whose folder is a fresh temporary one.
struct StartedController
{
    // Declared first and so destroyed last: the folder is still there while the controller and the
    // process go.
    QTemporaryDir folder;
    ProcessController process;
    VisGraphController controller;
    FakeTagHistory archive;

    StartedController()
    {
        // The controller learns its project folder from the process, so setUp comes before start.
        // The tests then write their trend-set files into that same folder.
        process.setUp(folder.filePath("p.project.ini"), folder.filePath("wemadmin.ini"), nullptr);
        controller.setGetLink(WemLink(&archive));
        controller.start(&process);
    }
    // This body runs before the members are destroyed, so the window and its viewer are gone while
    // the archive they read still exists. Without it the archive, declared last, would go first.
    ~StartedController()
    {
        controller.workStop();
        if (controller.window())
            delete controller.window();
    }
    // Each call opens the file anew and adds one group, so several calls build up one file. The
    // sync puts the keys on disk before the controller reads them.
    void writeSet(const QString &file, const QString &group, const QMap<QString, QVariant> &keys)
    {
        QSettings ini(folder.filePath(file), QSettings::IniFormat);
        ini.beginGroup(group);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            ini.setValue(it.key(), it.value());
        ini.endGroup();
        ini.sync();
    }
};

} // namespace

class TestGraphController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WemClock::useTestClock();
        QVERIFY(QDir().mkpath("logs"));
        QFile ini("logger.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[ERR]\nVisGraphController=1\n");
        ini.close();
        // The settings file is written and closed before the logger starts, so none of it is still
        // in a buffer at that point.
        initClassLogger("./logs/");
    }
    // Runs after each test and each data row. No event loop runs between them, so a window that
    // asked for its deletion would otherwise live on into the next test.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A selection is either a list of indexes, each with its divisor after a '/', or a range in
    // brackets with the divisors after a ';'. A list entry without a divisor gets "/1", while a
    // range entry without one gets no suffix: "0,2/10" gives "T0/1" and "T2/10", but "[-3..1]"
    // gives plain "T0" and "T1".
    void selectionsBuildTheirSet_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("legends");
        QTest::newRow("list with a divisor") << "0,2/10" << true << "Line1.Var.T0/1;Line1.Var.T2/10" << "T0;T2;";
        QTest::newRow("range with divisors") << "[1..2];10,100" << true << "Line1.Var.T1/10;Line1.Var.T2/100"
                                             << "T1;T2;";
        // The end 9 is cut to the last index, 3. Divisors are handed out by position, so the
        // single 5 goes to T0 and the other three have none.
        QTest::newRow("range cut to the names") << "[0..9];5" << true
                                                << "Line1.Var.T0/5;Line1.Var.T1;Line1.Var.T2;Line1.Var.T3"
                                                << "T0;T1;T2;T3;";
        QTest::newRow("negative range start") << "[-3..1]" << true << "Line1.Var.T0;Line1.Var.T1" << "T0;T1;";
        // An index outside the names is dropped, not moved to the nearest one: 7 disappears and 1
        // stays.
        QTest::newRow("index beyond the names") << "7,1" << true << "Line1.Var.T1/1" << "T1;";
        QTest::newRow("negative index") << "-1,3/2" << true << "Line1.Var.T3/2" << "T3;";
        QTest::newRow("not a number counts as 0") << "x" << true << "Line1.Var.T0/1" << "T0;";
        // A range that runs backwards is valid but empty, so the call still succeeds. Only the
        // missing ']' further down makes it fail.
        QTest::newRow("backward range") << "[3..1]" << true << "" << "";
        QTest::newRow("no valid entry") << "9,10" << true << "" << "";
        QTest::newRow("[ without ]") << "[1..2;5" << false << "" << "";
    }

    void selectionsBuildTheirSet()
    {
        QFETCH(QString, selection);
        QFETCH(bool, built);
        QFETCH(QString, tags);
        QFETCH(QString, legends);
        // Both texts start with a wrong content, so each row shows that they are overwritten,
        // including the row where the call returns false.
        QString gotTags = "stale";
        QString gotLegends = "stale";
        QCOMPARE(VisGraphController::buildTrendSet(selection, "Line1.Var", fourNames, gotTags, gotLegends), built);
        QCOMPARE(gotTags, tags);
        QCOMPARE(gotLegends, legends);
    }

    // The name is given without its extension, and an empty one means "trends". An empty expected
    // path means that the name is refused because it has a separator or is "..", which could lead
    // out of the project folder.
    void theTrendSetFileLiesInTheProjectFolder_data()
    {
        QTest::addColumn<QString>("iniFileName");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("default") << "" << "/trends.ini";
        QTest::newRow("own name") << "boiler" << "/boiler.ini";
        QTest::newRow("parent folder") << "../boiler" << "";
        QTest::newRow("sub folder") << "sub/boiler" << "";
        QTest::newRow("backslash") << "sub\\boiler" << "";
        QTest::newRow("dots") << ".." << "";
    }

    void theTrendSetFileLiesInTheProjectFolder()
    {
        QFETCH(QString, iniFileName);
        QFETCH(QString, fileName);
        StartedController s;
        s.controller.setIniFileName(iniFileName);
        // The spy must exist before the path is asked for, because the refusal is logged during
        // that call. Exactly one entry is expected, and it has to contain the refused name.
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        const QString path = s.controller.trendsIniPath();
        if (fileName.isEmpty()) {
            QVERIFY(path.isEmpty());
            QCOMPARE(logged.count(), 1);
            QVERIFY(logged.at(0).at(0).toString().contains(iniFileName));
        } else {
            QCOMPARE(path, QDir(s.folder.path()).absolutePath() + fileName);
        }
    }

    void theWindowHoldsTheFileSets()
    {
        StartedController s;
        s.writeSet("trends.ini", "plot0", {{"name", "Сушилка"}, {"tags", "A;B/10"}, {"legend", "a;b"},
                                           {"color", "#00008b"}, {"refreshTime", 5}});
        s.writeSet("trends.ini", "plot1", {{"name", "Без цвета"}, {"tags", "C"}});
        // This group has neither legend nor colour and its refresh time is no number. The replaced
        // set had all three, so a mix of the two groups would show in the fields checked below.
        s.writeSet("trends.ini", "plot2", {{"name", "Сушилка"}, {"tags", "D"}, {"refreshTime", "x"}});
        QVERIFY(s.controller.doAction(nullptr, {}));
        GraphWdg *window = s.controller.window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        // The names come in sorted order and not in the order of the groups: "Сушилка" is plot0 in
        // the file but stands second here.
        QCOMPARE(window->setNames(), (QStringList{"Без цвета", "Сушилка"}));
        // A later group of the same name replaces the earlier one.
        QCOMPARE(window->setFields("Сушилка"), (QStringList{"D", "", "Qt::blue"}));
        QCOMPARE(window->setRefreshTime("Сушилка"), 1);
        QCOMPARE(window->setFields("Без цвета"), (QStringList{"C", "", "Qt::blue"}));
        QCOMPARE(window->tree()->topLevelItemCount(), 2);
        // The cast gives both sides of the comparison the same pointer type, which QCOMPARE needs.
        QCOMPARE(window->viewer()->tagHistory(), static_cast<IWemTagHistory *>(&s.archive));
        QVERIFY(window->minimumWidth() <= 1280 && window->minimumHeight() <= 1024);
        // Shown again (restored), the tree still lists each set once.
        window->hide();
        window->show();
        QCOMPARE(window->tree()->topLevelItemCount(), 2);
        // Closed, it frees itself and stops its viewer.
        QPointer<TrendsViewer> viewer = window->viewer();
        window->close();
        // Closing only queues the deletion. Sending the queued delete events carries it out here,
        // and the guarded pointers below turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!s.controller.window());
        QVERIFY(!viewer);
    }

    // A refresh time whose milliseconds the timer's int does not hold wrapped to another
    // period, down to a timer of 0 ms that read the archive without pause: it is told, and
    // held at the longest the timer holds. A time of 0 or below leaves the viewer's period,
    // and a text that is no number gives 1 s, as they always did.
    void aRefreshTimePastTheTimerIsToldAndHeldAtTheLongest_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("told");
        // The timer counts milliseconds in an int, at most 2147483647. 2147483 s are 2147483000 ms
        // and fit; one second more makes 2147484000 and does not.
        const int longest = TrendsViewer::maxRefreshSeconds;
        QCOMPARE(longest, 2147483);
        QTest::newRow("the longest") << QString::number(longest) << longest << false;
        QTest::newRow("one past the longest") << QString::number(longest + 1) << longest << true;
        QTest::newRow("the largest int") << "2147483647" << longest << true;
        // This is 2^32 + 1, which cut to 32 bits would be a harmless-looking 1 s. The next row is
        // 2^64 + 1 and does the same to a 64-bit number, so both must be recognised as too large.
        QTest::newRow("past int") << "4294967297" << longest << true;
        QTest::newRow("past 64 bits") << "18446744073709551617" << longest << true;
        // The window's viewer starts at 2 s.
        QTest::newRow("zero") << "0" << 2 << false;
        QTest::newRow("negative") << "-5" << 2 << false;
        QTest::newRow("no number") << "x" << 1 << false;
    }

    void aRefreshTimePastTheTimerIsToldAndHeldAtTheLongest()
    {
        QFETCH(QString, stored);
        QFETCH(int, period);
        QFETCH(bool, told);
        StartedController s;
        s.writeSet("trends.ini", "plot0", {{"name", "Сушилка"}, {"tags", "A"}, {"refreshTime", stored}});
        // The spy takes the logger over; the log is the test's own again after it.
        const auto logFolder = qScopeGuard([] { initClassLogger("./logs/"); });
        // Declared after the guard and so destroyed before it: the spy lets go of the logger
        // first, and then the guard sets the log folder up again.
        ClassLogSpy log;
        QVERIFY(s.controller.doAction(nullptr, {}));
        GraphWdg *window = s.controller.window();
        QVERIFY(window);
        QCOMPARE(window->tree()->topLevelItemCount(), 1);
        // The stored time reaches the viewer when the set is clicked, not when the window opens,
        // so the period is checked after this call.
        window->clickeItem(window->tree()->topLevelItem(0), 0);
        TrendsViewer *viewer = window->viewer();
        QCOMPARE(viewer->refreshPeriod(), period);
        QCOMPARE(log.count(QStringLiteral("refreshTime = %1 с").arg(stored)), told ? 1 : 0);
        if (told)
            QCOMPARE(log.count(QStringLiteral("trends.ini"), QStringLiteral("взято %1 с").arg(period)), 1);

        // The viewer reads the archive once a period, and not before.
        QVERIFY(wemtest::waitUntil([&] { return !viewer->isLoading(); }));
        // Switching the automatic refresh on may load the curves at once. The test waits for that
        // and clears the count, so that only reads made by the timer are counted below.
        viewer->autoRefreshButton()->setChecked(true);
        QVERIFY(wemtest::waitUntil([&] { return !viewer->isLoading(); }));
        s.archive.clearReads();
        const qint64 periodMs = qint64(period) * 1000;
        // A second first: a timer of 0 ms fires in it over and over.
        const qint64 first = qMin<qint64>(999, periodMs - 1);
        WemClock::advance(first);
        QCOMPARE(s.archive.readCount(), 0);
        WemClock::advance(periodMs - 1 - first);
        QCOMPARE(s.archive.readCount(), 0);
        WemClock::advance(1);
        QVERIFY(wemtest::waitUntil([&] { return s.archive.readCount() > 0; }));
    }

    void aSelectionIsShownOnceThenTheFileAgain()
    {
        StartedController s;
        s.writeSet("trends.ini", "plot0", {{"name", "Файл"}, {"tags", "A"}});
        // The selection replaces the file for one action only: usesFile is false until doAction
        // has used the selection up, and true again after it. The set takes the path "Line1.Var"
        // as its name.
        s.controller.setTrendSource("0,2/10", "Line1.Var", fourNames);
        QVERIFY(!s.controller.usesFile());
        QVERIFY(s.controller.doAction(nullptr, {}));
        QCOMPARE(s.controller.window()->setNames(), QStringList{"Line1.Var"});
        QCOMPARE(s.controller.window()->setFields("Line1.Var"),
                 (QStringList{"Line1.Var.T0/1;Line1.Var.T2/10", "T0;T2;", "Qt::blue"}));
        QVERIFY(s.controller.usesFile());
        QPointer<GraphWdg> first = s.controller.window();
        QVERIFY(s.controller.doAction(nullptr, {}));
        QCOMPARE(s.controller.window()->setNames(), QStringList{"Файл"});
        // The first window stays open.
        QVERIFY(first && first->isVisible());
        // The controller now points to its second window, and the destructor of StartedController
        // deletes just that one. The first has to be deleted here.
        delete first.data();

        // A selection that cannot be read still opens a window, but without sets. It is used up
        // all the same, although the usesFile check below comes out differently from the first
        // part.
        s.controller.setTrendSource("[1..2", "Line1.Var", fourNames);
        QVERIFY(s.controller.doAction(nullptr, {}));
        QVERIFY(s.controller.window()->setNames().isEmpty());
        QVERIFY(!s.controller.usesFile());
    }

    void aMissingFileOrLinkStillOpensAWindow()
    {
        // No trend-set file is written in this test and the link is emptied, so the window has
        // neither sets nor an archive. The action must still succeed.
        StartedController s;
        s.controller.setGetLink(WemLink());
        QVERIFY(s.controller.doAction(nullptr, {}));
        QVERIFY(s.controller.window()->setNames().isEmpty());
        QVERIFY(!s.controller.window()->viewer()->tagHistory());
    }

    void aClickDrawsTheSetInDarkColours()
    {
        // Declared before the window, so that it outlives the viewer that reads from it.
        FakeTagHistory archive;
        GraphWdg window;
        window.setTagHistory(&archive);
        // Three tags but only two legends: the third curve is drawn with an empty name. The
        // divisor is split off the tag, so "T2/10" becomes the tag "T2" with the divisor 10.
        window.addTrendSet("S", "T1;T2/10;T3", "#000000", "x;y", 5);
        window.addTrendSet("Blue", "A;B;C", "Qt::blue", "", 1);
        window.show();
        QCOMPARE(window.tree()->topLevelItemCount(), 2);
        QTreeWidgetItem *item = window.tree()->findItems("S", Qt::MatchExactly).value(0);
        QVERIFY(item);
        window.clickeItem(item, 0);
        TrendsViewer *viewer = window.viewer();
        QCOMPARE(viewer->tagNames(), (QStringList{"T1", "T2", "T3"}));
        QCOMPARE(viewer->tagDivisor("T2"), 10);
        QCOMPARE(viewer->plotTitle(), QString("S"));
        QCustomPlot *plot = viewer->plot();
        // The first curve has the colour of the set, and each further one takes the next dark
        // colour after it: black, blue, blueviolet. The set "Blue" starts one step later in the
        // same row.
        QCOMPARE(plot->graph(0)->pen().color(), QColor("black"));
        QCOMPARE(plot->graph(1)->pen().color(), QColor("blue"));
        QCOMPARE(plot->graph(2)->pen().color(), QColor("blueviolet"));
        QCOMPARE(plot->graph(0)->name(), QString("x"));
        QCOMPARE(plot->graph(2)->name(), QString());
        QCOMPARE(viewer->refreshPeriod(), 5);
        QVERIFY(viewer->closeButton()->isHidden());
        QVERIFY(!viewer->refreshPeriodButton()->isHidden());

        window.clickeItem(window.tree()->findItems("Blue", Qt::MatchExactly).value(0), 0);
        QCOMPARE(plot->graph(0)->pen().color(), QColor("blue"));
        QCOMPARE(plot->graph(1)->pen().color(), QColor("blueviolet"));
        QCOMPARE(viewer->refreshPeriod(), 1);

        // A name without a set changes nothing.
        QTreeWidgetItem stray(QStringList{"nothing"});
        window.clickeItem(&stray, 0);
        QCOMPARE(viewer->tagNames(), (QStringList{"A", "B", "C"}));
        // Lets the running load finish before the window is closed, so the timer check below is
        // made on a viewer at rest.
        QVERIFY(wemtest::waitUntil([&] { return !viewer->isLoading(); }));
        window.close();
        QVERIFY(!viewer->isTimerRunning());
    }

    // Anything that is not a positive number counts as 1, so a value can always be divided by the
    // result and stays as it is when no usable divisor was given.
    void tagDivisors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("divisor");
        QTest::newRow("none") << "T2" << 1;
        QTest::newRow("ten") << "T2/10" << 10;
        QTest::newRow("zero") << "T2/0" << 1;
        QTest::newRow("letters") << "T2/x" << 1;
        QTest::newRow("empty") << "T2/" << 1;
        QTest::newRow("negative") << "T2/-5" << 1;
    }

    void tagDivisors()
    {
        QFETCH(QString, text);
        QFETCH(int, divisor);
        QCOMPARE(GraphWdg::tagDivisor(text), divisor);
    }

    void darkColoursAndTheNextOne_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("next");
        QTest::newRow("black") << "black" << "blue";
        QTest::newRow("blue") << "blue" << "blueviolet";
        // A colour outside the dark list is followed by blue, not by black at the head of the
        // list.
        QTest::newRow("light is unknown") << "yellow" << "blue";
        // The last name is taken from the list itself, so the row stays right when colours are
        // added at the end.
        QTest::newRow("last wraps") << TrendColors::darkColorNames().last() << "black";
    }

    void darkColoursAndTheNextOne()
    {
        QFETCH(QString, colour);
        QFETCH(QString, next);
        QCOMPARE(TrendColors::nextDarkColor(QColor(colour)), QColor(next));
        const QStringList dark = TrendColors::darkColorNames();
        // The order of the names matters, since nextDarkColor steps through them; this pins the
        // start that the curve colours above depend on.
        QCOMPARE(dark.mid(0, 6), (QStringList{"black", "blue", "blueviolet", "brown", "crimson", "darkblue"}));
        for (const char *light : {"white", "yellow", "aqua", "transparent"})
            QVERIFY2(!dark.contains(light), light);
        for (const char *present : {"darkgreen", "navy"})
            QVERIFY(dark.contains(present));
        // The text "Qt::blue", used as the default colour of a set, must be understood as well as
        // "#00008b" and similar codes. An empty text gives blue too.
        QCOMPARE(TrendColors::colorFromText("Qt::blue"), QColor(Qt::blue));
        QCOMPARE(TrendColors::colorFromText(""), QColor(Qt::blue));
        QCOMPARE(TrendColors::colorFromText("#00008b"), QColor("darkblue"));
    }

    void placementAndCopy()
    {
        VisGroupCtrl group;
        VisGraphController controller;
        QVERIFY(controller.canBeChildOf(&group, 1));
        QVERIFY(!controller.canBeChildOf(&controller, 1));
        FakeTagHistory archive;
        controller.setGetLink(WemLink(&archive));
        controller.setIniFileName("boiler");
        VisGraphController copy;
        controller.copyContentTo(&copy);
        // The copy links to the same archive object. The cast is needed because the link hands out
        // a Component pointer.
        QCOMPARE(copy.getLink().object(), static_cast<Component *>(&archive));
        QCOMPARE(copy.iniFileName(), QString("boiler"));
        QVERIFY(controller.confirmAction({}));
        QVERIFY(controller.actionDone({}));
    }
};

WEM_TEST_MAIN(TestGraphController)
#include "tst_graphcontroller.moc"
