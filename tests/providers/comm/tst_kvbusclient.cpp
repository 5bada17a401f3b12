/*
 * Runs the KV bus client against a simulated server, over real loopback sockets but with the
 * client's cycles, timeouts and waits driven by the test clock. A fixture owns the simulator and
 * the client and offers the steps the tests are built from: connect, run one cycle, let the link
 * fail, reconnect. Tests change or disturb the simulator, move the clock, wait in real time for
 * the client's thread to react, and then compare both sides. They cover reading, writing, held
 * writes, reloading of the tag list, malformed answers and timing. The last test talks to the
 * simulator as a separate program.
 */
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/component.h"
#include "core/wemclock.h"
#include "providers/comm/kvbusclient.h"
#include "providers/comm/kvbustag.h"
#include "providers/comm/kvbusthread.h"
#include "tools/kvbussim/kvbussimserver.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryFile>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Gives the threads real time, then moves the test clock on by stepMs, until pred holds
// or maxMs of clock time have passed. Answers whether it held; *movedMs tells how far the
// clock went.
bool advanceUntil(const std::function<bool()> &pred, qint64 maxMs, int stepMs = 100, qint64 *movedMs = nullptr)
{
    qint64 moved = 0;
    for (;;) {
        // The network and the threads need real time while timeouts follow the test clock, so each
        // round gives up to 20 ms of the first before moving the second. The condition is tested
        // before the limit, so it gets one more look after the last step of the clock. If it holds
        // at once, the clock does not move and the distance is 0.
        if (QTest::qWaitFor(pred, 20)) {
            if (movedMs)
                *movedMs = moved;
            return true;
        }
        if (moved >= maxMs) {
            if (movedMs)
                *movedMs = moved;
            return false;
        }
        WemClock::advance(stepMs);
        moved += stepMs;
    }
}

// A client on a simulator, both on loopback; the client's cycles run on the test clock.
class Loop
{
public:
    // The order fixes the indexes that many tests use as plain numbers: Flag 0, M1_Sost 1, Counter
    // 2, Temp 3, Text 4 and M1_Cmd 5. Tests that need more tags add them afterwards, so these six
    // keep their places.
    Loop()
    {
        sim.addTag(QStringLiteral("Flag"), KvBusTag::ttBOOL, true);
        sim.addTag(QStringLiteral("M1_Sost"), KvBusTag::ttINT, 3);
        // Five thousand million does not fit into 32 bits, so a long squeezed through an int
        // anywhere on the way would show.
        sim.addTag(QStringLiteral("Counter"), KvBusTag::ttLONG, qlonglong(5000000000LL));
        sim.addTag(QStringLiteral("Temp"), KvBusTag::ttDOUBLE, 0.1);
        sim.addTag(QStringLiteral("Text"), KvBusTag::ttSTRING, QStringLiteral("hello"));
        sim.addTag(QStringLiteral("M1_Cmd"), KvBusTag::ttINT, 0);
    }
    ~Loop()
    {
        // The client goes first, while the simulator and the step counter still exist. Left to the
        // members' own order, the counter would be destroyed before the client whose signal
        // increments it.
        client.reset();
        sim.stop();
    }

    // Starts the simulator and connects; the client is ready when this answers true.
    bool connect()
    {
        // Port 0 lets the simulator take a free port, which it returns; a result of 0 or less
        // means that it could not start.
        const int port = sim.start(0);
        if (port <= 0)
            return false;
        // Replaces whatever client was there, so settings made on an earlier one are lost. Tests
        // that need a setting before the first connection do these steps themselves.
        client.reset(new KvBusClient);
        client->setObjectName(QStringLiteral("kvbus"));
        client->setHostName(QStringLiteral("127.0.0.1"));
        client->setHostPort(port);
        // Connected without a receiver object, so the lambda runs in whichever thread emits the
        // signal. That is why the counter is atomic. The connection is made before connectToHost
        // so that no step is missed.
        QObject::connect(client->thread(), &ProviderThread::dataChanged, [this] { ++steps; });
        client->connectToHost();
        return client->isReady();
    }
    int state() const { return client->thread()->currentState(); }
    // One working cycle that succeeds.
    bool cycle()
    {
        // The count is taken before the clock moves; taken afterwards, a quick thread could have
        // finished the step already and the wait would run out. The 10 seconds are real time and
        // only bound a hang.
        const int before = steps;
        WemClock::advance(ProviderThread::cycleMs);
        return QTest::qWaitFor([&] { return steps > before; }, 10000);
    }
    // Cycles until the link has failed: the thread waits to reconnect.
    bool failLink()
    {
        // The clock goes on in small steps, since a failure may need the answer timeout to pass
        // and not just a single cycle.
        return advanceUntil([this] { return state() == ProviderThread::Waiting; }, 3000);
    }
    // Until the thread has reconnected (ready again); *waitedMs: clock time it took.
    bool reconnect(qint64 *waitedMs = nullptr)
    {
        // Both conditions are needed: the thread must be back in its working state and the tag
        // list must be loaded again.
        return advanceUntil([this] { return state() == ProviderThread::Working && client->isReady(); }, 8000, 100,
                            waitedMs);
    }
    int index(const char *name) { return client->tagIndex(QString::fromLatin1(name)); }

