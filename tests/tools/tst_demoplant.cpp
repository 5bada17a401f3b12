// The demo's plant on the simulator's tags: machines answer the station's control
// register as a plant controller would, bells fall back, sensors stay near their start,
// and trips come only to running machines.

#include "tests/support/wemtest.h"

#include "providers/comm/kvbustag.h"
#include "tools/demoplant/demoplant.h"
#include "tools/kvbussim/kvbussimserver.h"

namespace {

// Each line is a tag name, a type and a start value, and lines with # are comments. The tests
// count on these start values: MCHB_K1 is the one machine that runs, and the level starts two
// below its upper end.
const QString table = QStringLiteral(
    "# a line of two machines, a sensor and a bell\n"
    "Line.MCHB_N1_Sost int 0\n"
    "Line.MCHB_N1_Plata int 0\n"
    "Line.MCHB_N1_Control int 0\n"
    "Line.MCHB_N1_Blok int 0\n"
    "Line.MCHB_K1_Sost int 1\n"
    "Line.MCHB_K1_Plata int 1\n"
    "Line.MCHB_K1_Control int 0\n"
    "Line.MDTA_T1_Value int 600\n"
    "Line.MDTA_T1_Sost int 0\n"
    "Line.Zvonok int 0\n"
    "# a gate valve, a diverter valve of three directions, a drive and a trolley\n"
    "Line.ZDVA_Z1_Sost int 1\n"
    "Line.ZDVA_Z1_Control int 0\n"
    "Line.ZDVT_P1_Sost int 1\n"
    "Line.ZDVT_P1_Control int 0\n"
    "Line.D1.Reg.R2000 int 0\n"
    "Line.D1.Reg.R2001 int 0\n"
    "Line.D1.Reg.R2002 int 0\n"
    "Line.D1.Reg.R2100 int 0\n"
    "Line.D1.Reg.R2101 int 0\n"
    "Line.D1.Reg.R2103 int 0\n"
    "Line.D1.Reg.R2104 int 0\n"
    "Line.T1.ReqPos int 1\n"
    "Line.T1.ReqZdv int 1\n"
    "Line.T1.CurPos int 1\n"
    "Line.T1.LastPos int 1\n"
    "Line.T1.CurZdv int 1\n"
    "# silos: a flow meter, a weighing block and a level\n"
    "Silos.FLOW_F1_Value int 120\n"
    "Silos.WEIGH_W1_Weight int 0\n"
    "Silos.WEIGH_W1_State int 1\n"
    "Silos.WEIGH_W1_Batch int 20\n"
    "Silos.WEIGH_W1_CntLo int 65000\n"
    "Silos.WEIGH_W1_CntHi int 0\n"
    "Silos.LEVEL_S1 int 98\n"
    "# a thermometry module: one sensor short-circuited, the age of a measurement\n"
    "TT1.PDV0.T0 int 150\n"
    "TT1.PDV0.T1 int -620\n"
    "TT1.PDV0.TMax int 0\n"
    "TT1.PDV0.Time int 900\n");

struct Plant
{
    // The plant is built on a reference to the simulator, so the simulator is declared first.
    // Members are destroyed in reverse order, and the plant goes before it.
    KvBusSimServer sim;
    std::unique_ptr<DemoPlant> plant;

    explicit Plant(DemoPlant::Options options = quietOptions())
    {
        QString error;
        if (!sim.parseTable(table, &error))
            qFatal("%s", qPrintable(error));
        plant.reset(new DemoPlant(sim, options));
        // The scan comes after the table is parsed, because the devices are found from the tags
        // that exist by then.
        plant->scan();
    }
    static DemoPlant::Options quietOptions()
    {
        DemoPlant::Options options;
        // Zero turns the random trips off. Otherwise a trip could change a machine's state in the
        // middle of a test that checks something else.
        options.alarmEveryMs = 0;
        return options;
    }
    // toInt() gives 0 for anything that is not a number, so a mistyped tag name can look like a
    // tag at zero.
    int value(const char *name) const { return sim.valueOf(QString::fromLatin1(name)).toInt(); }
    // This writes the tag and nothing more. The plant answers it at the next step(), so a test
    // sets its tags first and then steps.
    void set(const char *name, int value) { sim.setValue(QString::fromLatin1(name), value); }
};

} // namespace

