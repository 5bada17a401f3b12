#include "tests/support/wemtest.h"

#include "admin/processes/cserviceunit.h"
#include "admin/processes/servicesgroup.h"
#include "admin/processes/servicesmanager.h"
#include "admin/processes/winprocess.h"
#include "core/processcontroller.h"
#include "tests/support/fakeprocessclient.h"
#include "tests/support/fakeprocessserver.h"
#include "tests/support/shellprograms.h"
#include "tests/support/stallmeter.h"

#include <QElapsedTimer>

#include <algorithm>

using namespace shellprograms;

namespace {

const QString serviceErrorText = QStringLiteral("Ошибка служебных, см.логи ");

// A real controller with one client and one server, and a group under test whose units
// the test adds. The test drives the cycle tick by tick.
struct Rig
{
    ProcessController controller;
    FakeProcessClient client;
    FakeProcessServer server;
    ServicesGroup group;

    Rig(ServicesGroup::EnmSvcBlokPC role, ServicesGroup::EnmSvcRuleStart rule = ServicesGroup::enmSRSAtStart)
    {
        group.setObjectName("Services");
        group.setRoleForPC(role);
        group.setRuleForStart(rule);
        controller.addServer(&server);
        controller.addClient(&client);
    }

    CServiceUnit *addUnit(ServicesGroup &parent, const QString &name, const QString &path)
    {
        auto *unit = new CServiceUnit;
        unit->setObjectName(name);
        unit->setAppName(path);
        if (!parent.addChild(unit)) {
            delete unit;
            return nullptr;
        }
        return unit;
    }
    CServiceUnit *addUnit(const QString &name, const QString &path) { return addUnit(group, name, path); }

    void startWork() { group.start(&controller); }

    void tick(bool active = true)
    {
        client.active = active;
        controller.tick();
    }

    bool shown(const QString &title) const
    {
        for (const auto &message : client.messages)
            if (message.first == title)
                return true;
        return false;
    }

    // Ticks until the servers opened, giving the programs real time to end between the
    // ticks; false once `ticks` ticks have passed with no program holding the servers, or
    // after a minute. Only those ticks are counted: however long a loaded machine takes
    // to run the programs, their end is waited for in real time.
    bool tickUntilOpened(int ticks = 20)
    {
        QElapsedTimer real;
        real.start();
        for (int free = 0; free < ticks && !server.opened && real.elapsed() < 60000;) {
            QTest::qWait(20);
            tick();
            if (controller.blockingCount() == 0)
                ++free;
        }
        return server.opened;
    }
};

bool waitEnded(CServiceUnit *unit)
{
    return wemtest::waitUntil(
        [unit] {
            return unit->isStarted() && unit->program()->process()->state() == QProcess::NotRunning
                && !unit->isRunning();
        },
        10000);
}

QString path(const QString &name)
{
    return QDir::current().absoluteFilePath(name);
}

} // namespace

class TstServicesGroup : public QObject
{
    Q_OBJECT

private slots:
    void placement()
    {
        ServicesGroup group;
        ServicesGroup nested;
        CServiceUnit unit;
        Component other;
        QVERIFY(unit.canBeChildOf(&group, 0));
        QVERIFY(nested.canBeChildOf(&group, 0));
        QVERIFY(!unit.canBeChildOf(&other, 0));
        QVERIFY(!group.canBeChildOf(&other, 0));
        ServicesManager manager;
        QVERIFY(unit.canBeChildOf(&manager, 0));
        QVERIFY(!manager.canBeChildOf(&group, 0));
        QVERIFY(!manager.canBeChildOf(&other, 0));
    }

