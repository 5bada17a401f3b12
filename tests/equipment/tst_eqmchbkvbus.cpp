#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/wemclock.h"
#include "equipment/eqmchb.h"
#include "tests/support/clockdrive.h"
#include "tests/support/kvbusplant.h"
#include "tests/support/modalscript.h"

#include <QSignalSpy>

namespace {

// Gives the client's thread real time, moving the test clock on by 100 ms every 20 ms of
// it, until the condition holds.
bool driveUntil(const std::function<bool()> &done)
{
    return wemtest::paceClockUntil(done, 100, 20);
}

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

    void aCommandTheControllerClearedIsNotSentAgainAfterAReconnection()
    {
        // The server takes the alarm reset and its answer is lost; the plant acts on it and
        // clears the request bits before the station is back. The new list shows no
        // trace of the command: sent again, it would reset the alarm a second time.
        Line line;
        QVERIFY(line.connect());
        line.plant.run();
        QVERIFY(line.tick());
        QCOMPARE(line.m->controlValue(), 0x20);
        initClassLogger(QString());
        classLogger()->addSender(QStringLiteral("ThreadedProvider"), WarningMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        ModalScript modals;
        modals.answer(0);
        line.m->requestAlarmReset();
        line.m->refreshState(); // the client takes the write for its next cycle
        line.sim.setAnswerDelayMs(-1);
        QVERIFY(driveUntil([&] { return line.sim.writes().size() == 1; }));
        QCOMPARE(line.sim.valueOf(control), QVariant(0x24));
        line.sim.setValue(control, 0x20);
        QVERIFY(driveUntil([&] { return !line.client->isReady(); }));
        line.sim.setAnswerDelayMs(0);
        QVERIFY(driveUntil([&] { return line.client->isReady(); }));
        for (int i = 0; i < 3; ++i)
            QVERIFY(line.tick());
        QCOMPARE(line.sim.writes().size(), 1);
        QCOMPARE(line.sim.valueOf(control), QVariant(0x20));
        // The operator is told, and the log names the register. The report comes queued from
        // the client's thread, with a turn of the event loop that the ticks need not make.
        QTRY_COMPARE_WITH_TIMEOUT(modals.seen().size(), 1, 10000);
        QVERIFY2(modals.seen().first().text.contains(control), qPrintable(modals.seen().first().text));
        bool named = false;
        for (const QList<QVariant> &entry : qAsConst(logged))
            named = named || entry.at(0).toString().contains(control);
        QVERIFY(named);
    }
};

WEM_TEST_MAIN(TestEqMCHBKvBus)
#include "tst_eqmchbkvbus.moc"
