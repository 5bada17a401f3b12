/*
 * Drives the alarm message module through a station whose rule store, tag source and configuration
 * the tests set by hand. A test changes tag values and then makes a refresh with pass(), at which
 * the module loads rules, looks tags up, raises or ends messages and starts the sound; run() has
 * to come first, while an acknowledgement acts at once. States are 1 for came, 2 for went and not
 * yet acknowledged, 3 for acknowledged while the condition holds, and 0 for an idle tag. Stations
 * are local to their test, but the clock and the logger are shared. The last tests cover
 * registration, the sound file and its playback.
 */
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/dataprovidersgroup.h"
#include "equipment/equipmentgroup.h"
#include "tests/messages/alarmstation.h"

#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>

namespace {

const QString silo = QStringLiteral("Silo1.T");

// A station with one rule 7 "Перегрев" of the given kind and flags that watches the tag
// Silo1.T (row id 40, description "Силос 1"); the tag's value starts at 0.
struct OneRule : AlarmStation
{
    // Kind 0 with reference 1 holds while the tag equals 1, so set(1) raises the alarm and set(0)
    // ends it. The flags are bits: 2 switches the rule off, 4 drops the acknowledgement, 8 keeps
    // it out of the journal. The values used here all include 1, so 13 is 1 + 4 + 8.
    explicit OneRule(int flags = 1, int kind = 0, int reference = 1, bool withConfig = true)
        : AlarmStation(withConfig)
    {
        store.addRule(7, QStringLiteral("Перегрев"), kind, reference, flags);
        // The last argument is the place of the row, which is passed on when the configuration is
        // asked whether the tag belongs to this station.
        store.addTag(40, 7, silo, QStringLiteral("Силос 1"), 2);
        tags.addTag(silo, IWemCurrentTag::TagInt, 0);
    }
    // Changes the source only. The tests follow it with a pass, because the module takes up the
    // new value at a refresh.
    void set(int value) { tags.setValue(silo, value); }
};

// A failing QCOMPARE returns from this helper and not from the test that called it: the failure is
// recorded, but the caller runs on with its next check.
void checkColours(const WemAlarmMessage *message, int ruleId, int state)
{
    QCOMPARE(message->scheme()->textColorCode(), textColour(ruleId, state));
    QCOMPARE(message->scheme()->backgroundColorCode(), backColour(ruleId, state));
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, and
// calls init() before each of those runs.
class TestMessageProcessModul : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The logger is set up before classLogger() is used on the next line. Tests that spy on
        // saveToLog watch this same object, so they create their spy before the station runs.
        initClassLogger(QString());
        classLogger()->addSender(QStringLiteral("MessageProcessModul"), ErrorMessage);
    }
    // Times are compared for exact equality with WemClock::now(), which a clock running on by
    // itself would break.
    void init() { WemClock::useTestClock(); }

    void plainAlarmComesGoesAndIsAcknowledged()
    {
        OneRule s(1);
        s.run();
        // The first pass loads the rules while the tag is still 0, so the sources are in use and
        // there is still no message.
        s.pass();
        QVERIFY(s.modul.rulesLoaded());
        QVERIFY(s.active().isEmpty());
        QCOMPARE(s.plays, 0);

        s.set(1);
        s.pass();
        const QDateTime came = WemClock::now();
        QCOMPARE(s.active().size(), 1);
        // The pointer is kept for the whole test: coming and going change this one object in
        // place, they do not replace it.
        WemAlarmMessage *m = s.message();
        QCOMPARE(m->state(), 1);
        QCOMPARE(m->messageTag()->state(), 1);
        QCOMPARE(m->text(), QStringLiteral("Перегрев: Силос 1"));
        QCOMPARE(m->dateTime(), came);
        // User 5 and place 2 are taken from the station's configuration at the moment of coming;
        // without a configuration both would be -1.
        QCOMPARE(m->userId(), 5);
        QCOMPARE(m->placeId(), 2);
        checkColours(m, 7, 1);
        QCOMPARE(s.modul.topActiveMessage(), m);
        QCOMPARE(s.plays, 1);
        // Coming is not journaled. A rule with flags 1 stores its event when the message is
        // acknowledged.
        QVERIFY(s.store.events.isEmpty());

        // The sound starts again on every refresh while the alarm is unacknowledged.
        s.pass(2);
        // One play at coming plus one for each of the two further refreshes gives 3.
        QCOMPARE(s.plays, 3);
        QCOMPARE(m->dateTime(), came);

        s.set(0);
        s.pass();
        const QDateTime went = WemClock::now();
        QCOMPARE(s.active().size(), 1);
        QCOMPARE(m->state(), 2);
        QCOMPARE(m->messageTag()->state(), 2);
        // The message's time follows its state: it now tells when the alarm went, and the time of
        // coming is no longer in it.
        QCOMPARE(m->dateTime(), went);
        checkColours(m, 7, 2);
        QCOMPARE(s.plays, 3);
        QVERIFY(s.store.events.isEmpty());

        // Moves the clock away from the time of going, so that the check of e.time below can tell
        // the time of acknowledgement from the time held in the message.
        WemClock::advance(500);
        QVERIFY(s.modul.confirmMessage(m));
        QCOMPARE(s.store.events.size(), 1);
        const RuleStore::Event &e = s.store.events.first();
        QCOMPARE(e.ruleId, 7);
        QCOMPARE(e.tagId, 40);
        // The event carries the state in which the message was acknowledged, here 2, together with
        // the colours of that state. State 3 is kept for alarms whose condition still holds.
        QCOMPARE(e.state, 2);
        QCOMPARE(e.time, WemClock::now());
        QCOMPARE(e.textColour, textColour(7, 2));
        QCOMPARE(e.backColour, backColour(7, 2));
        QCOMPARE(e.userId, 5);
        QCOMPARE(e.placeId, 2);
        // Acknowledging a message that has gone takes it out of the list and sets its tag idle
        // within the call, with no refresh in between.
        QVERIFY(s.active().isEmpty());
        QCOMPARE(s.tag(silo)->state(), 0);
        QCOMPARE(s.modul.topActiveMessage(), nullptr);
        s.pass();
        QCOMPARE(s.plays, 3);
    }