    // Both programs start at the first refresh of the service phase, in the order of
    // their paths, and the servers wait until both have ended.
    void unitsStartInPathOrderAndHoldTheServers()
    {
        Rig rig(ServicesGroup::enmBPCTillSomeEnd);
        const QString go = path("order.go");
        CServiceUnit *b = rig.addUnit("B", waitingScript("b.sh", go));
        CServiceUnit *a = rig.addUnit("A", waitingScript("a.sh", go));
        QStringList order;
        for (CServiceUnit *unit : {a, b})
            QObject::connect(unit->program()->process(), &QProcess::stateChanged, [&order, unit](QProcess::ProcessState s) {
                if (s == QProcess::Starting)
                    order << unit->objectName();
            });
        rig.startWork();
        QCOMPARE(rig.controller.blockingCount(), 2);
        rig.tick();
        QCOMPARE(rig.controller.state(), int(ProcessController::Connect));
        // One start per event-loop turn, in path order.
        QCOMPARE(order, QStringList{"A"});
        QTRY_COMPARE(order, (QStringList{"A", "B"}));
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(20);
            rig.tick();
        }
        QVERIFY(!rig.server.opened);
        QVERIFY(rig.shown(QStringLiteral("Выполнение служебных... ")));
        release(go);
        QVERIFY(waitEnded(a));
        QVERIFY(waitEnded(b));
        QVERIFY(rig.tickUntilOpened());
        QCOMPARE(rig.controller.blockingCount(), 0);
        QCOMPARE(order.size(), 2);
        QVERIFY(!rig.controller.serviceError());
    }

    // How a unit's end decides the login under each holding rule.
    void endDecidesTheConnection_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("connects");
        const int strict = ServicesGroup::enmBPCTillOKEnd;
        const int some = ServicesGroup::enmBPCTillSomeEnd;
        QTest::newRow("strict, exit 0") << strict << script("ok.sh", "exit 0") << true;
        QTest::newRow("strict, exit 1") << strict << script("one.sh", "exit 1") << true;
        QTest::newRow("strict, crash") << strict << crashingScript("crash.sh") << false;
        QTest::newRow("strict, missing") << strict << path("missing.sh") << false;
        QTest::newRow("strict, not executable") << strict << script("plain.sh", "exit 0", false) << false;
        QTest::newRow("strict, empty path") << strict << QString() << false;
        // Its input is closed: a script that reads it ends.
        QTest::newRow("strict, reads its input") << strict << script("reads.sh", "cat > /dev/null") << true;
        QTest::newRow("some end, crash") << some << crashingScript("crash2.sh") << true;
        QTest::newRow("some end, empty path") << some << QString() << true;
    }

    void endDecidesTheConnection()
    {
        QFETCH(int, role);
        QFETCH(QString, program);
        QFETCH(bool, connects);
        ProgramLog log;
        Rig rig{ServicesGroup::EnmSvcBlokPC(role)};
        rig.addUnit("Check", program);
        rig.startWork();
        rig.tick();
        QCOMPARE(rig.tickUntilOpened(), connects);
        QCOMPARE(rig.controller.serviceError(), !connects);
        QCOMPARE(rig.controller.blockingCount(), 0);
        QCOMPARE(rig.shown(serviceErrorText), !connects);
        if (!connects) {
            // "см.логи" finds the unit by its full name.
            QVERIFY2(log.has("Services/Check"), qPrintable(log.entries.join('\n')));
            QCOMPARE(rig.controller.state(), int(ProcessController::Connect));
        }
    }

    void notHoldingConnectsAtOnce()
    {
        Rig rig(ServicesGroup::enmBPCNo);
        const QString go = path("no.go");
        CServiceUnit *unit = rig.addUnit("Bg", waitingScript("bg.sh", go));
        rig.startWork();
        QCOMPARE(rig.controller.blockingCount(), 0);
        rig.tick();
        QVERIFY(unit->isStarted());
        rig.tick();
        QVERIFY(rig.server.opened);
        QVERIFY(unit->isRunning());
        release(go);
        QVERIFY(waitEnded(unit));
    }

    void otherStartRulesStartNothing_data()
    {
        QTest::addColumn<int>("rule");
        QTest::newRow("at stop") << int(ServicesGroup::enmSRSAtStop);
        QTest::newRow("at time") << int(ServicesGroup::enmSRSAtTime);
    }

    void otherStartRulesStartNothing()
    {
        QFETCH(int, rule);
        Rig rig(ServicesGroup::enmBPCTillOKEnd, ServicesGroup::EnmSvcRuleStart(rule));
        const QString count = path("rule.count");
        CServiceUnit *unit = rig.addUnit("Never", countingScript("never.sh", count));
        rig.startWork();
        QCOMPARE(rig.controller.blockingCount(), 0);
        rig.tick();
        rig.tick();
        QVERIFY(rig.server.opened);
        // Through a stop phase and a new login.
        rig.tick();
        rig.tick(false);
        rig.tick(false);
        rig.tick(false);
        QCOMPARE(rig.controller.blockingCount(), 0);
        rig.tick();
        rig.tick();
        QVERIFY(!unit->isStarted());
        QCOMPARE(lineCount(count), 0);
    }

    // A nested group, also as the last child, starts and counts its own units.
    void nestedGroupsCountTheirOwnUnits()
    {
        Rig rig(ServicesGroup::enmBPCTillSomeEnd);
        const QString go = path("nested.go");
        CServiceUnit *outer = rig.addUnit("Outer", waitingScript("outer.sh", go));
        auto *nested = new ServicesGroup;
        nested->setObjectName("Nested");
        nested->setRoleForPC(ServicesGroup::enmBPCTillOKEnd);
        QVERIFY(rig.group.addChild(nested));
        CServiceUnit *inner = rig.addUnit(*nested, "Inner", waitingScript("inner.sh", go));
        rig.startWork();
        QCOMPARE(rig.controller.blockingCount(), 2);
        rig.tick();
        QVERIFY(outer->isStarted());
        QVERIFY(inner->isStarted());
        release(go);
        QVERIFY(waitEnded(outer));
        QVERIFY(waitEnded(inner));
        QVERIFY(rig.tickUntilOpened());
    }

    // Two units of one path are one entry: one program, and the count raised and lowered
    // once, so the servers open once it has ended.
    void duplicatePathsAreOneEntry()
    {
        Rig rig(ServicesGroup::enmBPCTillOKEnd);
        const QString count = path("dup.count");
        const QString program = countingScript("dup.sh", count);
        rig.addUnit("First", program);
        CServiceUnit *second = rig.addUnit("Second", program);
        rig.startWork();
        QCOMPARE(rig.controller.blockingCount(), 1);
        rig.tick();
        QVERIFY(waitEnded(second));
        QVERIFY(rig.tickUntilOpened());
        QCOMPARE(lineCount(count), 1);
        QCOMPARE(rig.controller.blockingCount(), 0);
    }

    // An ended unit lowers the count once, not at every refresh: another unit that still
    // runs keeps the servers closed.
    void anEndedUnitLowersTheCountOnce()
    {
        Rig rig(ServicesGroup::enmBPCTillSomeEnd);
        const QString go = path("once.go");
        CServiceUnit *quick = rig.addUnit("Quick", script("quick.sh", "exit 0"));
        CServiceUnit *slow = rig.addUnit("Slow", waitingScript("slow.sh", go));
        rig.startWork();
        rig.tick();
        QVERIFY(waitEnded(quick));
        for (int i = 0; i < 5; ++i)
            rig.tick();
        QCOMPARE(rig.controller.blockingCount(), 1);
        QVERIFY(!rig.server.opened);
        release(go);
        QVERIFY(waitEnded(slow));
        QVERIFY(rig.tickUntilOpened());
    }

    // Starting the programs of a service phase never waits on them: twenty units, some
    // of which cannot start, all start while their programs run on, and the GUI thread
    // stays free meanwhile. A start forks the station, a few milliseconds each, tens on a
    // loaded machine, a second for all on the busiest; one that waited for its program to
    // end, blocked or turning the event loop, would stand until the rescue lets the
    // programs go.
    void aServicePhaseDoesNotStallTheGuiThread()
    {
        Rig rig(ServicesGroup::enmBPCTillSomeEnd);
        const QString go = path("stall.go");
        QList<CServiceUnit *> units;
        for (int i = 0; i < 20; ++i) {
            const QString unitPath = i % 4 == 3 ? path(QStringLiteral("missing-%1").arg(i))
                                                : waitingScript(QStringLiteral("stall-%1.sh").arg(i), go);
            units << rig.addUnit(QStringLiteral("U%1").arg(i), unitPath);
        }
        rig.startWork();
        QCOMPARE(rig.controller.blockingCount(), 20);
        const int rescueMs = 10000;
        bool allStarted = false;
        const qint64 stall = StallMeter::longestStallOf(
            [&] {
                rig.tick();
                allStarted = wemtest::waitUntil([&] {
                    return std::all_of(units.cbegin(), units.cend(), [](CServiceUnit *unit) { return unit->isStarted(); });
                });
            },
            [&] { release(go); }, rescueMs);
        QVERIFY(allStarted);
        QVERIFY2(!QFile::exists(go), "the units started only once their programs were let go");
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        release(go);
        QVERIFY(rig.tickUntilOpened(100));
    }

    // After the user leaves and logs in again, every unit runs again and holds again;
    // the service error of the last login is cleared by the stop phase.
    void aNewLoginRunsTheUnitsAgain()
    {
        Rig rig(ServicesGroup::enmBPCTillOKEnd);
        const QString count = path("again.count");
        CServiceUnit *unit = rig.addUnit("Again", countingScript("again.sh", count));
        rig.startWork();
        rig.tick();
        QVERIFY(rig.tickUntilOpened());
        rig.tick(); // connected
        QCOMPARE(rig.controller.state(), int(ProcessController::Working));
        rig.tick(false); // stop phase
        QCOMPARE(rig.controller.blockingCount(), 1);
        QVERIFY(!unit->isStarted());
        rig.tick(false);
        QCOMPARE(rig.controller.state(), int(ProcessController::Idle));
        rig.server.opened = false;
        rig.tick();
        QVERIFY(rig.tickUntilOpened());
        QCOMPARE(lineCount(count), 2);
    }

    // Leaving while a server is still coming up (down, so the controller waits in its
    // connection step) arms the units as leaving a connected project does: the next login
    // runs the strict check again and waits for it.
    void leavingWhileAServerConnectsArmsTheUnitsAgain()
    {
        Rig rig(ServicesGroup::enmBPCTillOKEnd);
        rig.server.fault = true;
        const QString count = path("connecting.count");
        CServiceUnit *unit = rig.addUnit("Check", countingScript("connecting.sh", count));
        rig.startWork();
        rig.tick();
        QVERIFY(rig.tickUntilOpened());
        rig.tick();
        QCOMPARE(rig.controller.state(), int(ProcessController::Connecting));
        QCOMPARE(rig.controller.blockingCount(), 0);
        rig.tick(false);
        QCOMPARE(rig.controller.state(), int(ProcessController::Disconnect));
        QCOMPARE(rig.controller.blockingCount(), 1);
        QVERIFY(!unit->isStarted());
        rig.tick(false);
        QCOMPARE(rig.controller.state(), int(ProcessController::Idle));
        rig.server.fault = false;
        rig.server.opened = false;
        rig.tick();
        QCOMPARE(rig.controller.state(), int(ProcessController::Connect));
        QVERIFY(unit->isStarted());
        QVERIFY(rig.tickUntilOpened());
        QCOMPARE(lineCount(count), 2);
        QCOMPARE(rig.controller.blockingCount(), 0);
    }

    // A strict failure keeps the servers closed; leaving and logging in again runs the
    // unit again, and a success then connects.
    void leavingAfterAServiceErrorArmsTheUnitsAgain()
    {
        Rig rig(ServicesGroup::enmBPCTillOKEnd);
        const QString flag = path("crash-once.flag");
        rig.addUnit("Flaky", script("flaky.sh", QStringLiteral("if [ -f '%1' ]; then exit 0; fi\ntouch '%1'\nkill -9 $$").arg(flag)));
        rig.startWork();
        rig.tick();
        QVERIFY(!rig.tickUntilOpened(10));
        QVERIFY(rig.controller.serviceError());
        rig.tick(false);
        QVERIFY(!rig.controller.serviceError());
        QCOMPARE(rig.controller.blockingCount(), 1);
        rig.tick(false);
        QCOMPARE(rig.controller.state(), int(ProcessController::Idle));
        rig.tick();
        QVERIFY(rig.tickUntilOpened());
        QCOMPARE(rig.server.openCount(), 1);
    }
};

WEM_TEST_MAIN(TstServicesGroup)
#include "tst_servicesgroup.moc"