class TestDemoPlant : public QObject
{
    Q_OBJECT

private slots:
    void findsItsDevicesByTagName()
    {
        Plant p;
        QCOMPARE(p.plant->machines(), QStringList({"Line.MCHB_N1", "Line.MCHB_K1"}));
        QCOMPARE(p.plant->sensors(), QStringList({"Line.MDTA_T1", "Silos.FLOW_F1"}));
        QCOMPARE(p.plant->bells(), QStringList({"Line.Zvonok"}));
        QCOMPARE(p.plant->gateValves(), QStringList({"Line.ZDVA_Z1"}));
        QCOMPARE(p.plant->diverters(), QStringList({"Line.ZDVT_P1"}));
        // Drives and trolleys are listed with the trailing dot of their prefix, machines and
        // valves without a suffix.
        QCOMPARE(p.plant->drives(), QStringList({"Line.D1."}));
        QCOMPARE(p.plant->trolleys(), QStringList({"Line.T1."}));
        QCOMPARE(p.plant->weighers(), QStringList({"Silos.WEIGH_W1"}));
        QCOMPARE(p.plant->levels(), QStringList({"Silos.LEVEL_S1"}));
        // Only the numbered sensors count as thermometers: TMax and Time of the same module are
        // not in the list.
        QCOMPARE(p.plant->thermometers(), QStringList({"TT1.PDV0.T0", "TT1.PDV0.T1"}));
    }

    void gateValveMovesAfterItsDelay_data()
    {
        QTest::addColumn<int>("initialSost");
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("moving");
        QTest::addColumn<int>("finalSost");
        // The opening valve goes from 1 through 4 to 6. The bit 0x10 above the two mode bits makes
        // no difference to the command.
        QTest::newRow("manual open opens") << 1 << 0x13 << 4 << 6;
        // Here 0x2 closes the valve, through 0 to 1, and 0x1 leaves it. With the machines it is
        // the other way round: 0x1 stops them and 0x2 changes nothing.
        QTest::newRow("manual closed closes") << 6 << 0x2 << 0 << 1;
        QTest::newRow("manual open leaves an open valve") << 6 << 0x3 << 6 << 6;
        QTest::newRow("automatic leaves it") << 1 << 0x0 << 1 << 1;
        QTest::newRow("manual off leaves it") << 6 << 0x1 << 6 << 6;
    }
    void gateValveMovesAfterItsDelay()
    {
        QFETCH(int, initialSost);
        QFETCH(int, control);
        QFETCH(int, moving);
        QFETCH(int, finalSost);
        Plant p;
        p.set("Line.ZDVA_Z1_Sost", initialSost);
        p.set("Line.ZDVA_Z1_Control", control);
        // The first step takes the command and shows the transitional state. The move is still
        // going 2000 ms later and is over after 3000 ms, so the delay lies between the two.
        p.plant->step(200);
        QCOMPARE(p.value("Line.ZDVA_Z1_Sost"), moving);
        p.plant->step(2000);
        QCOMPARE(p.value("Line.ZDVA_Z1_Sost"), moving); // not before its delay
        p.plant->step(1000);
        QCOMPARE(p.value("Line.ZDVA_Z1_Sost"), finalSost);
        // A long further step with the same command shows that the valve rests and does not start
        // another move.
        p.plant->step(5000);
        QCOMPARE(p.value("Line.ZDVA_Z1_Sost"), finalSost);
    }

    void diverterMovesToTheCommandedDirection()
    {
        Plant p;
        p.set("Line.ZDVT_P1_Control", 3);
        p.plant->step(200);
        // While it moves, the state is the wanted direction with 0x80 added: 0x80 | 3 is 0x83. On
        // arrival the 0x80 goes and 3 is left.
        QCOMPARE(p.value("Line.ZDVT_P1_Sost"), 0x83);
        p.plant->step(3000);
        QCOMPARE(p.value("Line.ZDVT_P1_Sost"), 3);
        // Back to automatic: the valve stays where it is.
        p.set("Line.ZDVT_P1_Control", 0);
        p.plant->step(5000);
        QCOMPARE(p.value("Line.ZDVT_P1_Sost"), 3);
    }