    KvBusSimServer sim;
    std::unique_ptr<KvBusClient> client;
    std::atomic_int steps{0};
};

} // namespace

class TestKvBusClient : public QObject
{
    Q_OBJECT
private slots:
    void init() { WemClock::useTestClock(); }

    void servesEveryTypeThroughTheInterface()
    {
        Loop loop;
        QVERIFY(loop.connect());
        KvBusClient &c = *loop.client;
        QCOMPARE(c.tagCount(), 6);
        QCOMPARE(c.tagIndex(QStringLiteral("m1_sost")), 1);
        // -1 means that the list is loaded and lacks the name. While no list is loaded the answer
        // is -2, which later tests rely on.
        QCOMPARE(c.tagIndex(QStringLiteral("nothing")), -1);
        QCOMPARE(c.tagName(4), QStringLiteral("Text"));
        QCOMPARE(c.tagType(0), int(IWemCurrentTag::TagBool));
        QCOMPARE(c.tagType(2), int(IWemCurrentTag::TagLong));
        QCOMPARE(c.tagType(4), int(IWemCurrentTag::TagString));
        QCOMPARE(c.getBool(0), true);
        QCOMPARE(c.getInt(1), 3);
        QCOMPARE(c.getLong(2), 5000000000LL);
        QCOMPARE(c.getDouble(3), 0.1);
        QCOMPARE(c.getString(3), QStringLiteral("0.1"));
        QCOMPARE(c.readText(4), QStringLiteral("hello"));
        QCOMPARE(c.readValue(0), 1);
        // Outside the list: neutral answers.
        QCOMPARE(c.getString(6), QString());
        QCOMPARE(c.getInt(-1), 0);
        QCOMPARE(c.tagType(6), int(IWemCurrentTag::TagInt));
        QVERIFY(!c.isFault());
        // The state line is made of the object name, host and port, and it ends with a line break.
        QCOMPARE(c.stateText(), QStringLiteral("kvbus(127.0.0.1:%1)\n").arg(c.hostPort()));
    }

    void changedValueIsServedWithinOneCycle()
    {
        Loop loop;
        QVERIFY(loop.connect());
        loop.sim.setValue(QStringLiteral("M1_Sost"), 7);
        loop.sim.setValue(QStringLiteral("Text"), QStringLiteral("Привет"));
        // The simulator already has the new value, but the client serves its last reading until a
        // cycle has run.
        QCOMPARE(loop.client->getInt(1), 3);
        QVERIFY(loop.cycle());
        QCOMPARE(loop.client->getInt(1), 7);
        QCOMPARE(loop.client->getString(4), QStringLiteral("Привет"));
        // A quiet cycle asks only for the summary.
        const qint64 reads = loop.sim.requestCount(4);
        QVERIFY(loop.cycle());
        // The number is the command code: 4 fetches changed values, so an unchanged count shows
        // that an idle cycle costs no value request.
        QCOMPARE(loop.sim.requestCount(4), reads);
    }

    void changesAcrossSeveralFramesAndSplitPackets()
    {
        Loop loop;
        for (int i = 0; i < 20; ++i)
            loop.sim.addTag(QStringLiteral("Extra%1").arg(i), KvBusTag::ttINT, i);
        loop.sim.setMaxPerFrame(3);  // chunks of the list and change frames of 3
        loop.sim.setSplitFrames(true);
        QVERIFY(loop.connect());
        // Six fixture tags and twenty extra ones. In chunks of 3 the list takes nine frames, the
        // last of them with two entries.
        QCOMPARE(loop.client->tagCount(), 26);
        QCOMPARE(loop.client->getInt(loop.index("Extra19")), 19);
        // Ten changed tags at three to a frame need four change frames. Every second tag is left
        // alone, so a value applied to a neighbouring index would show in the comparison below.
        for (int i = 0; i < 20; i += 2)
            loop.sim.setValue(QStringLiteral("Extra%1").arg(i), 100 + i);
        QVERIFY(loop.cycle());
        for (int i = 0; i < 20; ++i)
            QCOMPARE(loop.client->getInt(loop.client->tagIndex(QStringLiteral("Extra%1").arg(i))),
                     i % 2 ? i : 100 + i);
    }

    void serverWithoutTagsIsReadyAndEmpty()
    {
        Loop loop;
        // An empty list is still a loaded list: the client is ready, and a lookup answers -1 and
        // not -2.
        loop.sim.clearTags();
        QVERIFY(loop.connect());
        QCOMPARE(loop.client->tagCount(), 0);
        QCOMPARE(loop.client->tagIndex(QStringLiteral("M1_Sost")), -1);
        QVERIFY(loop.cycle());
    }

    void writeGoesOutInTheNextCycle()
    {
        Loop loop;
        QVERIFY(loop.connect());
        loop.client->writeValue(loop.index("M1_Cmd"), 1);
        // One value is held for each tag until the next cycle, and the newest wins. The server
        // therefore gets a single write with 2 and does not see the 1.
        loop.client->writeValue(loop.index("M1_Cmd"), 2);  // replaces the first
        QCOMPARE(loop.client->getInt(loop.index("M1_Cmd")), 0);  // not before the server says so
        QVERIFY(loop.sim.writes().isEmpty());
        QVERIFY(loop.cycle());
        QCOMPARE(loop.sim.writes().size(), 1);
        QCOMPARE(loop.sim.writes().first().name, QStringLiteral("M1_Cmd"));
        QCOMPARE(loop.sim.valueOf(QStringLiteral("M1_Cmd")), QVariant(2));
        // The same step read the server's new value back.
        QCOMPARE(loop.client->getInt(loop.index("M1_Cmd")), 2);
    }

