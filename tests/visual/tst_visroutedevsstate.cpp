// The route-device state on a scheme: "OK" or "total : running" from a live route state,
// the list window of the idle machines, and what it keeps without a route state.

#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/wemlink.h"
#include "equipment/eqmchb.h"
#include "equipment/eqroutedevsstate.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/screenfit.h"
#include "visual/vislabelwdg.h"
#include "visual/vislayoutpage.h"
#include "visual/visroutedevsstate.h"

#include <QApplication>
#include <QListView>
#include <QPointer>
#include <QStringListModel>

#include <memory>

namespace {

// A plant with the route state "Route" over the unit, machines whose "_Sost" the test
// sets, and the visual started on the plant's controller after the equipment.
struct RouteScreen : EquipmentPlant
{
    // The route state is created here but reaches the plant through addToFolder() in the
    // constructor, and the visual gets it as a link. The visual itself is a plain member, so it is
    // destroyed before the EquipmentPlant base and its controller.
    EqRouteDevsState *route = new EqRouteDevsState;
    VisRouteDevsState visual;

    // Makes one machine per list element, named from M1 upwards. With {1, 0} the machines are M1
    // and M2, and the tags "Line.MCHB_M1_Sost" and "Line.MCHB_M2_Sost" hold 1 and 0. Later calls
    // of provider.setValue() must use exactly these names.
    explicit RouteScreen(const QList<int> &sosts)
    {
        addToFolder(route, "Route");
        for (int i = 0; i < sosts.size(); ++i) {
            const QString name = QStringLiteral("M%1").arg(i + 1);
            auto *m = new EqMCHB;
            m->setObjectName(name);
            m->setTagName(name);
            // A machine that is refused would leave the unit with fewer machines than the test
            // counts on, so the run is aborted instead of giving a misleading total.
            if (!unit->addChild(m))
                qFatal("the machine does not fit");
            provider.addTag("Line.MCHB_" + name + "_Sost", IWemCurrentTag::TagInt, sosts.at(i));
        }
        // The link names the unit, not the machines; the totals expected below come from the
        // machines added under it.
        route->setUsedEqus({WemLink(unit)});
        visual.setText(QStringLiteral("Маршрут 1"));
        visual.setEqMessages(WemLink(route));
    }
    void runAll()
    {
        // The equipment group starts before the visual, and the controller begins its work last,
        // when both are in place.
        group.start(&controller);
        visual.start(&controller);
        controller.start();
    }
    // The body of a destructor runs before members and base are destroyed, so the visual stops
    // work while the route state and the controller still exist.
    ~RouteScreen() { visual.workStop(); }
};

// The list windows have no parent to search from, so they are picked out of the application's
// top-level widgets. A window that is closed but not yet deleted is left out by the visibility
// test.
QList<QListView *> openLists()
{
    QList<QListView *> views;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *view = qobject_cast<QListView *>(w); view && view->isVisible())
            views << view;
    }
    return views;
}

