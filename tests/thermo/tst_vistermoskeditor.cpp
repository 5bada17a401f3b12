// The silo panel: which visuals it takes, who may open it, where it opens, what its
// table shows and how it refreshes, closing and hiding, and the history it opens.

#include "tests/support/faketermohistory.h"
#include "tests/support/thermosiloplant.h"
#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "core/wemclock.h"
#include "core/wemuser.h"
#include "equipment/qactivelabel.h"
#include "thermo/eqtermombbot.h"
#include "thermo/termoformat.h"
#include "thermo/termovalue.h"
#include "thermo/vistermohistorydialog.h"
#include "thermo/vistermosk.h"
#include "thermo/vistermoskeditor.h"
#include "visual/viseditorsgroup.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QTableWidget>

namespace {

// A project screen: a page (the panel's owner) with a square silo visual of the columns
// P1, P2 and a cell without a name, the editors group with the silo panel, and the
// silo of ThermoSiloPlant under the visual. The user "Иванов" (id 5) is logged in.
struct SiloScreen
{
    // The thermo plant and the fake history are members by value, so they are destroyed after the
    // destructor's body has deleted the project. The panel and the visual that link to them are
    // gone by then.
    ThermoSiloPlant thermo{{"P1", "P2"}};
    FakeTermoHistory history;
    // The tree is built from raw pointers, and the destructor deletes just the project. The other
    // objects hang below it through addChild, so a test must not delete them itself.
    VisualProject *project = new VisualProject;
    VisTabs *tabs = new VisTabs;
    VisTabPage *page = new VisTabPage;
    VisTermoSK *visual = new VisTermoSK;
    VisEditorsGroup *group = new VisEditorsGroup;
    VisTermoSKEditor *editor = new VisTermoSKEditor;

    // The tests that check the panel's place vary ownerWidth. With owned false, setVisOwner is
    // skipped and the panel has to open as a window of its own.
    explicit SiloScreen(int ownerWidth = 800, bool owned = true)
    {
        // The tree is joined from the top down, and && stops at the first parent that refuses its
        // child.
        const bool placed = project->addChild(tabs) && tabs->addChild(page) && page->addChild(visual)
            && project->addChild(group) && group->addChild(editor);
        // QVERIFY would merely return from the constructor and let the test run on with half a
        // screen, so a broken set-up ends the program instead.
        if (!placed)
            qFatal("SiloScreen: the tree does not fit together");
        visual->setType(VisTermoSKWdg::Square);
        // Three cells in one row: with cells 50 pixels wide, their centres are at x = 25, 75 and
        // 125, which is what click() relies on.
        visual->setLineCount(3);
        visual->setRowCount(1);
        // Two names for three cells, so column 2 stays without a suspension and serves as the
        // empty pick.
        visual->setBunkName({"P1;P2;"});
        visual->setEqTermoSK(WemLink(thermo.silo));
        // The panel shows and refreshes only over a page that is on the screen; the page
        // gets the owner's size after its tab set has laid it out.
        page->widget()->window()->show();
        page->widget()->resize(ownerWidth, 600);
        if (owned)
            editor->setVisOwner(WemLink(page));
        editor->setDb(WemLink(&history));
        project->user()->setClassic(QStringLiteral("Иванов"), 5, {});
        editor->bindVisual(visual);
        visual->start(&thermo.plant.controller);
        editor->start(&thermo.plant.controller);
        thermo.run(true);
        // The tests read temperatures directly after a click, so the screen is handed over only
        // when the cycle works and there are values to show.
        if (!thermo.waitWorking())
            qFatal("SiloScreen: the cycle does not work");
    }
    ~SiloScreen()
    {
        delete project;
        // Objects released with deleteLater() wait for the event loop, which does not run here.
        // Sending the deferred deletions now removes them while the plant and the history still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A click on column c of the visual.
    void click(int column)
    {
        // The click goes to the middle of a cell: column 1 gives the point (75, 25).
        QTest::mouseClick(visual->skWidget(), Qt::LeftButton, {}, QPoint(column * 50 + 25, 25));
    }
    QString text(int row, int column) const
    {
        QTableWidgetItem *item = editor->table()->item(row, column);
        // A missing item gives a text that no expected value matches, so the comparison fails with
        // a readable message instead of following a null pointer.
        return item ? item->text() : QStringLiteral("<none>");
    }
    // The dialogs are looked up among the application's top-level widgets, hidden ones included.
    // The result therefore also counts dialogs left from an earlier click, and a test deletes
    // those before it counts again.
    QList<VisTermoHistoryDialog *> historyDialogs() const
    {
        QList<VisTermoHistoryDialog *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<VisTermoHistoryDialog *>(w))
                found << dialog;
        return found;
    }
};

} // namespace