    // The other order of events: the acknowledgement comes first and stores the event, the message
    // stays listed while the condition holds, and its end then removes it without storing anything
    // more.
    void acknowledgedWhileHoldingIsStoredOnce()
    {
        OneRule s(1);
        s.run();
        s.set(1);
        s.pass();
        WemAlarmMessage *m = s.message();
        QCOMPARE(s.plays, 1);

        WemClock::advance(300);
        QVERIFY(s.modul.confirmMessage(m));
        QCOMPARE(m->state(), 3);
        QCOMPARE(s.tag(silo)->state(), 3);
        // Acknowledging also moves the message's time, here 300 ms past its coming.
        QCOMPARE(m->dateTime(), WemClock::now());
        checkColours(m, 7, 3);
        QCOMPARE(s.store.events.size(), 1);
        QCOMPARE(s.store.events.first().state, 3);
        QCOMPARE(s.store.events.first().textColour, textColour(7, 3));
        QCOMPARE(s.store.events.first().backColour, backColour(7, 3));
        QCOMPARE(s.active().size(), 1);

        // Acknowledged: the sound is not started again; a second acknowledgement does nothing.
        s.pass(2);
        QCOMPARE(s.plays, 1);
        // The result is true although nothing is stored this time, so it must not be read as
        // "something changed".
        QVERIFY(s.modul.confirmMessage(m));
        QCOMPARE(s.store.events.size(), 1);

        s.set(0);
        // From state 3 the end of the condition leads straight to idle. There is no state 2 in
        // between, as nobody has to acknowledge any more.
        s.pass();
        QVERIFY(s.active().isEmpty());
        QCOMPARE(s.tag(silo)->state(), 0);
        QCOMPARE(s.store.events.size(), 1);
    }