void closeAllLists()
{
    // openLists() returns a list of its own, so closing windows inside the loop does not disturb
    // the iteration.
    for (QListView *view : openLists())
        view->close();
    // Closing leaves the deletion of the window to a posted event. It is delivered here by hand,
    // as no event loop runs between the cases.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestVisRouteDevsState : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // createComponent() in the last case finds the visual by its class name, which needs this
        // registration.
        registerComponentClasses();
        WemClock::useTestClock();
    }
    // Qt Test calls this after a failed case as well, so a window left open cannot add to the
    // count of the next one.
    void cleanup() { closeAllLists(); }

    void showsOkOrTheCounts_data()
    {
        QTest::addColumn<QList<int>>("sosts");
        QTest::addColumn<QString>("text");
        // "_Sost" 1 is a running machine, 0 a stopped one, 4 an alarm.
        QTest::newRow("no machine") << QList<int>{} << "OK";
        QTest::newRow("all running") << QList<int>{1, 1, 1} << "OK";
        // The total comes first and the running machines second: three of the four have 1, which
        // gives "4 : 3".
        QTest::newRow("one of four stopped") << QList<int>{1, 0, 1, 1} << "4 : 3";
        // An alarm counts as not running, just like a stop, so 0 and 4 give two machines with none
        // running.
        QTest::newRow("none running") << QList<int>{0, 4} << "2 : 0";
    }
    void showsOkOrTheCounts()
    {
        QFETCH(QList<int>, sosts);
        QFETCH(QString, text);
        RouteScreen screen(sosts);
        screen.runAll();
        // The link is already resolved once the work has started, before the first tick brings a
        // text.
        QCOMPARE(screen.visual.routeState(), screen.route);
        screen.tick();
        QCOMPARE(screen.visual.text(), text);
    }

    void followsTheMachinesFromCycleToCycle()
    {
        RouteScreen screen({1, 1});
        screen.runAll();
        screen.tick();
        QCOMPARE(screen.visual.text(), QStringLiteral("OK"));
        // Only the tag changes; the visual has to pick it up within one tick, in both directions.
        screen.provider.setValue("Line.MCHB_M2_Sost", 0);
        screen.tick();
        QCOMPARE(screen.visual.text(), QStringLiteral("2 : 1"));
        screen.provider.setValue("Line.MCHB_M2_Sost", 1);
        screen.tick();
        QCOMPARE(screen.visual.text(), QStringLiteral("OK"));
    }

    void aClickListsTheIdleMachinesInOneMoreWindow()
    {
        RouteScreen screen({1, 0, 1, 1});
        screen.runAll();
        screen.tick();
        QTest::mouseClick(screen.visual.label(), Qt::LeftButton);
        QCOMPARE(openLists().size(), 1);
        // The guarded pointer turns null when the window is deleted, which is checked further
        // down.
        QPointer<QListView> first = openLists().first();
        QVERIFY(first && first->isVisible() && first->isWindow());
        QCOMPARE(first->model(), screen.visual.reportModel());
        // Of {1, 0, 1, 1} only the second machine is idle, so the report has a single row.
        QCOMPARE(screen.visual.reportModel()->stringList(), QStringList{"M2 ; stopped"});
        QVERIFY(screenfit::defaultSize(first).width() <= 1280 && screenfit::defaultSize(first).height() <= 1024);

        // A second click opens a second window on the same rows, now those of this click.
        screen.provider.setValue("Line.MCHB_M3_Sost", 4);
        screen.tick();
        QTest::mouseClick(screen.visual.label(), Qt::LeftButton);
        QCOMPARE(openLists().size(), 2);
        // The first window shows the new row too, because it uses the visual's own model and not a
        // copy of the rows.
        QCOMPARE(first->model()->rowCount(), 2);
        QCOMPARE(screen.visual.reportModel()->stringList(), QStringList({"M2 ; stopped", "M3 ; alarm"}));

        // Closing a window deletes it; the rows stay with the visual.
        first->close();
        // The guarded pointer stays set until the posted deletion is delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QCOMPARE(openLists().size(), 1);
        QCOMPARE(screen.visual.reportModel()->rowCount(), 2);
    }

    void withoutARouteStateTheDesignedTextStaysAndAClickOpensNothing()
    {
        // One stopped machine would read "1 : 0" if the route state were used, so an unchanged
        // text shows that it is not.
        RouteScreen screen({0});
        // A link to an object of another class counts as none.
        screen.visual.setEqMessages(WemLink(screen.unit));
        screen.runAll();
        screen.tick(2);
        QVERIFY(!screen.visual.routeState());
        QCOMPARE(screen.visual.text(), QStringLiteral("Маршрут 1"));
        QTest::mouseClick(screen.visual.label(), Qt::LeftButton);
        QVERIFY(openLists().isEmpty());
    }

    void keepsItsPropertiesAndCopiesThem()
    {
        std::unique_ptr<Component> made(createComponent("VisRouteDevsState"));
        auto *visual = qobject_cast<VisRouteDevsState *>(made.get());
        QVERIFY(visual);
        EqRouteDevsState route;
        visual->setText(QStringLiteral("Маршрут \"А\""));
        visual->setPos(QPoint(12, 34));
        visual->setSize(QSize(90, 24));
        QFont font(QStringLiteral("DejaVu Sans"), 11);
        visual->setFont(font);
        visual->setTextColor(Qt::yellow);
        visual->setBackgroundColor(Qt::darkBlue);
        visual->setEqMessages(WemLink(&route));
        // Texts are plain: a name with markup shows as it is.
        QCOMPARE(visual->label()->textFormat(), Qt::PlainText);

        VisRouteDevsState copy;
        visual->copyContentTo(&copy);
        QCOMPARE(copy.text(), visual->text());
        QCOMPARE(copy.pos(), QPoint(12, 34));
        QCOMPARE(copy.size(), QSize(90, 24));
        QCOMPARE(copy.font().family(), font.family());
        QCOMPARE(copy.font().pointSize(), 11);
        QCOMPARE(copy.textColor(), QColor(Qt::yellow));
        QCOMPARE(copy.backgroundColor(), QColor(Qt::darkBlue));
        // The copy links to the same route state; the object behind the link is not duplicated.
        QCOMPARE(copy.eqMessages().object(), &route);
        // The palette is written into every colour group.
        QCOMPARE(copy.label()->palette().brush(QPalette::Inactive, QPalette::Window).color(), QColor(Qt::darkBlue));

        VisLayoutPage page;
        Component other;
        QVERIFY(visual->canBeChildOf(&page, 1));
        QVERIFY(!visual->canBeChildOf(&other, 1));
    }
};

// With Qt Widgets linked this macro creates a QApplication, which the labels and list windows
// cannot do without.
QTEST_MAIN(TestVisRouteDevsState)
#include "tst_visroutedevsstate.moc"
