// The message processing with the KvBus simulator as its tag source, both on loopback:
// a value set in the simulator becomes an alarm, and a lost link drops the messages,
// which come again once the client has reconnected.

#include "tests/support/wemtest.h"

#include "tests/messages/alarmstation.h"
#include "tests/support/kvbusplant.h"

#include <functional>

namespace {

const QString temp = QStringLiteral("Line.Temp");

// Gives the threads real time, then moves the test clock on by 100 ms, until pred holds or
// maxMs of clock time have passed.
bool advanceUntil(const std::function<bool()> &pred, qint64 maxMs)
{
    for (qint64 moved = 0;; moved += 100) {
        if (QTest::qWaitFor(pred, 20))
            return true;
        if (moved >= maxMs)
            return false;
        WemClock::advance(100);
    }
}

// Rule 7 "Перегрев": Line.Temp at 50 or above.
struct KvAlarms : KvBusPlant
{
    RuleStore store;
    FakeMessageConfig config;
    MessageProcessModul modul;
    int plays = 0;

    KvAlarms()
    {
        sim.addTag(temp, KvBusTag::ttINT, 20);
        store.addRule(7, QStringLiteral("Перегрев"), 1, 50, 1);
        store.addTag(40, 7, temp, QStringLiteral("Силос 1"));
        modul.setRulesSource(WemLink(&store));
        modul.setMessageConfig(WemLink(&config));
        modul.setSoundPlayer(std::make_unique<CountingPlayer>(&plays));
    }
    ~KvAlarms() { modul.workStop(); }

    bool start()
    {
        if (!connect())
            return false;
        modul.setTagsSource(WemLink(client.get()));
        modul.start(&plant.controller);
        plant.run();
        return tick();
    }
};

} // namespace

class TestMessageProcessModulKvBus : public QObject
{
    Q_OBJECT
private slots:
    void init() { WemClock::useTestClock(); }

    void simulatorValueRaisesAnAlarmAndALostLinkResetsIt()
    {
        KvAlarms k;
        QVERIFY(k.start());
        QVERIFY(k.modul.rulesLoaded());
        QVERIFY(k.modul.messageTags().first()->tagIndex() >= 0);
        QVERIFY(k.modul.activeMessages().isEmpty());

        QVERIFY(k.sim.setValue(temp, 75));
        for (int i = 0; i < 3 && k.modul.activeMessages().isEmpty(); ++i)
            QVERIFY(k.tick());
        QCOMPARE(k.modul.activeMessages().size(), 1);
        WemAlarmMessage *first = k.modul.activeMessages().first();
        QCOMPARE(first->state(), 1);
        QCOMPARE(first->text(), QStringLiteral("Перегрев: Силос 1"));
        QVERIFY(k.plays >= 1);

        // The link goes: the provider resets at once, nothing is stored.
        k.sim.dropConnections();
        QVERIFY(advanceUntil([&] { return !k.client->isReady(); }, 3000));
        QVERIFY(advanceUntil([&] { return !k.modul.rulesLoaded(); }, 2000));
        QVERIFY(k.modul.activeMessages().isEmpty());
        QCOMPARE(k.modul.topActiveMessage(), nullptr);
        const int fills = k.store.fillCount();

        // Back again: the rules are read anew and the alarm that still holds comes again.
        QVERIFY(advanceUntil([&] { return k.modul.activeMessages().size() == 1; }, 10000));
        QCOMPARE(k.store.fillCount(), fills + 1);
        WemAlarmMessage *again = k.modul.activeMessages().first();
        QVERIFY(again != first);
        QCOMPARE(again->state(), 1);
        QVERIFY(!k.modul.confirmMessage(first));
        QVERIFY(k.store.events.isEmpty());

        QVERIFY(k.modul.confirmMessage(again));
        QCOMPARE(k.store.events.size(), 1);
        QCOMPARE(k.store.events.first().tagId, 40);
        QCOMPARE(k.store.events.first().state, 3);
    }
};

WEM_TEST_MAIN(TestMessageProcessModulKvBus)
#include "tst_messageprocessmodulkvbus.moc"
