/*
 * Checks a route state that watches the machines of linked units, counts those that run and names
 * the idle ones with a reason. A test gives the machines their state tags and links the units,
 * run() collects the machines, and tick() refreshes their states and the count. The links must
 * therefore be set before run(). The machine count stands after the start, the running count after
 * a refresh. The report lists the machines found idle at the last refresh, but takes each reason
 * from the machine's state at the moment of asking.
 */
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/wemlink.h"
#include "equipment/eqmchb.h"
#include "equipment/eqroutedevsstate.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/testequipment.h"

#include <QPointer>
#include <memory>

namespace {

// A plant with the unit "U" of the fixture and a second unit "U2", machines whose
// "_Sost" the test sets, and the route state "Route" in the folder.
struct RoutePlant : EquipmentPlant
{
    // Made here and placed in the folder by the constructor, like the route state below. One test
    // deletes this unit and sets the pointer to null.
    EquipmentUnit *unit2 = new EquipmentUnit;
    EqRouteDevsState *route = new EqRouteDevsState;

    RoutePlant()
    {
        unit2->setObjectName("U2");
        unit2->setTitle("Нория 2");
        if (!group.addChild(unit2))
            qFatal("the second unit does not fit");
        addToFolder(route, "Route");
    }
    // A machine in the given unit with its state tag holding the value.
    EqMCHB *machine(EquipmentUnit *in, const QString &name, int sost)
    {
        // The name serves as object name and tag name, and the tag is built from it: "M1" gives
        // "Line.MCHB_M1_Sost". Add machines before run(), since that is when the route state
        // collects them.
        auto *m = new EqMCHB;
        m->setObjectName(name);
        m->setTagName(name);
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // pointer; a misplaced machine ends the program instead.
        if (!in->addChild(m))
            qFatal("the machine does not fit");
        provider.addTag("Line.MCHB_" + name + "_Sost", IWemCurrentTag::TagInt, sost);
        return m;
    }
    void setSost(const QString &name, int sost) { provider.setValue("Line.MCHB_" + name + "_Sost", sost); }
};

} // namespace