    void driveFollowsItsCommands()
    {
        Plant p;
        // Run forward at the set point.
        p.set("Line.D1.Reg.R2001", 4000);
        // In the command, 0x2 asks to run and 0x1 to stop, and 0x10 and 0x20 choose forward and
        // reverse. So 0x12 is run forward, 0x22 run in reverse and 0x21 stop in reverse.
        p.set("Line.D1.Reg.R2000", 0x12);
        p.plant->step(200);
        QCOMPARE(p.value("Line.D1.Reg.R2101"), 3);
        QCOMPARE(p.value("Line.D1.Reg.R2103"), 4000);
        QCOMPARE(p.value("Line.D1.Reg.R2104"), 10);
        // Reverse while running.
        p.set("Line.D1.Reg.R2000", 0x22);
        p.plant->step(200);
        // The low two bits tell the motion: 3 running, 1 running down, 0 stopped. Reverse adds
        // 0x18, so the state goes from 0x1B through 0x19 to 0x18 as the drive stops.
        QCOMPARE(p.value("Line.D1.Reg.R2101"), 0x1B);
        // Stop: it runs down first, keeping its direction.
        p.set("Line.D1.Reg.R2000", 0x21);
        p.plant->step(200);
        QCOMPARE(p.value("Line.D1.Reg.R2101"), 0x19);
        QCOMPARE(p.value("Line.D1.Reg.R2103"), 0);
        p.plant->step(2000);
        QCOMPARE(p.value("Line.D1.Reg.R2101"), 0x18);
        // An external fault stops a running drive; the reset clears it. The plant takes
        // each fault command once.
        p.set("Line.D1.Reg.R2000", 0x12);
        p.plant->step(200);
        // The mask leaves the direction bits out, as only the motion matters for the fault.
        QCOMPARE(p.value("Line.D1.Reg.R2101") & 3, 3);
        p.set("Line.D1.Reg.R2002", 1);
        p.plant->step(200);
        QCOMPARE(p.value("Line.D1.Reg.R2100"), 8);
        // The plant sets the command register back to 0 once it has taken the fault. Without that
        // the same command would act again at each step.
        QCOMPARE(p.value("Line.D1.Reg.R2002"), 0);
        QCOMPARE(p.value("Line.D1.Reg.R2101") & 3, 1);
        p.plant->step(200);
        QCOMPARE(p.value("Line.D1.Reg.R2101") & 3, 0);
        p.set("Line.D1.Reg.R2002", 2);
        p.plant->step(200);
        QCOMPARE(p.value("Line.D1.Reg.R2100"), 0);
        // The run command 0x12 was never withdrawn, so clearing the fault alone starts the drive
        // again.
        QCOMPARE(p.value("Line.D1.Reg.R2101") & 3, 3); // still asked to run
    }

    void trolleyTravelsPositionByPosition()
    {
        Plant p;
        p.set("Line.T1.ReqPos", 3);
        p.set("Line.T1.ReqZdv", 2);
        p.plant->step(200);
        // CurPos is 0 between positions, while the request for the valve is taken over in the same
        // step.
        QCOMPARE(p.value("Line.T1.CurPos"), 0);
        QCOMPARE(p.value("Line.T1.CurZdv"), 2);
        p.plant->step(2000);
        // One position takes 2000 ms. On the way from 1 to 3 the trolley passes 2, which shows in
        // LastPos alone; CurPos stays 0 until the requested position is reached.
        QCOMPARE(p.value("Line.T1.LastPos"), 2);
        QCOMPARE(p.value("Line.T1.CurPos"), 0);
        p.plant->step(2000);
        QCOMPARE(p.value("Line.T1.LastPos"), 3);
        QCOMPARE(p.value("Line.T1.CurPos"), 3);
        p.plant->step(5000);
        QCOMPARE(p.value("Line.T1.CurPos"), 3);
        // And back.
        p.set("Line.T1.ReqPos", 2);
        p.plant->step(200);
        p.plant->step(2000);
        QCOMPARE(p.value("Line.T1.CurPos"), 2);
        QCOMPARE(p.value("Line.T1.LastPos"), 2);
    }