    // Three writes to the tags 1, 3 and 5, which are not neighbours, must share one frame, and
    // each value must still arrive at its own tag with its own type. The frame count is compared
    // with the count before, so only this cycle is measured.
    void writesTakeOneFrameWithIndexPrefixes()
    {
        Loop loop;
        QVERIFY(loop.connect());
        loop.client->setInt(1, 11);
        loop.client->setDouble(3, 2.5);
        loop.client->setInt(5, 12);
        const qint64 frames = loop.sim.writeFrames();
        QVERIFY(loop.cycle());
        QCOMPARE(loop.sim.writeFrames(), frames + 1);
        QCOMPARE(loop.sim.valueOf(QStringLiteral("M1_Sost")), QVariant(11));
        QCOMPARE(loop.sim.valueOf(QStringLiteral("Temp")), QVariant(2.5));
        QCOMPARE(loop.sim.valueOf(QStringLiteral("M1_Cmd")), QVariant(12));
    }

    void largeWritesAreSplitAtTheFrameSize()
    {
        Loop loop;
        for (int i = 0; i < 6; ++i)
            loop.sim.addTag(QStringLiteral("Long%1").arg(i), KvBusTag::ttSTRING);
        QVERIFY(loop.connect());
        // Six texts of 3000 bytes: a frame takes values while below 8192 bytes, so three.
        for (int i = 0; i < 6; ++i)
            loop.client->setString(loop.client->tagIndex(QStringLiteral("Long%1").arg(i)),
                                   QString(3000, QLatin1Char('a' + i)));
        const qint64 frames = loop.sim.writeFrames();
        QVERIFY(loop.cycle());
        // After two texts a frame holds about 6000 bytes and still takes a third; at about 9000 it
        // is closed. Six texts therefore fill two frames. All of them go out in the same cycle.
        QCOMPARE(loop.sim.writeFrames(), frames + 2);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(loop.sim.valueOf(QStringLiteral("Long%1").arg(i)).toString(),
                     QString(3000, QLatin1Char('a' + i)));
    }

    void textsAreCutOnACharacterBoundary()
    {
        Loop loop;
        loop.sim.addTag(QStringLiteral("Note"), KvBusTag::ttSTRING);
        QVERIFY(loop.connect());
        // 2-byte characters after one 1-byte one: the 4096-byte limit falls inside one.
        const QString text = QStringLiteral("x") + QString(3000, QChar(0x0416));
        loop.client->setString(loop.index("Note"), text);
        QVERIFY(loop.cycle());
        const QString sent = loop.sim.valueOf(QStringLiteral("Note")).toString();
        // 1 + 2047 * 2 = 4095 bytes; one more letter would make 4097 and pass the limit.
        QCOMPARE(sent, text.left(1 + 2047));
        // U+FFFD would be the trace of a letter cut in half and decoded by the server.
        QVERIFY(!sent.contains(QChar(0xFFFD)));
    }

    void longFilterIsCutOnACharacterBoundary()
    {
        Loop loop;
        loop.sim.start(0);
        // A client of its own, because the filter must be set before connecting and the fixture's
        // connect makes a new client. It is declared after the fixture and so is gone before the
        // simulator stops.
        KvBusClient client;
        client.setHostName(QStringLiteral("127.0.0.1"));
        client.setHostPort(loop.sim.port());
        client.setTagFilter(QStringLiteral("a") + QString(200, QChar(0x0416)));  // 401 bytes
        client.connectToHost();
        QVERIFY(client.isReady());
        // 401 bytes do not fit a one-byte length, so the text is cut to at most 254 bytes. 1 + 126
        // * 2 = 253, and another letter would make 255.
        QCOMPARE(loop.sim.lastFilter(), QStringLiteral("a") + QString(126, QChar(0x0416)));
    }