class TestEqRouteDevsState : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }

    void countsRunningMachinesAndReportsTheIdleOnes()
    {
        RoutePlant plant;
        plant.machine(plant.unit, "M1", 1);
        plant.machine(plant.unit, "M2", 0);
        plant.machine(plant.unit2, "M3", 4);
        plant.route->setUsedEqus({WemLink(plant.unit), WemLink(plant.unit2)});
        plant.run();
        QCOMPARE(plant.route->machineCount(), 3);
        QCOMPARE(plant.route->runningCount(), 0); // nothing refreshed yet
        plant.tick();
        QCOMPARE(plant.route->machineCount(), 3);
        // One tick is enough: the machines take over their tag values and the route state counts
        // the result. Only M1 runs.
        QCOMPARE(plant.route->runningCount(), 1);
        // Lines follow the order of the links, and a running machine has none.
        QCOMPARE(plant.route->stateReport(), QStringList({"M2 ; stopped", "M3 ; alarm"}));

        // Everything runs: no lines.
        plant.setSost("M2", 1);
        plant.setSost("M3", 1);
        plant.tick();
        QCOMPARE(plant.route->runningCount(), 3);
        QVERIFY(plant.route->stateReport().isEmpty());
    }

    void theReasonFollowsTheRunState_data()
    {
        QTest::addColumn<int>("sost");
        QTest::addColumn<QString>("line");
        // "_Sost" of the machine and the run state it maps to.
        QTest::newRow("stopped (0)") << 0 << "M1 ; stopped";
        QTest::newRow("alarm (2 from sost 4)") << 4 << "M1 ; alarm";
        QTest::newRow("alarm (2 from sost 6)") << 6 << "M1 ; alarm";
        // Run states 3 and 4 have no reason text of their own. Such a machine still counts as idle
        // and gets a line.
        QTest::newRow("transitional (3)") << 2 << "M1 ; reason unknown";
        QTest::newRow("fault (4)") << 8 << "M1 ; reason unknown";
        QTest::newRow("fault (4) from a large code") << 99 << "M1 ; reason unknown";
    }
    void theReasonFollowsTheRunState()
    {
        QFETCH(int, sost);
        QFETCH(QString, line);
        RoutePlant plant;
        plant.machine(plant.unit, "M1", sost);
        plant.route->setUsedEqus({WemLink(plant.unit)});
        plant.run();
        plant.tick();
        QCOMPARE(plant.route->runningCount(), 0);
        QCOMPARE(plant.route->stateReport(), QStringList{line});
    }

    void theReportReadsTheStateOfNowForTheIdleOnesOfTheLastRefresh()
    {
        RoutePlant plant;
        EqMCHB *m1 = plant.machine(plant.unit, "M1", 0);
        plant.route->setUsedEqus({WemLink(plant.unit)});
        plant.run();
        plant.tick();
        // The machine starts and reads its tag before the route state refreshes again:
        // it is still listed, with a reason its state no longer explains.
        plant.setSost("M1", 1);
        // Refreshes the machine alone. The route state keeps its list from the tick, so M1 is in
        // it although its run state is now 1.
        m1->refreshState();
        QCOMPARE(m1->runState(), 1);
        QCOMPARE(plant.route->stateReport(), QStringList{"M1 ; reason unknown"});
    }

    void onlyMachinesOfLinkedUnitsCount()
    {
        RoutePlant plant;
        plant.machine(plant.unit, "M1", 1);
        plant.machine(plant.unit2, "M2", 0);
        // A test machine is a machine, but not the kind the route tracks.
        plant.add(new TestMachine, "T1");
        // A link to a device (no unit) and one to the folder are ignored; a unit linked
        // twice counts twice.
        EqMCHB *m3 = plant.machine(plant.unit, "M3", 1);
        // The unit holds M1 and M3, and its two links bring them in twice, which makes 4. The link
        // to M3 itself adds nothing, T1 is not counted, and M2 stands in a unit that is not
        // linked.
        plant.route->setUsedEqus({WemLink(m3), WemLink(&plant.group), WemLink(plant.unit), WemLink(plant.unit)});
        plant.run();
        plant.tick();
        QCOMPARE(plant.route->machineCount(), 4);
        QCOMPARE(plant.route->runningCount(), 4);
    }

    void aDeletedUnitIsSkipped()
    {
        RoutePlant plant;
        plant.machine(plant.unit, "M1", 1);
        plant.machine(plant.unit2, "M2", 1);
        plant.route->setUsedEqus({WemLink(plant.unit), WemLink(plant.unit2)});
        // The unit goes after it was linked and before the start, so collecting meets a link
        // without an object. M2 goes with its unit and one machine remains.
        delete plant.unit2;
        plant.unit2 = nullptr;
        plant.run();
        plant.tick();
        QCOMPARE(plant.route->machineCount(), 1);
        QCOMPARE(plant.route->runningCount(), 1);
    }

    void withoutAControllerTheCountsStayZero()
    {
        RoutePlant plant;
        plant.machine(plant.unit, "M1", 1);
        plant.route->setUsedEqus({WemLink(plant.unit)});
        // Starting without a controller still collects the machines, but the refreshes then count
        // nothing: M1 holds 1 and is not counted as running, nor is it reported.
        plant.group.start(nullptr);
        plant.tick(2);
        QCOMPARE(plant.route->machineCount(), 1);
        QCOMPARE(plant.route->runningCount(), 0);
        QVERIFY(plant.route->stateReport().isEmpty());
    }

    void procsMDTAChangesNothing_data()
    {
        QTest::addColumn<bool>("procsMDTA");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void procsMDTAChangesNothing()
    {
        QFETCH(bool, procsMDTA);
        RoutePlant plant;
        plant.machine(plant.unit, "M1", 1);
        plant.machine(plant.unit, "M2", 0);
        plant.route->setUsedEqus({WemLink(plant.unit)});
        // Set by name, which also proves that the property is declared: setProperty() returns
        // false for a name the class does not know.
        QVERIFY(plant.route->setProperty("procsMDTA", procsMDTA));
        plant.run();
        plant.tick();
        QCOMPARE(plant.route->machineCount(), 2);
        QCOMPARE(plant.route->runningCount(), 1);
        QCOMPARE(plant.route->stateReport(), QStringList{"M2 ; stopped"});
    }

    void aNewStartCollectsAfresh()
    {
        RoutePlant plant;
        plant.machine(plant.unit, "M1", 0);
        plant.route->setUsedEqus({WemLink(plant.unit)});
        plant.run();
        plant.tick();
        QCOMPARE(plant.route->stateReport(), QStringList{"M1 ; stopped"});

        // A full stop: the controller first, then the folder, which makes the route state let go
        // of its machines.
        plant.controller.stop();
        plant.group.workStop();
        QCOMPARE(plant.route->machineCount(), 0);
        // The last counts stay, the report has no machines to name any more.
        QCOMPARE(plant.route->runningCount(), 0);
        QVERIFY(plant.route->stateReport().isEmpty());

        // Added between the two starts. The next start must find M2 and must not count M1 a second
        // time, so the total is 2 and not 3.
        plant.machine(plant.unit, "M2", 1);
        plant.run();
        plant.tick();
        QCOMPARE(plant.route->machineCount(), 2);
        QCOMPARE(plant.route->runningCount(), 1);
        QCOMPARE(plant.route->stateReport(), QStringList{"M1 ; stopped"});
    }

    void copyTakesTheLinksOnly()
    {
        RoutePlant plant;
        plant.route->setUsedEqus({WemLink(plant.unit2)});
        // Set to a value other than the default, so that the false in the target shows it was not
        // copied.
        plant.route->setProcsMDTA(true);
        plant.route->setTitle("Маршрут 1");
        EqRouteDevsState target;
        target.setTitle("Маршрут 2");
        target.setTagName("R2");
        plant.route->copyContentTo(&target);
        QCOMPARE(target.usedEqus().size(), 1);
        // The copied link leads to the same unit, not to a copy of it.
        QCOMPARE(target.usedEqus().first().object(), plant.unit2);
        QCOMPARE(target.procsMDTA(), false);
        QCOMPARE(target.title(), QString("Маршрут 2"));
        QCOMPARE(target.tagName(), QString("R2"));
    }

    void placementTagsAndProblems()
    {
        RoutePlant plant;
        std::unique_ptr<Component> route(createComponent("EqRouteDevsState"));
        QVERIFY(route);
        QVERIFY(route->canBeChildOf(&plant.group, 0));
        QVERIFY(!route->canBeChildOf(plant.unit, 0));
        EqMCHB machine;
        QVERIFY(!route->canAddChild(&machine));
        // The folder has a tag path, but the route state has no tags and gives an empty base.
        QCOMPARE(plant.route->tagBase(), QString());
        // No provider is named on a route state in a folder without one; it has no tags
        // to miss either.
        EquipmentGroup bare;
        auto *lonely = new EqRouteDevsState;
        QVERIFY(bare.addChild(lonely));
        QVERIFY(lonely->problems(0).isEmpty());
        QVERIFY(plant.route->problems(0).isEmpty());
    }

    void theNameSearchIsThatOfADeviceWithoutTags()
    {
        RoutePlant plant;
        int result = 0;
        ComponentSearchFlags tags;
        // Searching tag names for the folder's path finds nothing, as the route state has no tag
        // that could carry it.
        tags.setFlag(4);
        plant.route->matchSearch("Line", tags, result);
        QCOMPARE(result, 0);
        ComponentSearchFlags names;
        names.setFlag(7);
        // The lower case pattern finds "Route", so case does not matter. The counter is the one
        // from the first search, still 0, and this match raises it to 1.
        plant.route->matchSearch("route", names, result);
        QCOMPARE(result, 1);
    }
};

WEM_TEST_MAIN(TestEqRouteDevsState)
#include "tst_eqroutedevsstate.moc"