    // Control register values, the state they lead to through the transitional one, and
    // the feedback input at the end.
    void manualModesStartAndStop_data()
    {
        QTest::addColumn<int>("initialSost");
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("transitional");
        QTest::addColumn<int>("finalSost");
        QTest::addColumn<int>("finalPlata");
        // Bit 0x1 puts the machine in manual and 0x2 asks it to run, so 0x3 starts and 0x1 stops.
        // With 0x2 alone the machine is in automatic and stays as it is.
        QTest::newRow("manual on starts a stopped machine") << 0 << 0x3 << 2 << 1 << 1;
        QTest::newRow("manual on keeps the upper bits") << 0 << 0x13 << 2 << 1 << 1;
        QTest::newRow("manual off stops a running machine") << 1 << 0x1 << 3 << 0 << 0;
        QTest::newRow("automatic leaves a stopped machine") << 0 << 0x0 << 0 << 0 << 0;
        QTest::newRow("automatic leaves a running machine") << 1 << 0x2 << 1 << 1 << 1;
        QTest::newRow("manual on leaves an alarm alone") << 4 << 0x3 << 4 << 4 << 0;
    }
    void manualModesStartAndStop()
    {
        QFETCH(int, initialSost);
        QFETCH(int, control);
        QFETCH(int, transitional);
        QFETCH(int, finalSost);
        QFETCH(int, finalPlata);
        Plant p;
        p.set("Line.MCHB_N1_Sost", initialSost);
        // The feedback has to agree with the starting state: 1 for a running machine, 0 for a
        // stopped one and for one in alarm.
        p.set("Line.MCHB_N1_Plata", initialSost == 1 ? 1 : 0);
        p.set("Line.MCHB_N1_Control", control);
        p.plant->step(200);
        QCOMPARE(p.value("Line.MCHB_N1_Sost"), transitional);
        p.plant->step(1000);
        QCOMPARE(p.value("Line.MCHB_N1_Sost"), transitional); // not before its delay
        // The transitional state still holds 1000 ms after it began and is over by 4000 ms. State
        // and feedback are checked together, as both must follow.
        p.plant->step(3000);
        QCOMPARE(p.value("Line.MCHB_N1_Sost"), finalSost);
        QCOMPARE(p.value("Line.MCHB_N1_Plata"), finalPlata);
        QCOMPARE(p.value("Line.MCHB_N1_Control"), control);
    }

    void alarmRequestsAreTakenAndCleared()
    {
        Plant p;
        // A manual alarm on a running machine, the mode bits and the high byte kept.
        p.set("Line.MCHB_K1_Control", 0x108 | 0x3);
        p.plant->step(200);
        QCOMPARE(p.value("Line.MCHB_K1_Sost"), 4);
        QCOMPARE(p.value("Line.MCHB_K1_Plata"), 0);
        // The request was 0x10B. Its alarm bit 0x8 is cleared once taken, and the high byte and
        // the mode bits stay, which leaves 0x103.
        QCOMPARE(p.value("Line.MCHB_K1_Control"), 0x103);
        p.plant->step(5000);
        QCOMPARE(p.value("Line.MCHB_K1_Sost"), 4); // an alarm stays until it is reset

        // Reset with restart: in manual on the machine starts again.
        p.set("Line.MCHB_K1_Control", 0x4 | 0x3);
        p.plant->step(200);
        QCOMPARE(p.value("Line.MCHB_K1_Control"), 0x3);
        // The register was 0x7. The reset bit 0x4 is taken away, and the remaining 0x3 still asks
        // for manual on, so the machine goes straight to the starting state 2.
        QCOMPARE(p.value("Line.MCHB_K1_Sost"), 2);
        p.plant->step(3000);
        QCOMPARE(p.value("Line.MCHB_K1_Sost"), 1);

        // A reset without an alarm changes nothing but its bits.
        p.set("Line.MCHB_K1_Control", 0x4);
        p.plant->step(200);
        QCOMPARE(p.value("Line.MCHB_K1_Sost"), 1);
        QCOMPARE(p.value("Line.MCHB_K1_Control"), 0);
    }

    void bellFallsBackAfterRinging()
    {
        Plant p;
        p.plant->step(200);
        QCOMPARE(p.value("Line.Zvonok"), 0);
        p.set("Line.Zvonok", 1);
        p.plant->step(200);
        QCOMPARE(p.value("Line.Zvonok"), 1);
        // The bell still rings 3000 ms after the plant noticed it and is silent at 4000 ms, so it
        // falls back somewhere in between.
        p.plant->step(3000);
        QCOMPARE(p.value("Line.Zvonok"), 1);
        p.plant->step(1000);
        QCOMPARE(p.value("Line.Zvonok"), 0);
    }

    void sensorsDriftWithinTheirBand()
    {
        Plant p;
        QSet<int> seen;
        // 2000 steps of 200 ms are 400 seconds of plant time, enough for a drift without bounds to
        // leave the band. The limits are 5 percent either side of the start value: 600 - 30 and
        // 600 + 30.
        for (int i = 0; i < 2000; ++i) {
            p.plant->step(200);
            const int value = p.value("Line.MDTA_T1_Value");
            QVERIFY2(value >= 570 && value <= 630, qPrintable(QString::number(value)));
            seen.insert(value);
        }
        QVERIFY(seen.size() > 5); // it does move
    }

