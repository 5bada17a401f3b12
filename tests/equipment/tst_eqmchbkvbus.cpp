#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "equipment/eqmchb.h"
#include "providers/comm/kvbusclient.h"
#include "providers/comm/kvbustag.h"
#include "providers/comm/kvbusthread.h"
#include "tests/support/equipmentplant.h"
#include "tools/kvbussim/kvbussimserver.h"

#include <atomic>
#include <memory>

namespace {

const QString sost = QStringLiteral("Line.MCHB_K1_Sost");
const QString control = QStringLiteral("Line.MCHB_K1_Control");
const QString blok = QStringLiteral("Line.MCHB_K1_Blok");

// A machine K1 in a plant whose provider is a KvBus client of the simulator, both on
// loopback. The controller and the client's cycles run on the test clock; between two
// controller ticks the client's thread gets the real time its cycle needs.
struct Line
{
    KvBusSimServer sim;
    std::unique_ptr<KvBusClient> client;
    EquipmentPlant plant;
    EqMCHB *m = plant.add(new EqMCHB);
    std::atomic_int cycles{0};

    Line()
    {
        sim.addTag(sost, KvBusTag::ttINT, 0);
        sim.addTag(QStringLiteral("Line.MCHB_K1_Plata"), KvBusTag::ttINT, 0);
        sim.addTag(control, KvBusTag::ttINT, 0x20);
        sim.addTag(blok, KvBusTag::ttINT, 0);
        sim.addTag(QStringLiteral("Line.MCHB_K1_Channel1"), KvBusTag::ttINT, 0x0305);
    }
    ~Line()
    {
        plant.controller.stop();
        plant.group.setDataProvider(WemLink());
        client.reset();
        sim.stop();
    }

    bool connect()
    {
        const int port = sim.start(0);
        if (port <= 0)
            return false;
        client.reset(new KvBusClient);
        client->setObjectName(QStringLiteral("kvbus"));
        client->setHostName(QStringLiteral("127.0.0.1"));
        client->setHostPort(port);
        QObject::connect(client->thread(), &ProviderThread::dataChanged, [this] { ++cycles; });
        client->connectToHost();
        plant.group.setDataProvider(WemLink(client.get()));
        return client->isReady();
    }

    // One controller tick, then real time for the client's cycle that the same clock step
    // woke. Answers whether that cycle ran.
    bool tick()
    {
        const int before = cycles;
        EquipmentPlant::tick();
        return QTest::qWaitFor([&] { return cycles > before; }, 10000);
    }
};

} // namespace

class TestEqMCHBKvBus : public QObject
{
    Q_OBJECT
private slots:
    void init() { WemClock::useTestClock(); }

    void stateSetInTheSimulatorReachesTheMachineWithinTwoTicks()
    {
        Line line;
        QVERIFY(line.connect());
        line.plant.run();
        QVERIFY(line.tick());
        QCOMPARE(line.m->runState(), 0);
        QCOMPARE(line.m->controlValue(), 0x20);
        QVERIFY(line.m->problems(0).isEmpty());

        line.sim.setValue(sost, 4); // alarm
        int ticks = 0;
        while (line.m->sostValue() != 4 && ticks < 2) {
            QVERIFY(line.tick());
            ++ticks;
        }
        QCOMPARE(line.m->sostValue(), 4);
        QCOMPARE(line.m->runState(), 2);
    }

    void commandFromTheMachineArrivesInTheSimulator()
    {
        Line line;
        QVERIFY(line.connect());
        line.plant.run();
        QVERIFY(line.tick());
        QCOMPARE(line.m->controlValue(), 0x20);

        line.m->setControlMode(EqMCHB::ManualOnMode);
        line.m->setControlBlocked(1);
        int ticks = 0;
        while (line.sim.writes().size() < 2 && ticks < 2) {
            QVERIFY(line.tick());
            ++ticks;
        }
        QCOMPARE(line.sim.valueOf(control), QVariant(0x23));
        QCOMPARE(line.sim.valueOf(blok), QVariant(1));
        QCOMPARE(line.sim.writes().size(), 2);

        // The machine reads the plant's answer back.
        for (int i = 0; i < 2 && line.m->controlMode() != EqMCHB::ManualOnMode; ++i)
            QVERIFY(line.tick());
        QCOMPARE(line.m->controlMode(), int(EqMCHB::ManualOnMode));
        QVERIFY(line.m->isBlocked());
    }
};

WEM_TEST_MAIN(TestEqMCHBKvBus)
#include "tst_eqmchbkvbus.moc"
