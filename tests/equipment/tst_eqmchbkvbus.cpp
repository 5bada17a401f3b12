#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "equipment/eqmchb.h"
#include "tests/support/kvbusplant.h"

namespace {

const QString sost = QStringLiteral("Line.MCHB_K1_Sost");
const QString control = QStringLiteral("Line.MCHB_K1_Control");
const QString blok = QStringLiteral("Line.MCHB_K1_Blok");

// A machine K1 in a plant on the KvBus simulator.
struct Line : KvBusPlant
{
    EqMCHB *m = plant.add(new EqMCHB);

    Line()
    {
        sim.addTag(sost, KvBusTag::ttINT, 0);
        sim.addTag(QStringLiteral("Line.MCHB_K1_Plata"), KvBusTag::ttINT, 0);
        sim.addTag(control, KvBusTag::ttINT, 0x20);
        sim.addTag(blok, KvBusTag::ttINT, 0);
        sim.addTag(QStringLiteral("Line.MCHB_K1_Channel1"), KvBusTag::ttINT, 0x0305);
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