    void grainTemperaturesDriftAndAShortStaysShort()
    {
        Plant p;
        QSet<int> seen;
        for (int i = 0; i < 2000; ++i) {
            p.plant->step(200);
            const int value = p.value("TT1.PDV0.T0");
            // The band is 8 either side of the starting 150, checked after every step and not just
            // at the end.
            QVERIFY2(value >= 142 && value <= 158, qPrintable(QString::number(value)));
            seen.insert(value);
            QVERIFY(p.value("TT1.PDV0.T1") < -500);
            // The maximum leaves the short-circuited sensor out.
            QCOMPARE(p.value("TT1.PDV0.TMax"), value);
        }
        QVERIFY(seen.size() > 3);
        // The age of the measurement keeps its start value after 400 seconds of stepping: the
        // plant does not touch this tag.
        QCOMPARE(p.value("TT1.PDV0.Time"), 900);
    }

    void aWeighingBlockFillsItsBatchAndCountsIt()
    {
        Plant p;
        // 2 t at 500 kg a second: 4 seconds a batch.
        p.plant->step(1000);
        QCOMPARE(p.value("Silos.WEIGH_W1_Weight"), 500);
        p.plant->step(2500);
        // 3.5 seconds at 500 kg are 1750 kg. The next half second reaches the 2000 kg of the
        // batch, and the weight drops to 0 as the batch is counted.
        QCOMPARE(p.value("Silos.WEIGH_W1_Weight"), 1750);
        p.plant->step(500);
        QCOMPARE(p.value("Silos.WEIGH_W1_Weight"), 0);
        // 65000 + 2000 kg carries into the high word.
        QCOMPARE(p.value("Silos.WEIGH_W1_CntHi"), 1);
        // The counter is split into two 16-bit words: 65000 + 2000 = 67000, which is 1 in the high
        // word and 1464 in the low one.
        QCOMPARE(p.value("Silos.WEIGH_W1_CntLo"), 67000 - 65536);

        // A new batch from the station takes effect at once; a stopped block waits.
        p.set("Silos.WEIGH_W1_Batch", 5);
        p.plant->step(1000);
        // A batch of 5 is 500 kg, filled in exactly one second. The weight reads 0 because the
        // batch is already done, and the counter, 500 higher, proves that it was filled.
        QCOMPARE(p.value("Silos.WEIGH_W1_Weight"), 0);
        QCOMPARE(p.value("Silos.WEIGH_W1_CntLo"), 67000 - 65536 + 500);
        // State 0 stops the block: in 5 seconds neither the weight nor the counter moves.
        p.set("Silos.WEIGH_W1_State", 0);
        p.plant->step(5000);
        QCOMPARE(p.value("Silos.WEIGH_W1_Weight"), 0);
        QCOMPARE(p.value("Silos.WEIGH_W1_CntLo"), 67000 - 65536 + 500);
    }

    void aLevelTurnsAtItsEnds()
    {
        Plant p;
        QList<int> seen;
        for (int i = 0; i < 4; ++i) {
            p.plant->step(3000);
            seen << p.value("Silos.LEVEL_S1");
        }
        // The level moves by one every 3000 ms. From 98 it climbs to 100, turns there and comes
        // down again.
        QCOMPARE(seen, (QList<int>{99, 100, 99, 98}));
        // Less than a step moves nothing; the rest is kept for the next one.
        p.plant->step(2000);
        QCOMPARE(p.value("Silos.LEVEL_S1"), 98);
        // The 2000 ms kept from the step before and these 1000 ms make up one full move, so the
        // level falls to 97.
        p.plant->step(1000);
        QCOMPARE(p.value("Silos.LEVEL_S1"), 97);
    }

    void tripsComeOnlyToRunningMachines()
    {
        DemoPlant::Options options;
        options.alarmEveryMs = 1000; // a step of a second always trips
        // The options are passed in because the default ones of this struct would switch the trips
        // off.
        Plant p(options);
        p.plant->step(1000);
        // K1 is the one machine running at the start, so the trip can hit no other; N1 stands
        // still and must stay at 0.
        QCOMPARE(p.value("Line.MCHB_K1_Sost"), 4);
        QCOMPARE(p.value("Line.MCHB_N1_Sost"), 0);
        // Nothing runs any more: no further trip, nothing else changes.
        p.plant->step(1000);
        QCOMPARE(p.value("Line.MCHB_N1_Sost"), 0);

        // A direct call of trip() also puts a stopped machine into alarm, unlike the random trips.
        // For a name that is no known machine it returns false.
        QVERIFY(p.plant->trip("Line.MCHB_N1"));
        QCOMPARE(p.value("Line.MCHB_N1_Sost"), 4);
        QVERIFY(!p.plant->trip("Line.MCHB_X"));
    }
};

WEM_TEST_MAIN(TestDemoPlant)
#include "tst_demoplant.moc"