    void rulesThatLeaveAtOnce_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("stored");
        // Only 5 lacks the bit 8, so it is the one row that leaves an event behind; 9 and 13 go
        // without a trace in the store.
        QTest::newRow("no acknowledgement (5)") << 5 << true;
        QTest::newRow("not journaled (9)") << 9 << false;
        QTest::newRow("both (13)") << 13 << false;
    }
    void rulesThatLeaveAtOnce()
    {
        QFETCH(int, flags);
        QFETCH(bool, stored);
        OneRule s(flags);
        s.run();
        s.set(1);
        s.pass();
        // Kept because the event stored at the end must carry the time of coming and not the time
        // at which the condition ended.
        const QDateTime came = WemClock::now();
        WemAlarmMessage *m = s.message();
        QVERIFY(m);
        QCOMPARE(s.plays, 1);

        // Acknowledging such a message changes nothing.
        QVERIFY(s.modul.confirmMessage(m));
        s.modul.confirmAllMessages();
        QCOMPARE(m->state(), 1);
        QCOMPARE(s.tag(silo)->state(), 1);
        QVERIFY(s.store.events.isEmpty());

        s.set(0);
        s.pass();
        QVERIFY(s.active().isEmpty());
        QCOMPARE(s.tag(silo)->state(), 0);
        QCOMPARE(s.store.events.size(), stored ? 1 : 0);
        if (stored) {
            const RuleStore::Event &e = s.store.events.first();
            // These rules have no state 2, so the event is stored with state 1 and the colours of
            // state 1, although it is written only when the condition ends.
            QCOMPARE(e.state, 1);
            QCOMPARE(e.time, came);
            QCOMPARE(e.textColour, textColour(7, 1));
            QCOMPARE(e.backColour, backColour(7, 1));
            QCOMPARE(e.ruleId, 7);
            QCOMPARE(e.tagId, 40);
        }
    }

    // An alarm that returns before it was acknowledged reuses the message already listed: same
    // object, state 2 back to 1, a new time and the sound again. The earlier occurrence leaves no
    // event.
    void wentMessageThatComesAgainIsNewAndSounds()
    {
        OneRule s(1);
        s.run();
        s.set(1);
        s.pass();
        s.set(0);
        s.pass();
        WemAlarmMessage *m = s.message();
        QCOMPARE(m->state(), 2);
        const int plays = s.plays;

        s.set(1);
        s.pass();
        QCOMPARE(s.active().size(), 1);
        QCOMPARE(s.message(), m);
        QCOMPARE(m->state(), 1);
        QCOMPARE(s.tag(silo)->state(), 1);
        QCOMPARE(m->dateTime(), WemClock::now());
        checkColours(m, 7, 1);
        QCOMPARE(s.plays, plays + 1);
        QVERIFY(s.store.events.isEmpty());
    }

    // The tag holds 1 and the reference is 1, so the alarm would be raised if bit 2 of the flags
    // were clear. The index of 0 or more shows that the tag was still looked up.
    void switchedOffRuleIsLookedUpButNeverTested()
    {
        OneRule s(3);
        s.set(1);
        s.run();
        s.pass(2);
        QVERIFY(s.tag(silo)->tagIndex() >= 0);
        QVERIFY(s.active().isEmpty());
        QCOMPARE(s.plays, 0);
    }

    void testsOfEveryKindReachTheMessages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("reference");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("raised");
        QTest::newRow("equal") << 0 << 4 << 4 << true;
        QTest::newRow("at least") << 1 << 4 << 5 << true;
        QTest::newRow("at most, not") << 2 << 4 << 5 << false;
        // 7 & 6 is 6, the whole mask, so kind 3 holds. In the next row 1 & 6 is 0, so kind 4
        // holds, and for kind 6 the 2 & 3 gives 2, which is not zero.
        QTest::newRow("all bits") << 3 << 6 << 7 << true;
        QTest::newRow("no bit") << 4 << 6 << 1 << true;
        QTest::newRow("some bits") << 6 << 3 << 2 << true;
        // Kinds outside 0 to 7 raise nothing. Reference and value are both 0 here on purpose:
        // equal, at least and at most would all hold, so a fall-back to one of those kinds would
        // show up.
        QTest::newRow("kind 8") << 8 << 0 << 0 << false;
        QTest::newRow("kind -1") << -1 << 0 << 0 << false;
        QTest::newRow("kind 1000") << 1000 << 0 << 0 << false;
        // The sign of the reference matters: -5 and 0 differ and yet raise nothing, while 5 and 0
        // in the next row do.
        QTest::newRow("not equal, negative reference") << 7 << -5 << 0 << false;
        QTest::newRow("not equal") << 7 << 5 << 0 << true;
        // Reference and value are signed, so bit 31 makes them negative. The value lacks bit 0 of
        // the mask and still raises nothing, whereas two rows further down a value with bit 0
        // alone does.
        QTest::newRow("bit 31 alone against bits 31 and 0") << 5 << int(0x80000001u) << int(0x80000000u) << false;
        QTest::newRow("bits 31 and 0 against bits 31 and 0") << 5 << int(0x80000001u) << int(0x80000001u) << false;
        QTest::newRow("bit 0 against bits 31 and 0") << 5 << int(0x80000001u) << 1 << true;
        // The common bits are 0x80000001, which is negative as an int, and the expected result is
        // no alarm. Testing this for "not zero" would change the row.
        QTest::newRow("some of bit 31 mask") << 6 << int(0x80000003u) << int(0x80000001u) << false;
    }
    void testsOfEveryKindReachTheMessages()
    {
        QFETCH(int, kind);
        QFETCH(int, reference);
        QFETCH(int, value);
        QFETCH(bool, raised);
        OneRule s(1, kind, reference);
        // The value is set before the start, so a single pass has to load the rules, find the tag
        // and raise the message.
        s.set(value);
        s.run();
        s.pass();
        QCOMPARE(s.active().size(), raised ? 1 : 0);
        QCOMPARE(s.plays, raised ? 1 : 0);
    }

    void topMessage_data()
    {
        QTest::addColumn<QList<int>>("order");   // tag number of each coming, in order
        QTest::addColumn<QList<int>>("gapsMs");  // clock moved before each coming
        QTest::addColumn<QList<int>>("acknowledged"); // tag numbers acknowledged afterwards
        QTest::addColumn<int>("top");
        // T1 comes first and T2 1000 ms later, then T2 is acknowledged. T1 in state 1 wins over T2
        // in state 3, though T2 has the later time: state is compared before time.
        QTest::newRow("came before acknowledged, even older")
            << QList<int>{1, 2} << QList<int>{0, 1000} << QList<int>{2} << 1;
        QTest::newRow("came, the newer of two") << QList<int>{1, 2} << QList<int>{0, 1000} << QList<int>{} << 2;
        QTest::newRow("equal times: the earlier in the list") << QList<int>{1, 2} << QList<int>{0, 0} << QList<int>{}
                                                              << 1;
        // T1 is acknowledged 1000 ms before T2, and an acknowledgement renews the time, so T2 is
        // the newer both by coming and by acknowledgement.
        QTest::newRow("acknowledged, the newer") << QList<int>{1, 2} << QList<int>{0, 1000} << QList<int>{1, 2} << 2;
    }
    void topMessage()
    {
        QFETCH(QList<int>, order);
        QFETCH(QList<int>, gapsMs);
        QFETCH(QList<int>, acknowledged);
        QFETCH(int, top);
        AlarmStation s;
        s.store.addRule(1, QStringLiteral("Авария"), 0, 1, 1);
        for (int n : {1, 2}) {
            s.store.addTag(n, 1, QStringLiteral("T%1").arg(n), QStringLiteral("объект %1").arg(n));
            s.tags.addTag(QStringLiteral("T%1").arg(n));
        }
        s.run();
        // Loads the rules and finds the tags, so that in the loop below a bare refresh without
        // pass() is enough to raise a message.
        s.pass();
        // With gaps {0, 1000} both comings get a refresh of their own. With {0, 0} the first is
        // held back, as the next gap is 0, and the second refresh raises both at the same time.
        for (int i = 0; i < order.size(); ++i) {
            WemClock::advance(gapsMs.at(i));
            s.tags.setValue(QStringLiteral("T%1").arg(order.at(i)), 1);
            // Both may come in one pass: their times are then equal.
            if (i + 1 == order.size() || gapsMs.at(i + 1) != 0)
                emit s.controller.refresh();
        }
        QCOMPARE(s.active().size(), 2);
        for (int n : acknowledged) {
            // Gives the acknowledgements different times, so that the choice between two
            // acknowledged messages does not fall back on list order.
            WemClock::advance(1000);
            QVERIFY(s.modul.confirmMessage(s.modul.activeMessageOf(s.tag(QStringLiteral("T%1").arg(n)))));
        }
        WemAlarmMessage *best = s.modul.topActiveMessage();
        QVERIFY(best);
        QCOMPARE(best->messageTag()->id(), top);
    }

    void topMessageSkipsSwitchedOffAndUnjournaledGoneRules()
    {
        // A message of a not-journaled rule counts only while its tag has come; here it
        // is the only one and has come.
        OneRule s(9);
        s.set(1);
        s.run();
        s.pass();
        QCOMPARE(s.modul.topActiveMessage(), s.message());
        // Its tag set idle behind the provider's back (as a reload would): no top message.
        s.tag(silo)->setState(2);
        QCOMPARE(s.modul.topActiveMessage(), nullptr);
        // Restores the state, so that the next empty result can come from the rule's flags alone.
        s.tag(silo)->setState(1);
        // The same message under a rule switched off afterwards is never the top one.
        s.message()->messageTag()->rule()->setFlags(3);
        // The flags are read from the rule at the moment of the question: the change takes effect
        // with no reload and no refresh.
        QCOMPARE(s.modul.topActiveMessage(), nullptr);
        // The message is still listed, but acknowledging it is refused with false. Under flags 9
        // the same call would have returned true.
        QVERIFY(!s.modul.confirmMessage(s.message()));
    }

    void acknowledgeAllInListOrder()
    {
        AlarmStation s;
        s.store.addRule(1, QStringLiteral("Авария"), 0, 1, 1);
        for (int n = 1; n <= 5; ++n) {
            s.store.addTag(n, 1, QStringLiteral("T%1").arg(n), QStringLiteral("объект %1").arg(n));
            s.tags.addTag(QStringLiteral("T%1").arg(n));
        }
        s.run();
        // 1, 2 and 3 come and go; 4 and 5 come and stay.
        for (int n = 1; n <= 5; ++n)
            s.tags.setValue(QStringLiteral("T%1").arg(n), 1);
        s.pass();
        for (int n = 1; n <= 3; ++n)
            s.tags.setValue(QStringLiteral("T%1").arg(n), 0);
        s.pass();
        QCOMPARE(s.active().size(), 5);
        // Messages 1 to 3 leave the list while it is being walked, and 4 and 5 stay in it. A walk
        // that steps on after a removal would jump over 2; five events in list order show that
        // none is missed.
        s.modul.confirmAllMessages();
        QCOMPARE(s.store.events.size(), 5);
        QList<int> ids;
        QList<int> states;
        for (const RuleStore::Event &e : qAsConst(s.store.events)) {
            ids << e.tagId;
            states << e.state;
        }
        QCOMPARE(ids, (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(states, (QList<int>{2, 2, 2, 3, 3}));
        QCOMPARE(s.active().size(), 2);
        // With 1 to 3 gone, positions 0 and 1 now hold the messages of T4 and T5.
        QCOMPARE(s.message(0)->state(), 3);
        QCOMPARE(s.message(1)->state(), 3);
    }

    void moreThanAThousandActiveMessagesAreAllAcknowledged_data()
    {
        QTest::addColumn<bool>("went");
        QTest::newRow("came") << false;
        QTest::newRow("went") << true;
    }
    void moreThanAThousandActiveMessagesAreAllAcknowledged()
    {
        QFETCH(bool, went);
        const int count = 1500;
        AlarmStation s;
        s.store.addRule(1, QStringLiteral("Авария"), 0, 1, 1);
        for (int n = 0; n < count; ++n) {
            s.store.addTag(n + 1, 1, QStringLiteral("T%1").arg(n), QStringLiteral("объект %1").arg(n));
            s.tags.addTag(QStringLiteral("T%1").arg(n), IWemCurrentTag::TagInt, 1);
        }
        s.run();
        s.pass();
        QCOMPARE(s.active().size(), count);
        // The sound is started once for the refresh, not once for each of the 1500 messages it
        // raised.
        QCOMPARE(s.plays, 1);
        if (went) {
            // Values are set by index here. The tags were added in the order T0, T1 and so on, so
            // n is also the index of T with that number.
            for (int n = 0; n < count; ++n)
                s.tags.setValue(n, 0);
            s.pass();
        }
        s.modul.confirmAllMessages();
        QCOMPARE(s.store.events.size(), count);
        // 1500 events with 1500 different tag ids means that no message was left out and none was
        // stored twice.
        QSet<int> stored;
        for (const RuleStore::Event &e : qAsConst(s.store.events))
            stored.insert(e.tagId);
        QCOMPARE(stored.size(), count);
        QCOMPARE(s.active().size(), went ? 0 : count);
        // Gone messages have all left, so there is no top message and 0 stands for that; those
        // still holding are in state 3.
        QCOMPARE(s.modul.topActiveMessage() ? s.modul.topActiveMessage()->state() : 0, went ? 0 : 3);
    }

    void acknowledgingAMessageNoLongerActiveChangesNothing()
    {
        OneRule s(1);
        s.run();
        s.set(1);
        s.pass();
        s.set(0);
        s.pass();
        WemAlarmMessage *m = s.message();
        QVERIFY(s.modul.confirmMessage(m));
        QCOMPARE(s.store.events.size(), 1);
        // The address stays readable for a caller that held it, and names no other message.
        QCOMPARE(m->text(), QStringLiteral("Перегрев: Силос 1"));
        s.set(1);
        s.pass();
        // After an acknowledged end a new coming gets a new object, unlike an alarm that returns
        // while it is still unacknowledged.
        QVERIFY(s.message() != m);
        // The old address is refused with false and does not reach the new message of the same
        // tag, whose state is still 1 below.
        QVERIFY(!s.modul.confirmMessage(m));
        QVERIFY(!s.modul.confirmMessage(nullptr));
        QCOMPARE(s.store.events.size(), 1);
        QCOMPARE(s.message()->state(), 1);
    }

    void nothingIsLoadedBeforeSomebodyLogsIn()
    {
        OneRule s(1);
        s.config.logged = false;
        s.set(1);
        s.run();
        // Several refreshes with nobody logged in do not even ask the store for the rules.
        s.pass(3);
        QCOMPARE(s.store.fillCount(), 0);
        QVERIFY(!s.modul.rulesLoaded());
        QVERIFY(s.active().isEmpty());
        QCOMPARE(s.plays, 0);

        s.config.logged = true;
        // The log-in is noticed at the next refresh, which loads the rules and raises the waiting
        // alarm in one go.
        s.pass();
        QCOMPARE(s.store.fillCount(), 1);
        QCOMPARE(s.active().size(), 1);
        QCOMPARE(s.plays, 1);

        // Logging out later keeps the rules and the messages.
        s.config.logged = false;
        s.pass();
        QCOMPARE(s.store.fillCount(), 1);
        QCOMPARE(s.active().size(), 1);
    }

    void losingASourceResetsAndMessagesComeAgain_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::newRow("tag source not ready") << "tags";
        QTest::newRow("database inactive") << "store";
        QTest::newRow("rules unreadable") << "rules";
    }
    void losingASourceResetsAndMessagesComeAgain()
    {
        QFETCH(QString, loss);
        OneRule s(1);
        s.set(1);
        s.run();
        s.pass();
        WemAlarmMessage *before = s.message();
        QVERIFY(before);
        QCOMPARE(s.store.fillCount(), 1);

        // The first two losses are seen by the module itself. The third only spoils the next
        // reading of the rules and does not touch those already loaded.
        auto lose = [&](bool lost) {
            if (loss == QLatin1String("tags"))
                s.tags.setReady(!lost);
            else if (loss == QLatin1String("store"))
                s.store.active = !lost;
            else
                s.store.fillRulesResult = !lost;
        };
        lose(true);
        if (loss == QLatin1String("rules")) {
            // Readable rules are only read again after a reset.
            s.tags.setReady(false);
            // The module has to meet the missing source at a refresh to drop its rules; only then
            // does it try to read them again and fail.
            s.pass();
            s.tags.setReady(true);
        }
        // For the tag source and the store no refresh has run since the loss, so the sources are
        // checked when the question is asked and not only at a refresh.
        QCOMPARE(s.modul.topActiveMessage(), nullptr);
        s.pass(2);
        QVERIFY(s.active().isEmpty());
        QVERIFY(!s.modul.rulesLoaded());
        QVERIFY(!s.modul.confirmMessage(before));
        // Messages dropped by a reset leave no event, although nobody acknowledged them.
        QVERIFY(s.store.events.isEmpty());
        const int plays = s.plays;

        lose(false);
        s.pass();
        QVERIFY(s.modul.rulesLoaded());
        QCOMPARE(s.active().size(), 1);
        // The condition held all along, but after a reset it counts as a new coming: a new object,
        // the present time and the sound once more.
        QVERIFY(s.message() != before);
        QCOMPARE(s.message()->state(), 1);
        QCOMPARE(s.message()->dateTime(), WemClock::now());
        QCOMPARE(s.plays, plays + 1);
        QVERIFY(s.store.events.isEmpty());
    }

    // A store over a server answers the rules later: nothing is watched until they come,
    // they are asked for once meanwhile, and taken when they come. An answer to a question
    // asked before a reset is not taken: the rules are asked for anew.
    void rulesThatComeLaterAreTakenWhenTheyCome()
    {
        OneRule s(1);
        s.store.answersLater = true;
        s.set(1);
        s.run();
        s.pass(3);
        // Three refreshes, one open question: while an answer is awaited the rules are not asked
        // for again.
        QCOMPARE(s.store.heldRules.size(), 1);
        QVERIFY(!s.modul.rulesLoaded());
        QVERIFY(s.active().isEmpty());
        QCOMPARE(s.plays, 0);
        s.store.answerRules(true);
        // The answer is taken as soon as it arrives, outside a refresh. The message needs the next
        // pass.
        QVERIFY(s.modul.rulesLoaded());
        s.pass();
        QCOMPARE(s.active().size(), 1);
        QCOMPARE(s.plays, 1);

        s.store.active = false;
        s.pass();
        s.store.active = true;
        // This pass asks the store again. The one after it finds the store inactive and resets,
        // which makes that question out of date while it is still held.
        s.pass();
        s.store.active = false;
        s.pass();
        s.store.active = true;
        QCOMPARE(s.store.heldRules.size(), 1);
        // Answers the out-of-date question with success, and the module still has no rules.
        s.store.answerRules(true);
        QVERIFY(!s.modul.rulesLoaded());
        s.pass();
        QCOMPARE(s.store.heldRules.size(), 1);
        s.store.answerRules(true);
        QVERIFY(s.modul.rulesLoaded());
    }

    // Rules not read are no "no rules": nothing is watched, the failure is logged when it
    // comes and when the rules are read, and they are asked for again at every refresh
    // until they are.
    void rulesNotReadAreToldAndAskedAgain()
    {
        QSignalSpy log(classLogger(), &ClassLogger::saveToLog);
        OneRule s(1);
        s.store.answersLater = true;
        s.set(1);
        s.run();
        for (int refresh = 0; refresh < 3; ++refresh) {
            s.pass();
            QCOMPARE(s.store.heldRules.size(), 1);
            s.store.answerRules(false, QStringLiteral("Сервер не ответил за 4 с."));
            QVERIFY(!s.modul.rulesLoaded());
            QVERIFY(s.active().isEmpty());
        }
        // Three failures with the same text make one entry, so a server that stays away does not
        // fill the log.
        QCOMPARE(log.size(), 1);
        const QString failure = log.first().first().toString();
        QVERIFY2(failure.contains(QStringLiteral("Правила сообщений не прочитаны")), qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("Сервер не ответил за 4 с.")), qPrintable(failure));
        QCOMPARE(s.plays, 0);

        s.pass();
        s.store.answerRules(true);
        QVERIFY(s.modul.rulesLoaded());
        // The second entry is the recovery. It follows only a failure:
        // aFailedStoreIsLoggedWithTimeRuleAndTag counts on an ordinary load logging nothing.
        QCOMPARE(log.size(), 2);
        QVERIFY(log.last().first().toString().contains(QStringLiteral("Правила сообщений прочитаны.")));
        s.pass();
        QCOMPARE(s.active().size(), 1);
        QCOMPARE(s.plays, 1);
    }

    void tagsAreLookedUpUntilTheSourceHasItsList()
    {
        // A source that is ready but has no tag list yet.
        struct LateList : FakeTagProvider
        {
            int notLoaded = 2;
            int tagIndex(QString name) override
            {
                // The base class is asked first even when its answer is thrown away, so that
                // lookupCount() includes the calls answered with TagsNotLoaded. With notLoaded at
                // 2, calls one and two get that answer and call three gets the real index.
                const int found = FakeTagProvider::tagIndex(name);
                return notLoaded-- > 0 ? int(TagsNotLoaded) : found;
            }
        };
        LateList late;
        late.addTag(silo, IWemCurrentTag::TagInt, 1);
        OneRule s(1);
        // Replaces the station's own tag source before the start. The late source is declared
        // before the station and so outlives it.
        s.modul.setTagsSource(WemLink(&late));
        s.run();
        s.pass();
        // -2 means the list is not there yet and the tag is asked for again at the next refresh.
        // It differs from -1, which is final until the next load.
        QCOMPARE(s.tag(silo)->tagIndex(), -2);
        s.pass();
        QCOMPARE(s.tag(silo)->tagIndex(), -2);
        QVERIFY(s.active().isEmpty());
        s.pass();
        QCOMPARE(s.tag(silo)->tagIndex(), 0);
        QCOMPARE(s.active().size(), 1);
        QCOMPARE(late.lookupCount(), 3);
        s.pass();
        QCOMPARE(late.lookupCount(), 3);
    }

    void unknownForeignAndPseudoTagsRaiseNothing()
    {
        AlarmStation s;
        s.store.addRule(1, QStringLiteral("Авария"), 4, 0, 1); // holds for every value
        s.store.addTag(1, 1, QStringLiteral("Missing"), QStringLiteral("нет в источнике"));
        s.store.addTag(2, 1, QStringLiteral("#Оператор"), QStringLiteral("текстовое"));
        s.store.addTag(3, 1, QStringLiteral("Foreign"), QStringLiteral("чужое место"), 9);
        s.store.addTag(4, 1, QStringLiteral("NoRule"), QStringLiteral("без правила"));
        s.store.ruleless << QStringLiteral("NoRule");
        s.config.foreign << QStringLiteral("Foreign");
        // The source has every tag but the missing one.
        s.tags.addTag(QStringLiteral("#Оператор"), IWemCurrentTag::TagInt, 1);
        s.tags.addTag(QStringLiteral("Foreign"), IWemCurrentTag::TagInt, 1);
        s.tags.addTag(QStringLiteral("NoRule"), IWemCurrentTag::TagInt, 1);
        s.run();
        s.pass(2);
        QVERIFY(s.active().isEmpty());
        QCOMPARE(s.plays, 0);
        // Missing and Foreign both end at -1 for different reasons: the first was looked up and
        // not found, the second was not looked up at all. The pseudo tag and the row without a
        // rule get no tag object.
        QCOMPARE(s.tag(QStringLiteral("Missing"))->tagIndex(), -1);
        QCOMPARE(s.tag(QStringLiteral("Foreign"))->tagIndex(), -1);
        QCOMPARE(s.tag(QStringLiteral("#Оператор")), nullptr);
        QCOMPARE(s.tag(QStringLiteral("NoRule")), nullptr);
        // Only the station's own rows were asked about, with the row's place.
        QVERIFY(s.config.placeQuestions.contains(qMakePair(QStringLiteral("Foreign"), 9)));
        // One look-up: the missing tag is not asked for again until the next load.
        QCOMPARE(s.tags.lookupCount(), 1);

        const QList<ComponentProblem> lost = s.modul.problems(3);
        // Foreign has the index -1 too but is not reported as lost; only a tag that this station
        // should watch counts.
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost.first().tag, QStringLiteral("Missing"));
        QCOMPARE(lost.first().message, QStringLiteral("Тэг потерян"));
        QCOMPARE(lost.first().component, s.modul.fullName());
        QVERIFY(lost.first().details.isEmpty());
    }

    void problems_data()
    {
        QTest::addColumn<bool>("withSources");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("messages");
        const QString lost = QStringLiteral("Тэг потерян");
        const QString noStore = QStringLiteral("rulesSource не определён");
        const QString noTags = QStringLiteral("tagsSource не определён");
        // Kind 3 gives the lost tags, kind 2 the missing sources and kind 0 both.
        QTest::newRow("kind 0 with sources") << true << 0 << QStringList{lost};
        QTest::newRow("kind 3 with sources") << true << 3 << QStringList{lost};
        QTest::newRow("kind 2 with sources") << true << 2 << QStringList{};
        QTest::newRow("kind 1 with sources") << true << 1 << QStringList{};
        QTest::newRow("kind 0 without sources") << false << 0 << QStringList{noStore, noTags};
        QTest::newRow("kind 2 without sources") << false << 2 << QStringList{noStore, noTags};
        QTest::newRow("kind 4 without sources") << false << 4 << QStringList{};
    }
    void problems()
    {
        QFETCH(bool, withSources);
        QFETCH(int, kind);
        QFETCH(QStringList, messages);
        OneRule s(1);
        // Takes Silo1.T out of the source, so that with sources in place the rule's one tag is
        // lost.
        s.tags.clearTags();
        if (!withSources) {
            s.modul.setRulesSource(WemLink());
            // A link to an object that exists but is no tag source is reported just like an empty
            // link.
            s.modul.setTagsSource(WemLink(&s.config)); // offers no tags
        }
        s.run();
        s.pass();
        QStringList got;
        for (const ComponentProblem &p : s.modul.problems(kind))
            got << p.message;
        // The order counts as well: the rule source is named before the tag source.
        QCOMPARE(got, messages);
    }

    void storedEventCarriesWhoeverIsAtTheStationWhenStored_data()
    {
        QTest::addColumn<bool>("withConfig");
        QTest::addColumn<bool>("loggedAtStoring");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("placeId");
        QTest::newRow("the acknowledging operator") << true << true << 8 << 3;
        // With nobody logged in only the user becomes -1, and the place is still known. Without a
        // configuration both are -1, whatever the log-in flag says.
        QTest::newRow("nobody logged in") << true << false << -1 << 3;
        QTest::newRow("no message configuration") << false << true << -1 << -1;
    }
    void storedEventCarriesWhoeverIsAtTheStationWhenStored()
    {
        QFETCH(bool, withConfig);
        QFETCH(bool, loggedAtStoring);
        QFETCH(int, userId);
        QFETCH(int, placeId);
        // A rule without acknowledgement stores when its condition ends, whoever is there.
        OneRule s(5, 0, 1, withConfig);
        s.run();
        s.set(1);
        s.pass();
        WemAlarmMessage *m = s.message();
        QCOMPARE(m->userId(), withConfig ? 5 : -1);

        // Changed between coming and storing, so that the two can be told apart: the message keeps
        // user 5 and place 2, the event gets 8 and 3.
        s.config.user = 8;
        s.config.place = 3;
        s.config.logged = loggedAtStoring;
        s.set(0);
        s.pass();
        QCOMPARE(s.store.events.size(), 1);
        QCOMPARE(s.store.events.first().userId, userId);
        QCOMPARE(s.store.events.first().placeId, placeId);
        // The message keeps who was there when it came.
        QCOMPARE(m->userId(), withConfig ? 5 : -1);
        QCOMPARE(m->placeId(), withConfig ? 2 : -1);
    }

    void acknowledgementIsStoredUnderTheAcknowledgingOperator()
    {
        OneRule s(1);
        s.run();
        s.set(1);
        s.pass();
        s.config.user = 11;
        QVERIFY(s.modul.confirmMessage(s.message()));
        QCOMPARE(s.store.events.size(), 1);
        // The event takes the user present at the acknowledgement, 11, and not the 5 recorded in
        // the message when it came.
        QCOMPARE(s.store.events.first().userId, 11);
        QCOMPARE(s.store.events.first().placeId, 2);
    }

    void aFailedStoreIsLoggedWithTimeRuleAndTag()
    {
        QSignalSpy log(classLogger(), &ClassLogger::saveToLog);
        OneRule s(1);
        // The store will refuse the event. confirmMessage() still returns true and the message
        // moves on to state 3, so the log entry is what tells of the failure.
        s.store.saveMessageResult = false;
        s.run();
        s.set(1);
        s.pass();
        WemClock::advance(250);
        QVERIFY(s.modul.confirmMessage(s.message()));
        QCOMPARE(log.size(), 1);
        const QString entry = log.first().first().toString();
        QVERIFY2(entry.contains(WemClock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))), qPrintable(entry));
        QVERIFY2(entry.contains(QStringLiteral("7 Перегрев")), qPrintable(entry));
        QVERIFY2(entry.contains(QStringLiteral("40 Silo1.T")), qPrintable(entry));
        // The acknowledgement itself holds.
        QCOMPARE(s.message()->state(), 3);
    }

    void stopClearsAndDisconnectsAndStartConnectsOnce()
    {
        OneRule s(1);
        s.set(1);
        s.run();
        // A second start must not connect the refresh twice: one pass would then play twice, and
        // the count below is 1.
        s.run();
        s.pass();
        QCOMPARE(s.store.fillCount(), 1);
        QCOMPARE(s.plays, 1);
        // Clears rules and messages inside the call, without waiting for a refresh.
        s.modul.workStop();
        QVERIFY(s.active().isEmpty());
        QVERIFY(!s.modul.rulesLoaded());
        QCOMPARE(s.modul.topActiveMessage(), nullptr);
        // Refreshes once more after the stop; the unchanged counts show that the module no longer
        // listens.
        s.pass();
        QCOMPARE(s.store.fillCount(), 1);
        QCOMPARE(s.plays, 1);
    }

    void aSourceDestroyedDuringTheRunCountsAsNone()
    {
        // Declared before the station, so that if a check fails early the station is destroyed
        // first.
        auto tags = std::make_unique<FakeTagProvider>();
        tags->addTag(silo, IWemCurrentTag::TagInt, 1);
        OneRule s(1);
        s.modul.setTagsSource(WemLink(tags.get()));
        s.run();
        s.pass();
        QCOMPARE(s.active().size(), 1);
        // The link notices that its object is gone. The next refresh then treats it as a lost
        // source and drops the message.
        tags.reset();
        s.pass();
        QVERIFY(s.active().isEmpty());
        QVERIFY(!s.modul.sourcesReady());
    }

    void isACreatableProviderOfTheProviderFolder()
    {
        registerComponentClasses();
        // The class is created by its name, which works only after the registration above. The
        // caller owns the result.
        std::unique_ptr<Component> made(createComponent("MessageProcessModul"));
        QVERIFY(qobject_cast<MessageProcessModul *>(made.get()));
        DataProvidersGroup providers;
        EquipmentGroup equipment;
        QVERIFY(made->canBeChildOf(&providers, 1));
        QVERIFY(!made->canBeChildOf(&equipment, 1));
        QVERIFY(!made->canBeChildOf(nullptr, 1));
        // The properties are found by these exact names, so renaming one in the class fails here.
        // A name not found gives the index -1 and an invalid property, which the next check
        // catches.
        for (const char *name : {"rulesSource", "tagsSource", "messageConfig"}) {
            const QMetaProperty p = made->metaObject()->property(made->metaObject()->indexOfProperty(name));
            QVERIFY2(p.isValid() && p.isStored() && p.isWritable(), name);
            QCOMPARE(p.userType(), qMetaTypeId<WemLink>());
        }
    }

    void theAlarmSoundLiesBesideTheProgram()
    {
        QCOMPARE(MessageProcessModul::alarmSoundPath(),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/sound/alarm.wav"));
        MessageProcessModul modul;
        // A module made without a station has the real player, while the tests above count plays
        // instead of hearing them.
        auto *player = dynamic_cast<MediaAlarmSoundPlayer *>(modul.soundPlayer());
        QVERIFY(player);
        QCOMPARE(player->filePath(), MessageProcessModul::alarmSoundPath());
        // Without a media back-end the player keeps no volume at all.
        if (player->mediaPlayer()->availability() == QMultimedia::Available)
            QCOMPARE(player->mediaPlayer()->volume(), 100);
        // The file is already set as the player's media after construction, before the first
        // play().
        QCOMPARE(player->mediaPlayer()->media().request().url(),
                 QUrl::fromLocalFile(MessageProcessModul::alarmSoundPath()));
    }

    void theAlarmSoundIsAShortPcmWave()
    {
        QFile file(QStringLiteral(WEM_ALARM_SOUND));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QByteArray wav = file.readAll();
        // 44 bytes are the headers alone: 12 for RIFF, 24 for the format chunk and 8 for the data
        // header. More than that means there are samples.
        QVERIFY(wav.size() > 44);
        QCOMPARE(wav.mid(0, 4), QByteArray("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        // WAV numbers have the low byte first. The cast to quint8 is needed because char may be
        // signed, and a byte such as 0xFF would otherwise spread ones over the high byte.
        auto u16 = [&](int at) { return quint16(quint8(wav[at]) | quint8(wav[at + 1]) << 8); };
        auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
        QCOMPARE(u16(20), quint16(1)); // PCM
        const quint32 byteRate = u32(28);
        // The name stands at byte 36 only if the format chunk has its short 16-byte body and no
        // other chunk comes before the data. The fixed offsets used here depend on that.
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        const quint32 dataBytes = u32(40);
        // The data must reach exactly to the end of the file, with nothing cut off and no chunk
        // after it.
        QCOMPARE(int(dataBytes), wav.size() - 44);
        // Played once per refresh: it must end within one.
        QVERIFY(dataBytes * 1000 / byteRate < 1000);
        // The length in milliseconds is bytes * 1000 / bytes per second: 22050 bytes at 44100 a
        // second would give 500. The lower bound rules out a sound too short to notice.
        QVERIFY(dataBytes * 1000 / byteRate > 100);
    }

    void theAlarmSoundPlaysThroughQtMultimedia()
    {
        MediaAlarmSoundPlayer player(QStringLiteral(WEM_ALARM_SOUND));
        QMediaPlayer *media = player.mediaPlayer();
        if (media->availability() != QMultimedia::Available)
            QSKIP("Qt Multimedia has no media back-end on this machine (no GStreamer service plug-in)");
        player.play();
        // Real time: the back-end plays on its own clock.
        (void)QTest::qWaitFor([&] {
            // An error ends the wait as well as the end of the sound, so a failing back-end does
            // not cost the full 5 s. The result of the wait is dropped because status and error
            // are looked at separately below.
            return media->mediaStatus() == QMediaPlayer::EndOfMedia || media->error() != QMediaPlayer::NoError;
        }, 5000);
        // A back-end without an audio device (a build machine) neither plays nor fails.
        if (media->mediaStatus() != QMediaPlayer::EndOfMedia && media->error() == QMediaPlayer::NoError)
            QSKIP(qPrintable(QStringLiteral("the media back-end did not play within 5 s (no audio output?), status %1")
                                 .arg(int(media->mediaStatus()))));
        // These two errors are put down to the machine and skip the test, any other error fails
        // it. A sound file that cannot be opened is caught by theAlarmSoundIsAShortPcmWave.
        if (media->error() == QMediaPlayer::ResourceError || media->error() == QMediaPlayer::ServiceMissingError)
            QSKIP(qPrintable(QStringLiteral("no audio output to play to: ") + media->errorString()));
        QCOMPARE(media->error(), QMediaPlayer::NoError);
        QVERIFY(media->duration() > 0);
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so its moc output has to be included here
// after the class.
WEM_TEST_MAIN(TestMessageProcessModul)
#include "tst_messageprocessmodul.moc"
