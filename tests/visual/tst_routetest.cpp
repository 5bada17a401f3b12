#include "tests/support/stdoutcapture.h"
#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "core/classlogger.h"
#include "core/classregistry.h"
#include "equipment/eqmchb.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/stdoutcapture.h"
#include "visual/visgroupctrl.h"
#include "visual/visgrouptest.h"
#include "visual/vissequencedtest.h"

#include <QSignalSpy>

namespace {

// Units U1 (machine M1), U2 (no machine) and U3 (machine M3) in the plant, and the test
// "Test" over them under the screens' test group.
struct RouteTestPlant : EquipmentPlant
{
    EquipmentUnit *u2 = new EquipmentUnit;
    EquipmentUnit *u3 = new EquipmentUnit;
    EqMCHB *m1 = new EqMCHB;
    EqMCHB *m3 = new EqMCHB;
    VisualProject screens;
    VisGroupTest *tests = new VisGroupTest;
    VisSequencedTest *test = new VisSequencedTest;

    RouteTestPlant()
    {
        unit->setObjectName("U1");
        u2->setObjectName("U2");
        u3->setObjectName("U3");
        if (!group.addChild(u2) || !group.addChild(u3))
            qFatal("the units do not fit");
        addMachine(unit, m1, "M1");
        addMachine(u3, m3, "M3");
        screens.setObjectName("Screens");
        tests->setObjectName("Tests");
        test->setObjectName("Test");
        if (!screens.addChild(tests) || !tests->addChild(test))
            qFatal("the route test does not fit");
        test->setUsedEqus({WemLink(unit), WemLink(u2), WemLink(u3)});
        screens.user()->setClassic("Иванов", 5, {3});
    }
    ~RouteTestPlant() { stop(); }
    void addMachine(EquipmentUnit *owner, EqMCHB *machine, const QString &name)
    {
        machine->setObjectName(name);
        machine->setProperty("tagName", name);
        if (!owner->addChild(machine))
            qFatal("the machine does not fit");
        for (const char *suffix : {"Sost", "Plata", "Control", "Blok"})
            provider.addTag(QStringLiteral("Line.MCHB_%1_%2").arg(name, suffix), IWemCurrentTag::TagInt, 0);
    }
    void runAll()
    {
        group.start(&controller);
        screens.start(&controller);
        controller.start();
        running = true;
        tick();
    }
    void stop()
    {
        if (!running)
            return;
        running = false;
        screens.workStop();
        group.workStop();
    }
    // The control words written, as "M3:8".
    QStringList commands() const
    {
        QStringList list;
        for (const FakeTagProvider::Write &w : provider.writes()) {
            const QString machine = w.name.section('_', 1, 1);
            list << machine + ":" + w.value.toString();
        }
        return list;
    }
    bool running = false;
};

} // namespace

class TestRouteTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }

    void placement()
    {
        VisualProject project;
        VisGroupTest group;
        VisGroupCtrl controllers;
        VisSequencedTest test;
        QVERIFY(group.canBeChildOf(&project, 0));
        QVERIFY(!group.canBeChildOf(&controllers, 0));
        QVERIFY(test.canBeChildOf(&group, 0));
        QVERIFY(!test.canBeChildOf(&controllers, 0));
        QVERIFY(group.canAddChild(&test));
        QVERIFY(!group.canAddChild(&controllers));
        QVERIFY(test.problems(0).isEmpty());
        QVERIFY(test.confirmAction({}) && test.actionDone({}));
    }

    void machinesAreTestedFromTheLastUnitToTheFirst()
    {
        RouteTestPlant plant;
        plant.runAll();
        StdoutCapture out;
        QVERIFY(plant.test->doAction(nullptr, {}));
        QCOMPARE(plant.test->step(), int(VisSequencedTest::NextUnit));
        // Cycle by cycle: pick M3 (and arm at once), arm, three alarms, reset; U2 costs
        // one cycle; then M1 the same way; then the end.
        const QList<int> steps{1, 2, 2, 2, 3, 4, 4, 1, 2, 2, 2, 3, 4, 0};
        QList<int> seen;
        for (int i = 0; i < steps.size(); ++i) {
            plant.tick();
            seen << plant.test->step();
        }
        QCOMPARE(seen, steps);
        plant.tick();
        QCOMPARE(plant.commands(), (QStringList{"M3:8", "M3:8", "M3:8", "M3:4", "M1:8", "M1:8", "M1:8", "M1:4"}));
        const QString trace = out.text();
        QCOMPARE(trace.count("route test finished"), 1);
        QVERIFY(trace.contains("Test"));
    }

    void anEmptyListEndsAtTheNextRefresh()
    {
        RouteTestPlant plant;
        plant.test->setUsedEqus({});
        plant.runAll();
        StdoutCapture out;
        QVERIFY(plant.test->startTests());
        plant.tick();
        QCOMPARE(plant.test->step(), 0);
        QVERIFY(out.text().contains("route test finished"));
        QVERIFY(plant.provider.writes().isEmpty());
    }

    void aTestStartsOnlyWhenRunningAndForALoggedInUser()
    {
        RouteTestPlant plant;
        QVERIFY(!plant.test->startTests());
        plant.screens.user()->clear();
        plant.runAll();
        QVERIFY(!plant.test->startTests());
        QCOMPARE(plant.test->step(), 0);
        plant.screens.user()->setClassic("Иванов", 5, {});
        QVERIFY(plant.test->startTests());
        plant.stop();
        QVERIFY(!plant.test->startTests());
        QCOMPARE(plant.test->step(), 0);
    }

    void aRestartInMidSequenceResetsTheInterruptedMachine()
    {
        RouteTestPlant plant;
        plant.runAll();
        QVERIFY(plant.test->startTests());
        plant.tick(4); // pick, arm, two alarms for M3
        QCOMPARE(plant.test->currentMachine(), plant.m3);
        QVERIFY(plant.test->startTests());
        plant.tick();
        // The queued reset of M3 went out with the restart; the last unit is taken again.
        QCOMPARE(plant.commands(), (QStringList{"M3:8", "M3:4"}));
        QCOMPARE(plant.test->currentMachine(), plant.m3);
        QCOMPARE(plant.test->queuedUnits(), 2 + 2);
    }

    void aStopInMidSequenceLogsTheMachineLeftInAlarm()
    {
        RouteTestPlant plant;
        initClassLogger(QString());
        classLogger()->addSender("VisSequencedTest", WarningMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        plant.runAll();
        QVERIFY(plant.test->startTests());
        plant.tick(3);
        plant.stop();
        QCOMPARE(plant.test->step(), 0);
        QCOMPARE(plant.test->queuedUnits(), 0);
        QStringList lines;
        for (const QList<QVariant> &entry : logged)
            lines << entry.at(0).toString();
        QVERIFY2(lines.join("\n").contains("M3"), qPrintable(lines.join("\n")));
    }
};

WEM_TEST_MAIN(TestRouteTest)
#include "tst_routetest.moc"