    // Converting a double outside the range of an integer type is undefined in C++, so the client
    // has to clamp before it converts. Values beyond the range go to the nearest end, NaN becomes
    // 0 and the rest are truncated towards zero, so -2.7 is sent as -2.
    void doublesSaturateWhenWrittenToIntegerTags_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<double>("written");
        QTest::addColumn<QVariant>("sent");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("int above range") << "M1_Cmd" << 1e12 << QVariant(std::numeric_limits<int>::max());
        QTest::newRow("int below range") << "M1_Cmd" << -1e12 << QVariant(std::numeric_limits<int>::min());
        QTest::newRow("int NaN") << "M1_Cmd" << std::nan("") << QVariant(0);
        QTest::newRow("int truncated") << "M1_Cmd" << -2.7 << QVariant(-2);
        QTest::newRow("long above range") << "Counter" << 1e30
                                          << QVariant::fromValue<qlonglong>(std::numeric_limits<qint64>::max());
        QTest::newRow("long -inf") << "Counter" << -inf
                                   << QVariant::fromValue<qlonglong>(std::numeric_limits<qint64>::min());
    }
    void doublesSaturateWhenWrittenToIntegerTags()
    {
        QFETCH(QString, tag);
        QFETCH(double, written);
        QFETCH(QVariant, sent);
        Loop loop;
        QVERIFY(loop.connect());
        loop.client->setDouble(loop.client->tagIndex(tag), written);
        QVERIFY(loop.cycle());
        QCOMPARE(loop.sim.valueOf(tag), sent);
    }

    void readOnlyStationRefusesEveryWritePath_data()
    {
        QTest::addColumn<int>("path");
        // One row for each of the five typed setters and the two untyped writes; the numbers match
        // the cases of the switch below.
        for (int p = 0; p < 7; ++p)
            QTest::newRow(qPrintable(QStringLiteral("path %1").arg(p))) << p;
    }
    void readOnlyStationRefusesEveryWritePath()
    {
        QFETCH(int, path);
        Loop loop;
        QVERIFY(loop.connect());
        loop.client->setReadOnlyTags(true);
        const int i = loop.index("M1_Cmd");
        switch (path) {
        case 0: loop.client->setBool(i, true); break;
        case 1: loop.client->setInt(i, 1); break;
        case 2: loop.client->setLong(i, 1); break;
        case 3: loop.client->setDouble(i, 1.0); break;
        case 4: loop.client->setString(i, QStringLiteral("1")); break;
        case 5: loop.client->writeValue(i, 1); break;
        case 6: loop.client->writeText(i, QStringLiteral("1")); break;
        }
        // A whole cycle has to pass before the empty log means anything, because an accepted write
        // would go out only then.
        QVERIFY(loop.cycle());
        QVERIFY(loop.sim.writes().isEmpty());
        // Switched off again, the same station writes.
        loop.client->setReadOnlyTags(false);
        // The log ends with exactly one write. The refused one was therefore dropped and not kept
        // back until the switch was turned off.
        loop.client->writeValue(i, 1);
        QVERIFY(loop.cycle());
        QCOMPARE(loop.sim.writes().size(), 1);
    }

    // The map of U1 starts in the tag ending in 0 and goes on in the one ending in 1, whose int 4
    // is added as the text "4". The tag ending in 3 does not follow directly, so its text stays
    // out. The double blank keeps an empty channel in its place. U2 has only a module and gets a
    // map without channels.
    void channelMapsFollowTheirContinuations()
    {
        Loop loop;
        loop.sim.addTag(QStringLiteral("U1.SYSTEM.CHANNELMAP.0"), KvBusTag::ttSTRING,
                        QStringLiteral("DIO1 ch1  ch3"));
        loop.sim.addTag(QStringLiteral("U1.SYSTEM.CHANNELMAP.1"), KvBusTag::ttINT, 4);
        loop.sim.addTag(QStringLiteral("U1.SYSTEM.CHANNELMAP.3"), KvBusTag::ttSTRING, QStringLiteral("never"));
        loop.sim.addTag(QStringLiteral("U2.SYSTEM.CHANNELMAP.0"), KvBusTag::ttSTRING, QStringLiteral("RKS"));
        QList<IOModChanMap *> maps;
        // This client is never connected and only shows that no list means no maps. The fixture's
        // connect replaces it right after.
        loop.client.reset(new KvBusClient);
        loop.client->channelMaps(maps);  // not connected: nothing
        QVERIFY(maps.isEmpty());
        QVERIFY(loop.connect());
        loop.client->channelMaps(maps);
        QCOMPARE(maps.size(), 2);
        QCOMPARE(maps.at(0)->module, QStringLiteral("DIO1"));
        QCOMPARE(maps.at(0)->channels, (QStringList{QStringLiteral("ch1"), QString(), QStringLiteral("ch3"),
                                                    QStringLiteral("4")}));
        QCOMPARE(maps.at(1)->module, QStringLiteral("RKS"));
        QVERIFY(maps.at(1)->channels.isEmpty());
        // The caller owns the maps that were added to its list.
        qDeleteAll(maps);
    }

    void tagSetCheckAgreesWithTheServer()
    {
        Loop loop;
        loop.client.reset(new KvBusClient);
        // Has to be set before the first connection, so the steps of the fixture's connect are
        // written out here; calling it would replace this client with one that lacks the setting.
        loop.client->setUseCRC(true);
        const int port = loop.sim.start(0);
        loop.client->setHostName(QStringLiteral("127.0.0.1"));
        loop.client->setHostPort(port);
        QObject::connect(loop.client->thread(), &ProviderThread::dataChanged, [&loop] { ++loop.steps; });
        loop.client->connectToHost();
        QVERIFY(loop.client->isReady());
        QVERIFY(!loop.client->thread()->tagSetChanged());
        // Command 6 is the request for the check, so the client really asked and did not merely
        // report no difference.
        QVERIFY(loop.sim.requestCount(6) >= 1);
        // Reported changes move the client's values and the server's together, so the check must
        // still agree afterwards. Text outside ASCII and a negative fraction would reveal a
        // difference in how the two sides encode values.
        loop.sim.setValue(QStringLiteral("Text"), QStringLiteral("Ёлка"));
        loop.sim.setValue(QStringLiteral("Temp"), -3.25);
        QVERIFY(loop.cycle());
        QVERIFY(!loop.client->thread()->tagSetChanged());

        // A change the server does not report: only the check finds it. Without
        // reloadOnWrgTags the client goes on with what it has.
        loop.sim.setValueQuietly(QStringLiteral("Text"), QStringLiteral("тихо"));
        QVERIFY(loop.cycle());
        QVERIFY(loop.client->thread()->tagSetChanged());
        QVERIFY(loop.client->isReady());
        QCOMPARE(loop.client->getString(4), QStringLiteral("Ёлка"));

        // With it, the client reconnects and reloads.
        loop.client->setReloadOnWrgTags(true);
        const int accepted = loop.sim.acceptedCount();
        QVERIFY(loop.failLink());
        QVERIFY(loop.reconnect());
        // Exactly one new connection: the reload cures the difference, and the client does not go
        // on reconnecting.
        QCOMPARE(loop.sim.acceptedCount(), accepted + 1);
        QCOMPARE(loop.client->getString(4), QStringLiteral("тихо"));
        QVERIFY(!loop.client->thread()->tagSetChanged());
    }

    // The station may change the link's parameters and reconnect while the thread is in a
    // connection step that reads them: the thread takes them whole (under a lock; a
    // build with ThreadSanitizer reports the race without it) and the last request wins.
    void parametersChangedDuringConnectionStepsTakeEffectWhole()
    {
        Loop loop;
        QVERIFY(loop.connect());
        const int rounds = 100;
        for (int i = 1; i <= rounds; ++i) {
            // The filter changes its length as well as its number, from one to five repeats, so a
            // filter put together from two settings would not equal any of those set.
            loop.client->setTagFilter(QStringLiteral("Фильтр %1 ").arg(i).repeated(1 + i % 5));
            loop.client->setUseCRC(i % 2 == 0);
            loop.client->connectToHost();
            // Moves the clock without waiting for the thread, so that the next change can meet it
            // in the middle of a connection step.
            WemClock::advance(ProviderThread::cycleMs);
        }
        const QString last = QStringLiteral("Фильтр %1 ").arg(rounds).repeated(1 + rounds % 5);
        QVERIFY(loop.reconnect());
        // The client may have become ready on the connection of an earlier request. Only the
        // filter seen by the server tells that the last one has taken effect. For round 100 that
        // is a single repeat, as 100 % 5 is 0.
        QVERIFY(advanceUntil([&] { return loop.sim.lastFilter() == last && loop.client->isReady(); }, 3000));
    }

    void reconnectsAboutFiveSecondsAfterThePeerDrops()
    {
        Loop loop;
        QVERIFY(loop.connect());
        loop.sim.dropConnections();
        QVERIFY(loop.failLink());
        QVERIFY(loop.client->isFault());
        QVERIFY(loop.client->stateText().endsWith(QStringLiteral("Ожидание переподключения...")));
        QCOMPARE(loop.client->faultText(), QStringLiteral("Нет связи с сервером данных!"));
        // Not ready from the first waiting cycle on.
        QVERIFY(advanceUntil([&] { return !loop.client->isReady(); }, 1000));
        // The old list is no longer offered: lookups say "not loaded" and reads give 0, although
        // the client had 3 before the drop.
        QCOMPARE(loop.client->tagIndex(QStringLiteral("M1_Sost")), -2);
        QCOMPARE(loop.client->getInt(1), 0);
        qint64 waited = 0;
        QVERIFY(loop.reconnect(&waited));
        // Counted only from here, after the clock may have moved on in the two waits above, and in
        // steps of 100 ms. That is why the range around five seconds is wide and starts below it.
        QVERIFY2(waited >= 4500 && waited <= 6500, qPrintable(QString::number(waited)));
        QCOMPARE(loop.client->getInt(loop.index("M1_Sost")), 3);
        QVERIFY(!loop.client->isFault());
    }

    void reloadFlagReconnectsOnlyWhenAsked()
    {
        Loop loop;
        QVERIFY(loop.connect());
        // A device that found "Added" absent asks again only once the serial has moved.
        const quint64 serial = loop.client->tagListSerial();
        QVERIFY(serial != 0);
        QCOMPARE(loop.client->tagIndex(QStringLiteral("Added")), -1);
        loop.sim.addTag(QStringLiteral("Added"), KvBusTag::ttINT, 9);  // raises the flag
        QVERIFY(loop.cycle());
        // The flag is noticed and remembered, but without the reload setting the client stays on
        // its six tags, and the serial stands still because the list was not replaced.
        QVERIFY(loop.client->thread()->tagSetChanged());
        QCOMPARE(loop.client->tagCount(), 6);  // goes on with the old list
        QCOMPARE(loop.client->tagListSerial(), serial);

        loop.client->setReloadOnWrgTags(true);
        QVERIFY(loop.failLink());
        QVERIFY(loop.reconnect());
        QCOMPARE(loop.client->tagCount(), 7);
        // The changed serial tells users of the client that indexes and earlier "not found"
        // answers belong to the old list and must be looked up again.
        QVERIFY(loop.client->tagListSerial() != serial);
        QCOMPARE(loop.client->getInt(loop.index("Added")), 9);
    }

    // Each row names the command whose next answer is spoilt, the way it is spoilt and the
    // beginning of the fault text expected. Both the frame around the data and the data inside it
    // are covered, such as counts that do not match the bytes.
    void malformedAnswerIsAFaultOfTheLink_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("fault");
        QTest::newRow("wrong magic") << 3 << int(KvBusSimServer::WrongMagic) << "Wrong magic";
        QTest::newRow("wrong request number") << 3 << int(KvBusSimServer::WrongRequestNumber) << "Wrong request number";
        QTest::newRow("bad crc") << 3 << int(KvBusSimServer::BadCrc) << "Bad CRC";
        // An answer to an earlier request is recognised by its number alone, so it ends in the
        // same fault as a wrong number.
        QTest::newRow("late answer") << 3 << int(KvBusSimServer::StaleAnswer) << "Wrong request number";
        QTest::newRow("frame longer than the buffers") << 4 << int(KvBusSimServer::TooLong) << "Frame longer";
        QTest::newRow("count beyond the bytes") << 4 << int(KvBusSimServer::CountTooLarge) << "1002 values in";
        // 245 is the code 0xF5 in decimal, one of the codes that the buffer refuses as a value.
        QTest::newRow("unknown value code") << 4 << int(KvBusSimServer::UnknownValueCode) << "Unknown value code: 245";
        QTest::newRow("change frame of 0 values") << 4 << int(KvBusSimServer::ZeroCount) << "Empty change frame";
        QTest::newRow("summary cut short") << 3 << int(KvBusSimServer::ShortPayload) << "Frame ends inside a field";
        QTest::newRow("write answer with bad crc") << 5 << int(KvBusSimServer::BadCrc) << "Bad CRC";
        QTest::newRow("tag-list chunk of 0 entries") << 2 << int(KvBusSimServer::ZeroCount) << "Empty tag-list chunk";
        QTest::newRow("tag-list chunk count beyond the bytes")
            << 2 << int(KvBusSimServer::CountTooLarge) << "Tag-list chunk of 1002 entries";
        QTest::newRow("announce answer cut short")
            << 1 << int(KvBusSimServer::ShortPayload) << "Frame ends inside a field";
    }
    void malformedAnswerIsAFaultOfTheLink()
    {
        QFETCH(int, command);
        QFETCH(int, how);
        QFETCH(QString, fault);
        Loop loop;
        // Two entries to a frame split the list of six tags into three chunks, so a chunk is
        // spoilt while others are still to come.
        loop.sim.setMaxPerFrame(2);
        // The commands 1 and 2 belong to opening the connection, so their answers must be spoilt
        // before connecting. The others are spoilt on a link that already works.
        const bool whileOpening = command <= 2;
        if (whileOpening) {
            loop.sim.malformNext(command, KvBusSimServer::Malformation(how));
            QVERIFY(!loop.connect());
            QCOMPARE(loop.state(), int(ProviderThread::Waiting));
            QCOMPARE(loop.client->tagIndex(QStringLiteral("M1_Sost")), -2);
        } else {
            QVERIFY(loop.connect());
            // Without changed values the client would not send command 4, and without the held
            // write below it would not send command 5, so the spoilt answer would never be used.
            loop.sim.setValue(QStringLiteral("M1_Sost"), 8);
            loop.sim.setValue(QStringLiteral("Temp"), 8.5);
            if (command == 5)
                loop.client->writeValue(loop.index("M1_Cmd"), 4);
            loop.sim.malformNext(command, KvBusSimServer::Malformation(how));
            WemClock::advance(ProviderThread::cycleMs);
            QVERIFY(QTest::qWaitFor([&] { return loop.state() == ProviderThread::Waiting; }, 10000));
        }
        // Not ready from the moment the link failed: the last values are no longer
        // offered as current ones, and nothing of the failed reading was applied.
        QVERIFY(!loop.client->isReady());
        QCOMPARE(loop.client->tagIndex(QStringLiteral("M1_Sost")), -2);
        QCOMPARE(loop.client->getInt(1), 0);
        QVERIFY(loop.client->isFault());
        // Only the beginning is compared, because some messages go on with details of the frame.
        QVERIFY2(loop.client->thread()->lastFault().startsWith(fault), qPrintable(loop.client->thread()->lastFault()));
        QVERIFY(loop.reconnect());
        // A link spoilt while opening never had the changes made, so the first values return.
        // Otherwise the new ones arrive with the reconnection, as the server kept them.
        QCOMPARE(loop.client->getInt(loop.index("M1_Sost")), whileOpening ? 3 : 8);
        QCOMPARE(loop.client->getDouble(loop.index("Temp")), whileOpening ? 0.1 : 8.5);
        QVERIFY(loop.cycle());
    }

    void silentServerTimesOutAfterOneSecond()
    {
        Loop loop;
        QVERIFY(loop.connect());
        // A delay of -1 makes the server stay silent while the connection stays open, so only the
        // client's own timeout can end the wait.
        loop.sim.setAnswerDelayMs(-1);
        qint64 waited = 0;
        QVERIFY(advanceUntil([&] { return loop.state() == ProviderThread::Waiting; }, 5000, 100, &waited));
        // The timeout is one second of clock time. The second on top allows for the cycle that
        // must come first and for the clock's steps of 100 ms.
        QVERIFY2(waited >= 1000 && waited <= 2000, qPrintable(QString::number(waited)));
        QCOMPARE(loop.client->thread()->lastFault(), QStringLiteral("Time Out"));
        loop.sim.setAnswerDelayMs(0);
        QVERIFY(loop.reconnect());
    }

    void writeOfAFailedFrameWaitsForTheNextConnection()
    {
        Loop loop;
        QVERIFY(loop.connect());
        loop.client->writeValue(loop.index("M1_Cmd"), 5);
        loop.sim.setCloseAfterAnswers(0);  // the write frame goes unanswered and unapplied
        // The link fails with the write still unconfirmed, so the client keeps it. The server did
        // not apply it, which the empty log shows, and so it must go out once the link is back.
        QVERIFY(loop.failLink());
        QVERIFY(loop.sim.writes().isEmpty());
        QVERIFY(loop.reconnect());
        QVERIFY(loop.cycle());
        QCOMPARE(loop.sim.writes().size(), 1);
        QCOMPARE(loop.sim.valueOf(QStringLiteral("M1_Cmd")), QVariant(5));
    }

    void heldWriteGivesWayToANewerOne()
    {
        Loop loop;
        QVERIFY(loop.connect());
        const int cmd = loop.index("M1_Cmd");
        loop.client->writeValue(cmd, 5);
        loop.sim.setAnswerDelayMs(-1);  // the server takes the write and never answers
        WemClock::advance(ProviderThread::cycleMs);
        // Waits in real time only. Moving the clock here could let the answer timeout pass, and
        // the link would fail before the second write is made.
        QVERIFY(QTest::qWaitFor([&] { return loop.sim.writes().size() == 1; }, 10000));
        // While the thread waits for the answer the list still stands, and the
        // operator's next write lands on it.
        QVERIFY(loop.client->isReady());
        loop.client->writeValue(cmd, 6);
        QVERIFY(loop.failLink());
        loop.sim.setAnswerDelayMs(0);
        QVERIFY(loop.reconnect());
        QVERIFY(loop.cycle());
        // The log holds the 5 from before the failure and the 6 from after it. The held 5 was
        // replaced, since sending it again would have undone the operator's later choice.
        QCOMPARE(loop.sim.writes().size(), 2);
        QCOMPARE(loop.sim.valueOf(QStringLiteral("M1_Cmd")), QVariant(6));
    }

    void writeTheServerAppliedIsNotSentAgain_data()
    {
        QTest::addColumn<int>("answerDelayMs");
        QTest::newRow("answer lost") << -1;
        // Real time: the answer comes when the client has long given up on the clock.
        QTest::newRow("answer late") << 1500;
    }
    // The server applied the write, but the client cannot know that when its wait runs out. It
    // keeps the write, reconnects and compares it with the value it reads; as both are 0x21, it
    // lets the write go. A command word must not act twice.
    void writeTheServerAppliedIsNotSentAgain()
    {
        QFETCH(int, answerDelayMs);
        Loop loop;
        QVERIFY(loop.connect());
        QSignalSpy lines(loop.client->thread(), &KvBusThread::logLine);
        loop.sim.setAnswerDelayMs(answerDelayMs);
        loop.client->writeValue(loop.index("M1_Cmd"), 0x21);
        QVERIFY(loop.failLink());
        QCOMPARE(loop.sim.writes().size(), 1);
        loop.sim.setAnswerDelayMs(0);
        QVERIFY(loop.reconnect());
        QVERIFY(loop.cycle());
        // The second cycle gives a resend that is merely late the chance to show up in the log.
        QVERIFY(loop.cycle());
        // The first reading after the reconnection shows the value: the command word was
        // applied once and is not applied again.
        QCOMPARE(loop.sim.writes().size(), 1);
        QCOMPARE(loop.sim.valueOf(QStringLiteral("M1_Cmd")), QVariant(0x21));
        QStringList texts;
        for (const QList<QVariant> &line : lines)
            texts << line.at(1).toString();
        // The log must name the held write exactly once, and must not report it as unsent, because
        // it did reach the server.
        QVERIFY2(texts.filter(QStringLiteral("held write")).size() == 1, qPrintable(texts.join('\n')));
        QVERIFY2(texts.filter(QStringLiteral("unsent")).isEmpty(), qPrintable(texts.join('\n')));
    }

    void heldWriteOlderThanTenSecondsIsDropped()
    {
        Loop loop;
        QVERIFY(loop.connect());
        loop.client->writeValue(loop.index("M1_Cmd"), 5);
        loop.sim.setCloseAfterAnswers(0);
        QVERIFY(loop.failLink());
        // The server stays silent: reconnections fail until the write is stale.
        loop.sim.setAnswerDelayMs(-1);
        // The condition never holds, so this only moves the clock by 11 seconds in steps of 250
        // ms, with real time for the thread between them. Its false answer is expected and
        // ignored. Eleven seconds lie just past the age at which a held write is given up.
        advanceUntil([] { return false; }, 11000, 250);
        loop.sim.setAnswerDelayMs(0);
        QVERIFY(loop.reconnect());
        QVERIFY(loop.cycle());
        QVERIFY(loop.sim.writes().isEmpty());
        // The tag keeps its first value: an old command must not act long after the operator gave
        // it.
        QCOMPARE(loop.sim.valueOf(QStringLiteral("M1_Cmd")), QVariant(0));
    }

    void readerNeverSeesAReplacedList()
    {
        // The GUI thread reads as fast as it can while the thread reloads its list again
        // and again; every answer is a value of the tag or a neutral one.
        Loop loop;
        QVERIFY(loop.connect());
        loop.client->setReloadOnWrgTags(true);
        QStringList seen;
        // Collects every answer that is neither the tag's value nor a neutral one. The index may
        // be 4 or -2 only; a -1 would mean that a lookup had searched an incomplete list.
        auto readAll = [&] {
            for (int k = 0; k < 200; ++k) {
                const QString text = loop.client->getString(4);
                if (!text.isEmpty() && text != QLatin1String("hello"))
                    seen << text;
                const int index = loop.client->tagIndex(QStringLiteral("text"));
                if (index != 4 && index != -2)
                    seen << QString::number(index);
            }
        };
        for (int round = 0; round < 4; ++round) {
            loop.sim.raiseReloadFlag();
            // The reading is done inside the condition, which is evaluated again and again while
            // waiting, so the reads overlap both the loss of the old list and the loading of the
            // new one.
            QVERIFY(advanceUntil(
                [&] {
                    readAll();
                    return loop.state() == ProviderThread::Waiting;
                },
                3000));
            QVERIFY(advanceUntil(
                [&] {
                    readAll();
                    return loop.state() == ProviderThread::Working && loop.client->isReady();
                },
                8000));
            QCOMPARE(loop.client->getString(4), QStringLiteral("hello"));
        }
        // Comparing the lists instead of testing for emptiness lets a failure show the difference.
        // The answers are collected and checked at the end, since a QCOMPARE inside the lambda
        // would leave only the lambda.
        QCOMPARE(seen, QStringList());
    }

    void isCreatableAndAnswersItsInterfaces()
    {
        // The class is created by its name, so the names must be registered first.
        registerComponentClasses();
        std::unique_ptr<Component> c(createComponent("KvBusClient"));
        QVERIFY(c);
        QVERIFY(qobject_cast<KvBusClient *>(c.get()));
        // Checks the full interface identifiers as well as the short name: both spellings must
        // lead to the interface, because qobject_cast asks by identifier.
        QVERIFY(c->qt_metacast("wem.dataprovider.IWemCurrentTag/1.0"));
        QVERIFY(c->qt_metacast("wem.dataprovider.IWemIOModChan/1.0"));
        QVERIFY(c->qt_metacast("wem.processcontroller.IWemProcessServer/1.0"));
        QVERIFY(c->qt_metacast("IWemCurrentTag"));
        QCOMPARE(c->property("tagFilter").toString(), QStringLiteral("*"));
        QCOMPARE(c->property("hostPort").toInt(), 0);
        // Not started: saving touches nothing and does not crash.
        static_cast<KvBusClient *>(c.get())->saveRuntimeSettings();
    }

    void talksToTheSimulatorProgram()
    {
        QTemporaryFile table;
        QVERIFY(table.open());
        // Each line gives a name, a type and a value that runs to the end of the line, so "two
        // words" needs no quotes. The line starting with # is a comment, which leaves M1_Sost at
        // index 0, Name at 1 and On at 2.
        table.write("# test table\nM1_Sost int 42\nName string two words\nOn bool on\n");
        // Closing writes the buffered text to disk before the other program reads it. The file
        // itself stays until the object is destroyed at the end of the test.
        table.close();
        QProcess sim;
        sim.setProgram(QStringLiteral(KVBUSSIM_PATH));
        sim.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--tags"), table.fileName()});
        sim.start();
        QVERIFY(sim.waitForStarted(10000));
        // With port 0 the program chooses the port itself and prints it, so the client can connect
        // only after this line has been read.
        QVERIFY(QTest::qWaitFor([&] { return sim.canReadLine(); }, 10000));
        const QString line = QString::fromUtf8(sim.readLine());
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)")).match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));

        {
            // The inner block ends the client before the program is questioned and told to quit,
            // so its thread does not see the server disappear.
            KvBusClient client;
            client.setHostName(QStringLiteral("127.0.0.1"));
            client.setHostPort(m.captured(1).toInt());
            client.connectToHost();
            QVERIFY(client.isReady());
            QCOMPARE(client.getInt(client.tagIndex(QStringLiteral("m1_sost"))), 42);
            QCOMPARE(client.getString(1), QStringLiteral("two words"));
            QCOMPARE(client.getBool(2), true);
            client.writeValue(0, 43);
            std::atomic_int steps{0};
            QObject::connect(client.thread(), &ProviderThread::dataChanged, [&steps] { ++steps; });
            WemClock::advance(ProviderThread::cycleMs);
            QVERIFY(QTest::qWaitFor([&] { return steps > 0; }, 10000));
            // The value comes back from the server after the write, so it proves the round trip;
            // the program is asked for it once more below, through its own input.
            QCOMPARE(client.getInt(0), 43);
        }
        sim.write("get M1_Sost\n");
        QVERIFY(QTest::qWaitFor([&] { return sim.canReadLine(); }, 10000));
        QCOMPARE(QString::fromUtf8(sim.readLine()).trimmed(), QStringLiteral("value M1_Sost 43"));
        sim.write("quit\n");
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitCode(), 0);
    }
};

WEM_TEST_MAIN(TestKvBusClient)
#include "tst_kvbusclient.moc"