class TestVisTermoSKEditor : public QObject
{
    Q_OBJECT
private slots:
    // With the test clock, time passes for the panel's timer by WemClock::advance, so a refresh
    // can be checked to the millisecond.
    void init() { WemClock::useTestClock(); }
    void cleanup()
    {
        // A failed check returns from the test at once and may leave its dialog open, where the
        // next test would count it. topLevelWidgets() returns a list of its own, so deleting
        // inside the loop does not disturb the iteration.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<VisTermoHistoryDialog *>(w))
                delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WemClock::useRealClock();
    }

    void itTakesSiloVisualsOnly()
    {
        VisTermoSKEditor editor;
        VisTermoSK visual;
        VisTabPage page;
        QVERIFY(editor.bindVisual(&visual));
        QVERIFY(!editor.bindVisual(&page));
        // A null visual is refused by the return value, like one of the wrong kind.
        QVERIFY(!editor.bindVisual(nullptr));
    }

    void aClickOpensTheSensorsOfThePickedSuspension()
    {
        SiloScreen s;
        s.click(1);
        QFrame *window = s.editor->window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(s.editor->currentVisual(), s.visual);
        QCOMPARE(s.editor->nameLabel()->text(), QStringLiteral("P2"));
        // Plain text keeps a name with characters such as < or & from being read as markup.
        QCOMPARE(s.editor->nameLabel()->textFormat(), Qt::PlainText);
        QTableWidget *table = s.editor->table();
        QCOMPARE(table->rowCount(), 6);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Датчик"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Температура"));
        QVERIFY(!table->verticalHeader()->isVisible());
        // Sensor 6 at the top, sensor 1 at the bottom; sensor 4 (row 2) an open circuit.
        for (int q = 0; q < 6; ++q)
            QCOMPARE(s.text(q, 0), QString::number(6 - q));
        QCOMPARE(s.text(0, 1), QStringLiteral(" 21"));
        QCOMPARE(s.text(5, 1), QStringLiteral(" 21"));
        // Row q shows sensor 6 - q, so row 2 is sensor 4. The fault shows as a text code on red,
        // and the sensor's number beside it turns white.
        QCOMPARE(s.text(2, 1), QStringLiteral("ОБР"));
        QCOMPARE(table->item(2, 1)->background().color(), QColor(Qt::red));
        QCOMPARE(table->item(2, 0)->foreground().color(), QColor(Qt::white));
        // A good reading takes its background from the temperature scale, here for 21 degrees.
        QCOMPARE(table->item(0, 1)->background().color(), termoScaleColor(21.0f));
        // textAlignment() is compared as an int, and QCOMPARE wants the same type on both sides,
        // hence the cast.
        QCOMPARE(table->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
        QVERIFY(s.editor->isTimerRunning());
    }

    void theTableFollowsTheSiloEvery500Ms()
    {
        SiloScreen s;
        s.click(0);
        QCOMPARE(s.text(5, 1), QStringLiteral(" 20"));
        // The arguments are the suspension's index, the sensor's index and the raw value in tenths
        // of a degree. Sensor index 0 is sensor 1 in the bottom row, 5, and 255 means 25.5, shown
        // as 26 in whole degrees.
        s.thermo.setRaw(0, 0, 255);
        // The module reads at the controller's next refresh, the panel at its next tick.
        s.thermo.plant.tick();
        WemClock::advance(500);
        QCOMPARE(s.text(5, 1), QStringLiteral(" 26"));
        s.visual->setPrecision(0.5f);
        // A new precision does not redraw the table by itself. The last tick came at 500 ms, so
        // 499 ms later the old text still stands, and the one millisecond more brings the next
        // tick and "25.5".
        WemClock::advance(499);
        QCOMPARE(s.text(5, 1), QStringLiteral(" 26"));
        WemClock::advance(1);
        QCOMPARE(s.text(5, 1), QStringLiteral("25.5"));
    }

    void nobodyLoggedInOpensNothing()
    {
        SiloScreen s;
        // The user has a name but the id 0, and that counts as nobody logged in.
        s.project->user()->setClassic(QStringLiteral("Никто"), 0, {});
        s.click(0);
        // The window is made when the panel first opens, so a null pointer proves that the click
        // was turned down rather than that the panel was opened and hidden.
        QVERIFY(!s.editor->window());
        s.project->user()->clear();
        s.click(0);
        QVERIFY(!s.editor->window());
    }

    void anEmptyPickOpensWithTheCodeOfNoSuspension()
    {
        SiloScreen s;
        s.click(2);
        QVERIFY(s.editor->window()->isVisible());
        QCOMPARE(s.editor->nameLabel()->text(), QString());
        QString text;
        QColor textColour;
        QColor backColour;
        // The expected text and colours come from the formatter itself, so the test holds the
        // panel to the formatter's code for a missing suspension without repeating its wording.
        formatTemperature(TermoValue::NoSuspension, 1.0f, text, textColour, backColour);
        for (int q = 0; q < 6; ++q) {
            QCOMPARE(s.text(q, 1), text);
            QCOMPARE(s.editor->table()->item(q, 1)->background().color(), backColour);
        }
    }

    void thePanelOpensAtTheOwnersRightEdge_data()
    {
        QTest::addColumn<int>("ownerWidth");
        QTest::addColumn<int>("x");
        // The panel is 280 wide and sits at ownerWidth - 280: 320 gives 40 and 1000 gives 720.
        // Below 320 it moves to the left edge, so 319 gives 0 and not 39.
        QTest::newRow("320 pixels") << 320 << 40;
        QTest::newRow("319 pixels") << 319 << 0;
        QTest::newRow("wide") << 1000 << 720;
    }

    void thePanelOpensAtTheOwnersRightEdge()
    {
        QFETCH(int, ownerWidth);
        QFETCH(int, x);
        SiloScreen s(ownerWidth);
        s.click(0);
        QFrame *window = s.editor->window();
        QCOMPARE(window->parentWidget(), s.page->widget());
        // The geometry is relative to the parent, the page's widget. The height of 600 is the one
        // the constructor gave that widget.
        QCOMPARE(window->geometry(), QRect(x, 0, 280, 600));
    }

    void withoutAnOwnerThePanelIsAWindowOfItsOwn()
    {
        SiloScreen s(800, false);
        s.click(0);
        QFrame *window = s.editor->window();
        QVERIFY(window->isWindow());
        QVERIFY(window->isVisible());
        // Without an owner there is no size to take over, so the test checks bounds: at most 1280
        // by 1024, and no narrower than the contents need.
        QVERIFY(window->width() <= 1280 && window->height() <= 1024);
        QVERIFY(window->width() >= window->minimumSizeHint().width());
    }

    void closingStopsTheRefreshAndHidingFromOutsidePausesIt()
    {
        SiloScreen s;
        s.click(0);
        QFrame *window = s.editor->window();
        s.editor->closeEditor();
        QVERIFY(!window->isVisible());
        QVERIFY(!s.editor->isTimerRunning());
        s.click(1);
        // Closing hides the window and keeps it: the next click shows the same object again, and
        // pointers to it stay valid.
        QCOMPARE(s.editor->window(), window);
        QVERIFY(window->isVisible());
        QVERIFY(s.editor->isTimerRunning());
        QCOMPARE(s.text(2, 1), QStringLiteral("ОБР"));

        // Hidden from outside: the timer runs on, the table stands still.
        window->hide();
        // Suspension index 1 is P2 and sensor index 3 is sensor 4, the open circuit in row 2. The
        // raw 300 turns it into a good reading of 30 degrees.
        s.thermo.setRaw(1, 3, 300);
        s.thermo.plant.tick(2);
        QVERIFY(s.editor->isTimerRunning());
        QCOMPARE(s.text(2, 1), QStringLiteral("ОБР"));
        // The click fills the table at once. The clock is not advanced between it and the check,
        // so the new value cannot come from a later tick.
        s.click(1);
        QCOMPARE(s.text(2, 1), QStringLiteral(" 30"));
    }

    void aClickFromAnythingElseClosesThePanel()
    {
        SiloScreen s;
        s.click(0);
        VisTabPage other;
        // The foreign page was never bound, so its signal is connected by hand. It is declared
        // after the screen and destroyed before it, which ends the connection while the panel
        // still exists.
        QObject::connect(&other, &VisBase::activated, s.editor, &VisTermoSKEditor::showEditor);
        emit other.activated();
        QVERIFY(!s.editor->window()->isVisible());
        QVERIFY(!s.editor->isTimerRunning());
    }

    void aClickOnTheNameOpensItsHistoryWhileTheDatabaseIsConnected()
    {
        SiloScreen s;
        s.visual->setPrecision(0.5f);
        s.click(1);
        QCOMPARE(s.editor->history(), static_cast<IWemTermoHistory *>(&s.history));
        QTest::mouseClick(s.editor->nameLabel(), Qt::LeftButton);
        QList<VisTermoHistoryDialog *> dialogs = s.historyDialogs();
        // The size is checked first because a failed QCOMPARE leaves the test, so at(0) is not
        // reached on an empty list.
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.at(0)->pdvName(), QStringLiteral("P2"));
        QCOMPARE(dialogs.at(0)->windowTitle(), QStringLiteral("P2"));
        QCOMPARE(dialogs.at(0)->precision(), 0.5f);
        QVERIFY(dialogs.at(0)->isVisible());
        // The first dialog has to go, or the check for an empty list after the second click would
        // find it.
        delete dialogs.at(0);

        s.history.setConnected(false);
        QTest::mouseClick(s.editor->nameLabel(), Qt::LeftButton);
        QVERIFY(s.historyDialogs().isEmpty());
    }

    // The history reads the suspension's own sensors: six of a version-5 module, the
    // count set for a suspension of a BOT module.
    void theHistoryReadsTheSuspensionsSensors_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("sensors");
        QTest::newRow("version 5") << "P1" << 6;
        QTest::newRow("BOT, four sensors") << "B1" << 4;
    }
    void theHistoryReadsTheSuspensionsSensors()
    {
        QFETCH(QString, column);
        QFETCH(int, sensors);
        SiloScreen s;
        auto *bot = new EqTermoMbBOT;
        bot->setNames({QStringLiteral("B1")});
        bot->setSensCount00(4);
        QVERIFY(s.thermo.silo->addChild(bot));
        // B1 takes the second cell in place of P2, so a click on column 1 now picks the suspension
        // of the BOT module.
        s.visual->setBunkName({"P1;B1;"});
        s.click(column == QLatin1String("P1") ? 0 : 1);
        QCOMPARE(s.editor->nameLabel()->text(), column);
        QTest::mouseClick(s.editor->nameLabel(), Qt::LeftButton);
        const QList<VisTermoHistoryDialog *> dialogs = s.historyDialogs();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.at(0)->pdvSensorCount(), sensors);
    }

    void withoutAHistoryTheNameOpensNothing()
    {
        SiloScreen s;
        s.editor->workStop();
        QVERIFY(!s.editor->history());
        // The link now leads to an object that is no temperature history. Starting the panel with
        // it must leave history() null, just as stopping did.
        s.editor->setDb(WemLink(s.thermo.silo));
        s.editor->start(&s.thermo.plant.controller);
        QVERIFY(!s.editor->history());
        s.editor->bindVisual(s.visual);
        s.click(0);
        QTest::mouseClick(s.editor->nameLabel(), Qt::LeftButton);
        QVERIFY(s.historyDialogs().isEmpty());
    }

    void aCopyTakesOwnerAndDatabase()
    {
        VisTermoSKEditor editor;
        FakeTermoHistory history;
        VisTabPage page;
        editor.setDb(WemLink(&history));
        editor.setVisOwner(WemLink(&page));
        VisTermoSKEditor copy;
        editor.copyContentTo(&copy);
        QCOMPARE(copy.db().object(), &history);
        QCOMPARE(copy.visOwner().object(), &page);
    }
};

// QTEST_MAIN makes the application object that widgets need, then runs init and cleanup around
// each test and each of its data rows.
QTEST_MAIN(TestVisTermoSKEditor)
#include "tst_vistermoskeditor.moc"
