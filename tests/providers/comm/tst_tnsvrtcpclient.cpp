/*
 * Drives a TnSvrTcpClient and its worker thread against an in-process simulator, from connecting
 * and building the tag list to cyclic reading, writing and recovery. A test usually prepares the
 * simulator's tags and faults, goes online with bringOnline(), then moves the test clock: cycle()
 * for a step that finishes by itself, advanceUntil() where timeouts have to run out. The outcome
 * is judged from both ends, by the client's values and states and by the simulator's record of
 * commands and writes. The clock stands still between these calls, so whatever is set up there
 * meets the next step as a whole.
 */
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/component.h"
#include "core/wemclock.h"
#include "providers/comm/tnsvrtcpclient.h"
#include "providers/comm/tnsvrthread.h"
#include "tests/support/modalscript.h"
#include "tools/tnsvrsim/tnsvrsimserver.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A station connected over 127.0.0.1 to an in-process simulator. The thread's cycles and
// timeouts run on the test clock; the bytes go through real sockets.
struct Loopback
{
    // Declared before the client, so that it is also destroyed after it.
    TnSvrSimServer sim;
    std::unique_ptr<TnSvrTcpClient> client{new TnSvrTcpClient};

    Loopback()
    {
        client->setObjectName(QStringLiteral("TnSvr"));
        client->setHostName(QStringLiteral("127.0.0.1"));
        // The filter "*" takes in every tag, so the indexes are those of the simulator's table.
        client->setTagFilter(QStringLiteral("*"));
    }
    ~Loopback() { client.reset(); } // stops the thread while the simulator still answers

    TnSvrThread *thread() const { return client->thread(); }
    bool listen()
    {
        // Port 0 lets the system pick a free port. The number is known only once the simulator
        // listens, so the client gets it afterwards.
        if (!sim.listen(0))
            return false;
        client->setHostPort(sim.port());
        return true;
    }
};

// A line exactly as given, with no check text added: for answers that carry none, and for those
// whose check text is meant to be missing or bad.
QByteArray rawLine(const QByteArray &text)
{
    return text + "\r\n";
}

} // namespace

// The helpers verify with QTRY; a failure there ends the calling test too.
#define CHECKED(call)                        \
    do {                                     \
        call;                                \
        if (QTest::currentTestFailed())      \
            return;                          \
    } while (false)

class TestTnSvrTcpClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<Loopback> net;

    // One cycle: the clock moves on by a cycle, and the test goes on once the thread has
    // finished the step that follows. No time passes during the step, so no answer is late.
    void cycle()
    {
        // The count is taken before the clock moves. Taken afterwards, it might already include
        // the step, and the wait would then be for a step that no clock movement brings.
        const int before = net->thread()->stepCount();
        WemClock::advance(ProviderThread::cycleMs);
        // The limit is in real time, because the thread and the sockets work in real time even
        // though the clock is virtual.
        QTRY_VERIFY_WITH_TIMEOUT(net->thread()->stepCount() > before, 20000);
    }
    // Moves the clock on in slices, events processed between them, until the condition
    // holds: for waits that time out on the clock. Answers the virtual time it took.
    template<typename Condition>
    qint64 advanceUntil(Condition done, qint64 limitMs = 60000)
    {
        const qint64 start = WemClock::elapsedMs();
        while (!done()) {
            // The limit counts virtual time: 60000 ms in slices of 100 are about 600 turns, so a
            // hopeless wait ends after a few real seconds.
            if (WemClock::elapsedMs() - start > limitMs) {
                // QFAIL would do a plain return, which a function with a result cannot have. This
                // call only records the failure, so the loop is left by hand and the caller runs
                // on.
                QTest::qFail("the condition did not come true in time", __FILE__, __LINE__);
                break;
            }
            WemClock::advance(100);
            // The short real wait lets the simulator handle its sockets here and gives the worker
            // thread time to react before the clock moves again.
            QTest::qWait(3);
        }
        return WemClock::elapsedMs() - start;
    }
    // Connected, list built and the first values read.
    void bringOnline()
    {
        QVERIFY(net->listen());
        net->client->connectToHost();
        // connectToHost() comes back with the link working but no list yet. The list is built and
        // read in the first step, so until cycle() the names answer TagsNotLoaded.
        QCOMPARE(net->thread()->currentState(), int(ProviderThread::Working));
        QVERIFY(!net->client->isReady());
        QCOMPARE(net->client->tagIndex(QStringLiteral("A")), int(IWemCurrentTag::TagsNotLoaded));
        CHECKED(cycle());
        QVERIFY2(net->client->isReady(), qPrintable(net->thread()->lastFault()));
    }
    // The tests address these tags by their place: Zero is 0, A is 1, B is 2, Flag is 3 and the
    // Cyrillic one is 4. Zero fills index 0, which is never written, so that A and B can be.
    void standardTags()
    {
        net->sim.addTag(QStringLiteral("Zero"), 5);
        net->sim.addTag(QStringLiteral("A"), 1);
        net->sim.addTag(QStringLiteral("B"), -2);
        net->sim.addTag(QStringLiteral("Flag"), 0, true);
        net->sim.addTag(QStringLiteral("Силос1.Уровень"), 300);
    }

private slots:
    void init()
    {
        // Each test and each data row gets a fresh simulator and client, so counts of commands and
        // connections start at 0.
        net.reset(new Loopback);
    }
    void cleanup()
    {
        net.reset();
    }

    void valuesAreServedAndChangesArriveWithinOneCycle()
    {
        standardTags();
        CHECKED(bringOnline());
        TnSvrTcpClient &c = *net->client;
        QCOMPARE(c.tagCount(), 5);
        QCOMPARE(c.tagIndex(QStringLiteral("b")), 2);
        QCOMPARE(c.tagIndex(QStringLiteral("силос1.уровень")), 4);
        QCOMPARE(c.tagIndex(QStringLiteral("none")), int(IWemCurrentTag::NoSuchTag));
        QCOMPARE(c.tagName(4), QStringLiteral("Силос1.Уровень"));
        QCOMPARE(c.getInt(0), 5);
        QCOMPARE(c.getInt(2), -2);
        QCOMPARE(c.getLong(2), qint64(-2));
        QCOMPARE(c.getDouble(4), 300.0);
        QCOMPARE(c.getString(2), QStringLiteral("-2"));
        QCOMPARE(c.getBool(1), true);
        QCOMPARE(c.tagType(1), int(IWemCurrentTag::TagInt));
        // With five tags, 5 is the first index outside the list; it reads as 0, and -1 below as an
        // empty text.
        QCOMPARE(c.getInt(5), 0);
        QCOMPARE(c.getString(-1), QString());
        QVERIFY(c.isOnline());
        QVERIFY(!c.isFault());

        // One value changes upward and one turns from 300 to -300, so both signs pass through the
        // reading of changes.
        net->sim.setValue(QStringLiteral("A"), 77);
        net->sim.setValue(QStringLiteral("Силос1.Уровень"), -300);
        CHECKED(cycle());
        QCOMPARE(c.readValue(1), 77);
        QCOMPARE(c.readValue(4), -300);
        // The check text matched: only changes are asked for after the first reading.
        QCOMPARE(net->sim.commandCount(QStringLiteral("GETALL")), 1);
        // The step in bringOnline() made the one full reading; the step after it asked for changes
        // instead.
        QCOMPARE(net->sim.commandCount(QStringLiteral("GETCHG")), 1);
        QCOMPARE(net->sim.commandCount(QStringLiteral("GETPROPS")), 1);
        QVERIFY(net->sim.commandCount(QStringLiteral("GETMSG")) == 0); // setting off
    }

    // The benchmark's load: the simulator moves a given number of tags on by one each
    // cycle, walking round the table, and the client sees exactly those.
    void simulatedChangesWalkRoundTheTable()
    {
        for (int i = 0; i < 5; ++i)
            net->sim.addTag(QStringLiteral("T%1").arg(i), i * 10);
        CHECKED(bringOnline());
        // The values are kept before the changes are switched on, since the check below is on how
        // far each tag moved.
        QVector<int> before;
        for (int i = 0; i < 5; ++i)
            before << net->client->readValue(i);
        // Three tags move in each cycle: the first cycle takes 0, 1 and 2, the second 3, 4 and
        // again 0.
        net->sim.setChangesPerCycle(3);
        CHECKED(cycle());
        CHECKED(cycle());
        // Six steps over five tags: the first tag twice, every other once.
        const QVector<int> moved{2, 1, 1, 1, 1};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(net->client->readValue(i) - before.at(i), moved.at(i));
    }

    void pagedAnswersAndSplitLinesAreAssembled()
    {
        for (int i = 0; i < 25; ++i)
            net->sim.addTag(QStringLiteral("Т%1").arg(i), i * 1000 - 7000);
        // 25 tags in pages of 4 make six full pages and a last one with a single tag, for names
        // and values alike.
        net->sim.setPageSize(4);
        // Pieces of 3 bytes cut the two-byte Cyrillic letters in half.
        net->sim.setSplitBytes(3);
        CHECKED(bringOnline());
        QCOMPARE(net->client->tagCount(), 25);
        for (int i = 0; i < 25; ++i) {
            QCOMPARE(net->client->tagName(i), QStringLiteral("Т%1").arg(i));
            // The values run from -7000 to 17000, so a page put in at the wrong index shows as a
            // wrong number.
            QCOMPARE(net->client->readValue(i), i * 1000 - 7000);
        }
    }

    void operatorWriteGoesOutInTheNextCycle()
    {
        standardTags();
        CHECKED(bringOnline());
        TnSvrTcpClient &c = *net->client;
        // Both writes are made while the clock stands still, so they meet the same step and only
        // the second is left to send.
        c.writeValue(1, 10);
        c.writeValue(1, 42); // replaces the first one
        QCOMPARE(c.readValue(1), 1); // a read never answers a value not yet sent
        CHECKED(cycle());
        QCOMPARE(net->sim.writes().size(), 1);
        QCOMPARE(net->sim.writes().at(0).name, QStringLiteral("A"));
        QCOMPARE(net->sim.writes().at(0).value, 42);
        QCOMPARE(c.readValue(1), 42); // read back in the same step
        CHECKED(cycle());
        QCOMPARE(net->sim.writes().size(), 1); // sent once
    }

    void refusedWriteIsSentAgain()
    {
        standardTags();
        CHECKED(bringOnline());
        // A refusal is an answer, so the link stays up, but it does not settle the write: the tag
        // still owes its line and sends it in the next step.
        net->sim.setRefuseWrites(true);
        net->client->writeValue(2, 9);
        CHECKED(cycle());
        // One command in this step: the refused line is not repeated until the next cycle.
        QCOMPARE(net->sim.commandCount(QStringLiteral("WNM")), 1);
        QVERIFY(net->client->isReady()); // not a fault
        net->sim.setRefuseWrites(false);
        CHECKED(cycle());
        QCOMPARE(net->sim.commandCount(QStringLiteral("WNM")), 2);
        QCOMPARE(net->sim.value(QStringLiteral("B")), 9);
    }

    void writesThatMustNotGoOut_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("readOnly");
        // Every setter has its own row, so that one which goes round the read-only setting is
        // found by name.
        const char *paths[] = {"writeValue", "writeText", "setBool", "setInt", "setLong", "setDouble", "setString"};
        for (const char *p : paths)
            QTest::newRow(qPrintable(QStringLiteral("read-only %1").arg(QLatin1String(p)))) << QString::fromLatin1(p) << true;
        QTest::newRow("index 0") << "index0" << false;
        QTest::newRow("index past the list") << "pastEnd" << false;
        // "3x" must not be cut to 3, nor "3.5" below rounded or truncated; such texts are dropped
        // whole.
        QTest::newRow("text that is no number") << "badText" << false;
        QTest::newRow("text with a fraction") << "fraction" << false;
    }
    void writesThatMustNotGoOut()
    {
        QFETCH(QString, path);
        QFETCH(bool, readOnly);
        standardTags();
        CHECKED(bringOnline());
        TnSvrTcpClient &c = *net->client;
        // Set on a client that is already online, so the setting has to act on the next write
        // without a new connection.
        c.setReadOnlyTags(readOnly);
        // A holds 1, and each of these paths would turn it into 3, or into 0 for setBool, so a
        // write that slips through shows in the value as well as in the command count.
        if (path == QLatin1String("writeValue")) c.writeValue(1, 3);
        else if (path == QLatin1String("writeText")) c.writeText(1, QStringLiteral("3"));
        else if (path == QLatin1String("setBool")) c.setBool(1, false);
        else if (path == QLatin1String("setInt")) c.setInt(1, 3);
        else if (path == QLatin1String("setLong")) c.setLong(1, 3);
        else if (path == QLatin1String("setDouble")) c.setDouble(1, 3.0);
        else if (path == QLatin1String("setString")) c.setString(1, QStringLiteral("3"));
        else if (path == QLatin1String("index0")) c.writeValue(0, 3);
        else if (path == QLatin1String("pastEnd")) c.writeValue(5, 3);
        else if (path == QLatin1String("badText")) c.writeText(1, QStringLiteral("3x"));
        else if (path == QLatin1String("fraction")) c.writeText(1, QStringLiteral("3.5"));
        CHECKED(cycle());
        QCOMPARE(net->sim.commandCount(QStringLiteral("WNM")), 0);
        // Zero is checked too, because the write to index 0 would land there.
        QCOMPARE(net->sim.value(QStringLiteral("Zero")), 5);
        QCOMPARE(net->sim.value(QStringLiteral("A")), 1);
    }

    void typedSettersConvertToTheInt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("sent");
        QTest::newRow("double truncated") << "double" << 2.9 << 2;
        QTest::newRow("negative double truncated toward zero") << "double" << -2.9 << -2;
        // Converting a double outside the range of int is undefined in C++, so the limits have to
        // be applied before the conversion; the same goes for NaN and infinity.
        QTest::newRow("double above the range saturates") << "double" << 1e12 << std::numeric_limits<int>::max();
        QTest::newRow("double below the range saturates") << "double" << -1e12 << std::numeric_limits<int>::min();
        QTest::newRow("NaN gives 0") << "double" << std::nan("") << 0;
        QTest::newRow("infinity saturates") << "double" << HUGE_VAL << std::numeric_limits<int>::max();
        // 0x100000005 is 2^32 + 5: the upper part falls away and 5 is left, unlike a double, which
        // stops at the limit. The number fits a double exactly, so the column does not change it.
        QTest::newRow("long gives its low 32 bits") << "long" << double(0x100000005LL) << 5;
        QTest::newRow("bool true") << "bool" << 1.0 << 1;
        QTest::newRow("decimal text") << "string" << -12.0 << -12;
    }
    void typedSettersConvertToTheInt()
    {
        QFETCH(QString, path);
        QFETCH(double, number);
        QFETCH(int, sent);
        standardTags();
        CHECKED(bringOnline());
        TnSvrTcpClient &c = *net->client;
        c.setInt(1, 12345); // something else first, so that the sent value shows
        CHECKED(cycle());
        if (path == QLatin1String("double")) c.setDouble(1, number);
        else if (path == QLatin1String("long")) c.setLong(1, qint64(number));
        else if (path == QLatin1String("bool")) c.setBool(1, number != 0);
        else if (path == QLatin1String("string")) c.setString(1, QString::number(qint64(number)));
        CHECKED(cycle());
        // The first write is the 12345 from above, the second the one under test.
        QCOMPARE(net->sim.writes().size(), 2);
        QCOMPARE(net->sim.writes().last().value, sent);
    }

    void flagTagsReportReadsAndWrites()
    {
        standardTags();
        CHECKED(bringOnline());
        TnSvrTcpClient &c = *net->client;
        QCOMPARE(c.readValue(1), 1); // no flag: nothing to report
        // Two reads before the step make one report: what is owed is a state of the tag, not a
        // count of reads.
        c.readValue(3);
        c.readValue(3);
        CHECKED(cycle());
        QCOMPARE(net->sim.flagReports().size(), 1);
        QCOMPARE(net->sim.flagReports().at(0).name, QStringLiteral("Flag"));
        QCOMPARE(net->sim.flagReports().at(0).state, 1);

        // Clears the report of the read, so that the one report expected below can only be that of
        // the write.
        net->sim.clearLog();
        c.writeValue(3, 1);
        CHECKED(cycle());
        const QStringList lines = net->sim.commands();
        // Answers the place of the first command with this prefix, or -1 when none was sent.
        const auto position = [&lines](const QString &prefix) {
            for (int i = 0; i < lines.size(); ++i)
                if (lines.at(i).startsWith(prefix))
                    return i;
            return -1;
        };
        // The blank at the end closes the value field; without it a value such as 10 or 1A would
        // match too.
        const int wnm = position(QStringLiteral("WNM 3 1 "));
        const int setFlag = position(QStringLiteral("SETFLAG 3 2 "));
        // The value line has to come first, so that the server has the new value when it hears of
        // the write.
        QVERIFY2(wnm >= 0 && setFlag > wnm, qPrintable(lines.join(QLatin1String(" | "))));
        QCOMPARE(net->sim.flagReports().size(), 1);
        QCOMPARE(net->sim.flagReports().at(0).state, 2);
        CHECKED(cycle());
        QCOMPARE(net->sim.flagReports().size(), 1); // said once
    }

    void reloadMessageRebuildsTheList()
    {
        standardTags();
        // Asking for messages is off unless this is set; the first test counts no GETMSG without
        // it.
        net->client->setReloadOnWrgTags(true);
        CHECKED(bringOnline());
        QCOMPARE(net->sim.commandCount(QStringLiteral("GETMSG")), 0); // not before the list stands
        CHECKED(cycle());
        QCOMPARE(net->sim.commandCount(QStringLiteral("GETMSG")), 1);
        QVERIFY(net->client->isReady());
        // A device that found "New" absent asks again only once the serial has moved.
        QCOMPARE(net->client->tagIndex(QStringLiteral("New")), int(IWemCurrentTag::NoSuchTag));
        // The serial must stay the same through an ordinary cycle, or a device would look up its
        // missing names again all the time.
        const quint64 serial = net->client->tagListSerial();
        QVERIFY(serial != 0);
        CHECKED(cycle());
        QCOMPARE(net->client->tagListSerial(), serial);

        net->sim.addTag(QStringLiteral("New"), 8);
        // The message is only read in the next step, which then gives up the list; from there
        // until the new list stands, names answer TagsNotLoaded.
        net->sim.raiseReload();
        CHECKED(cycle());
        QVERIFY(!net->client->isReady());
        QCOMPARE(net->client->tagIndex(QStringLiteral("A")), int(IWemCurrentTag::TagsNotLoaded));
        QVERIFY(net->client->isFault());
        // The rebuild goes by way of a fault and a second connection, so the wait between the two
        // has to run out on the clock and one cycle() is not enough.
        advanceUntil([&] { return net->client->isReady(); });
        QCOMPARE(net->sim.connectionCount(), 2);
        QCOMPARE(net->client->tagCount(), 6);
        // The new list has a new serial, which tells the device to ask for "New" again; it now
        // finds the tag last, at index 5.
        QVERIFY(net->client->tagListSerial() != serial);
        QCOMPARE(net->client->readValue(net->client->tagIndex(QStringLiteral("new"))), 8);
    }

    void message400StopsAskingForGood()
    {
        standardTags();
        net->client->setReloadOnWrgTags(true);
        // An answer with this text ends the asking for as long as the link stands.
        net->sim.setMessageText(QStringLiteral("400 no messages"));
        CHECKED(bringOnline());
        CHECKED(cycle());
        CHECKED(cycle());
        CHECKED(cycle());
        // Of the four steps the first builds the list without asking, the second asks once and
        // gets the 400, and the other two stay quiet.
        QCOMPARE(net->sim.commandCount(QStringLiteral("GETMSG")), 1);
        QVERIFY(net->client->isReady());
    }

    void checkTextMismatchFallsBackToFullReadings()
    {
        standardTags();
        CHECKED(bringOnline());
        // The simulator's values are still right and only its check text is wrong, which to the
        // client looks like a change it has missed.
        net->sim.setCheckTextOverride(QStringLiteral("DEAD0"));
        CHECKED(cycle()); // changes read; the check fails
        QCOMPARE(net->sim.commandCount(QStringLiteral("GETALL")), 1);
        CHECKED(cycle());
        CHECKED(cycle());
        // As long as the check fails, each step reads everything: one full reading from the start
        // and two from these cycles make 3.
        QCOMPARE(net->sim.commandCount(QStringLiteral("GETALL")), 3);
        net->sim.setCheckTextOverride(QString());
        CHECKED(cycle()); // a full reading that checks
        const int changes = net->sim.commandCount(QStringLiteral("GETCHG"));
        // After the full reading that checked, the client goes back to asking for changes: GETALL
        // stays at 4 and GETCHG goes up by one.
        CHECKED(cycle());
        QCOMPARE(net->sim.commandCount(QStringLiteral("GETALL")), 4);
        QCOMPARE(net->sim.commandCount(QStringLiteral("GETCHG")), changes + 1);
        QVERIFY(net->client->isReady());
    }

    void missingCheckTextForcesFullReadings()
    {
        standardTags();
        CHECKED(bringOnline());
        // The replaced line does not carry the code the client waits for, so each of the three
        // tries runs out on the clock. That is why advanceUntil() is used here and not cycle().
        net->sim.replaceAnswer(QStringLiteral("GETCRC"), rawLine("999 nothing"), 3);
        net->sim.setValue(QStringLiteral("A"), 4);
        // One GETCRC of the first reading, three unanswered, then the next reading's.
        advanceUntil([&] { return net->sim.commandCount(QStringLiteral("GETCRC")) >= 5; });
        QCOMPARE(net->client->readValue(1), 4);
        // One reading of changes went without its check text, and the next one is a full reading,
        // so GETCHG stays at 1.
        QCOMPARE(net->sim.commandCount(QStringLiteral("GETCHG")), 1);
        advanceUntil([&] { return net->sim.commandCount(QStringLiteral("GETALL")) >= 2; });
        QTRY_VERIFY(net->client->isReady());
    }

    void reconnectsAboutFiveSecondsAfterThePeerDrops()
    {
        standardTags();
        CHECKED(bringOnline());
        net->sim.dropClients();
        advanceUntil([&] { return net->thread()->currentState() == ProviderThread::Waiting; });
        QVERIFY(net->client->isFault());
        QVERIFY(!net->client->isReady());
        // Without a link the last value is not served any more: A held 1 and reads as 0.
        QCOMPARE(net->client->readValue(1), 0);
        QCOMPARE(net->client->tagIndex(QStringLiteral("A")), int(IWemCurrentTag::TagsNotLoaded));
        QVERIFY(net->client->stateText().endsWith(QStringLiteral("Ожидание переподключения...")));
        // The clock moves on while the thread works in real time: on a loaded machine it
        // would run far ahead of a thread that is slow to wake. So: short of five seconds
        // in the usual slices (no reconnection yet), then in slices of 2 ms, each with
        // real time for the thread to act.
        const qint64 start = WemClock::elapsedMs();
        advanceUntil([&] { return WemClock::elapsedMs() - start >= 4800; });
        // Still the first connection at 4800 ms: the reconnection must not come early.
        QCOMPARE(net->sim.connectionCount(), 1);
        // The bound of 7000 ms ends the loop when no reconnection comes at all; the check below
        // then fails and prints the time waited.
        while (net->sim.connectionCount() < 2 && WemClock::elapsedMs() - start <= 7000) {
            WemClock::advance(2);
            QTest::qWait(5);
        }
        const qint64 waited = WemClock::elapsedMs() - start;
        // The wait is five seconds; the upper bound leaves room for the thread to wake and
        // connect.
        QVERIFY2(waited > 5000 && waited <= 6100, qPrintable(QString::number(waited)));
        advanceUntil([&] { return net->client->isReady(); });
        QCOMPARE(net->client->readValue(1), 1);
        QVERIFY(!net->client->isFault());
    }

    void serverWithoutGreetingIsRetried()
    {
        standardTags();
        net->sim.setGreeting(false);
        QVERIFY(net->listen());
        // connectToHost spins until the thread has given up on the greeting.
        QTimer clock;
        // The call blocks this test until the greeting times out, so nobody else could move the
        // clock. The timer does it from the events handled inside that call.
        connect(&clock, &QTimer::timeout, [] { WemClock::advance(100); });
        clock.start(3);
        net->client->connectToHost();
        // Stopped at once, or the timer and advanceUntil() would both push the clock on.
        clock.stop();
        QCOMPARE(net->thread()->currentState(), int(ProviderThread::Waiting));
        QVERIFY(net->thread()->lastFault().contains(QStringLiteral("greeting")));
        net->sim.setGreeting(true);
        advanceUntil([&] { return net->client->isReady(); });
        // The first connection is the one given up for want of a greeting, the second the one that
        // serves.
        QCOMPARE(net->sim.connectionCount(), 2);
    }

    void filterWithControlCharacterIsNeverSent_data()
    {
        QTest::addColumn<QString>("filter");
        // Commands end at the line end, so a filter sent as it stands would reach the server as
        // two lines, the second of them a write to tag 1.
        QTest::newRow("line feed") << QStringLiteral("A*\nWNM 1 0 0");
        QTest::newRow("carriage return") << QStringLiteral("A*\rFIXALL");
        QTest::newRow("vertical tab") << QStringLiteral("A*\vFIXALL");
    }
    void filterWithControlCharacterIsNeverSent()
    {
        QFETCH(QString, filter);
        standardTags();
        net->client->setTagFilter(filter);
        QVERIFY(net->listen());
        net->client->connectToHost();
        advanceUntil([&] { return net->thread()->currentState() == ProviderThread::Waiting; });
        QVERIFY(!net->client->isReady());
        // The fault names the filter, so it can be told apart from a server that does not answer.
        QVERIFY(net->thread()->lastFault().contains(QStringLiteral("filter")));
        // The refusal comes before the sending: not even a shortened filter goes out.
        QCOMPARE(net->sim.commandCount(QStringLiteral("SETFILTER")), 0);
        QCOMPARE(net->sim.commandCount(QStringLiteral("WNM")), 0);
        QCOMPARE(net->sim.commandCount(QStringLiteral("FIXALL")), 0);
    }

    void filterSelectsTheTags()
    {
        standardTags();
        // The semicolon separates two patterns. The list is numbered anew from the tags that
        // match, so A moves from 1 to 0 and the Cyrillic tag from 4 to 1.
        net->client->setTagFilter(QStringLiteral("A;Сил*"));
        CHECKED(bringOnline());
        QCOMPARE(net->client->tagCount(), 2);
        QCOMPARE(net->client->tagName(0), QStringLiteral("A"));
        QCOMPARE(net->client->readValue(1), 300);
    }

    // Every row breaks the link for good (the same fault on every try): the provider shows
    // the fault, is not ready, reconnects, and has applied nothing of the bad reading.
    void malformedInputIsAFaultOfTheLink_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("corruptCrc");
        // True for faults met while the list is being built, false for those that hit a client
        // already online.
        QTest::addColumn<bool>("onBuild");

        // Builds an answer with a correct check text, so that these rows fail by their content and
        // not already by the check.
        const auto page = [](int code, const char *data, bool last = true) {
            return TnSvrSimServer::protectedLine(code, QString::fromLatin1(data), last);
        };
        QTest::newRow("wrong CRC") << "" << QByteArray() << 1000 << false;
        // With four tags in pages of two, GETALL 2 asks for the second page. The first page is
        // answered properly, which is what makes a half applied reading possible.
        QTest::newRow("CRC not hexadecimal") << "GETALL 2" << rawLine("106 2#2!B;C=XYZ") << 0 << false;
        QTest::newRow("no marker") << "GETALL 2" << rawLine("106 2#2!B;C") << 0 << false;
        QTest::newRow("values count not hexadecimal") << "GETALL 2" << page(106, "zz#2!B;C") << 0 << false;
        QTest::newRow("more values counted than came") << "GETALL 2" << page(106, "5#2!B;C") << 0 << false;
        QTest::newRow("fewer values counted than came") << "GETALL 2" << page(106, "1#2!B;C") << 0 << false;
        QTest::newRow("empty page with more to follow") << "GETALL 2" << page(106, "0", false) << 0 << false;
        // Index 2 is due and the page goes back to 0 with more to follow; accepting it could keep
        // the reading going without an end.
        QTest::newRow("page that does not move on") << "GETALL 2" << page(106, "1#0!7", false) << 0 << false;
        // 7FFFFFFF would be 2147483647 tags; the count has to end in a fault and not in a table of
        // that size.
        QTest::newRow("huge tag count") << "CREATETAGLIST" << rawLine("103 7FFFFFFF") << 0 << true;
        QTest::newRow("negative tag count") << "CREATETAGLIST" << rawLine("103 -5") << 0 << true;
        QTest::newRow("tag count not hexadecimal") << "CREATETAGLIST" << rawLine("103 12G") << 0 << true;
        QTest::newRow("names count not hexadecimal") << "GETTAGLIST" << page(104, "x#0!A;B;C;D") << 0 << true;
        QTest::newRow("more names counted than came") << "GETTAGLIST" << page(104, "9#0!A;B") << 0 << true;
        // The names begin at 1 where 0 was asked for, so tag 0 would be left without a name.
        QTest::newRow("names page for another index") << "GETTAGLIST" << page(104, "2#1!A;B", false) << 0 << true;
        QTest::newRow("filter answer not OK") << "SETFILTER" << rawLine("101 NO") << 0 << true;
        // Longer than the bound and still without its end: read in pieces and given up.
        QTest::newRow("line longer than the bound")
            << "GETALL 2" << QByteArray("106 ") + QByteArray(TnSvrThread::maxLineBytes + 100000, 'A') + "\r\n" << 0 << false;
    }
    void malformedInputIsAFaultOfTheLink()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, answer);
        QFETCH(int, corruptCrc);
        QFETCH(bool, onBuild);
        for (int i = 0; i < 4; ++i)
            net->sim.addTag(QStringLiteral("T%1").arg(i), i + 1);
        net->sim.setPageSize(2);
        // Full readings every cycle, so that a bad second page meets a good first one.
        net->sim.setCheckTextOverride(QStringLiteral("0"));

        if (onBuild) {
            // With -1 the answer is replaced on every request, so the reconnections meet the same
            // fault until clearReplacements().
            net->sim.replaceAnswer(command, answer, -1);
            QVERIFY(net->listen());
            net->client->connectToHost();
            advanceUntil([&] { return net->thread()->currentState() == ProviderThread::Waiting; });
        } else {
            CHECKED(bringOnline());
            QCOMPARE(net->client->readValue(0), 1);
            // All values change together with the fault, while the clock stands still. The first
            // page of the next reading therefore brings 100 and 101, which must not appear among
            // the tags.
            for (int i = 0; i < 4; ++i)
                net->sim.setValue(QStringLiteral("T%1").arg(i), 100 + i);
            if (corruptCrc)
                net->sim.setCorruptCrc(corruptCrc);
            else
                net->sim.replaceAnswer(command, answer, -1);
            advanceUntil([&] { return net->thread()->currentState() == ProviderThread::Waiting; });
            // The first page came intact and still did not reach the tags.
            QCOMPARE(net->thread()->tagSnapshot(0).value, 1);
            // The snapshot comes from the thread's table and not through the client, which reads
            // as 0 without a link and would hide a value applied too soon.
            QCOMPARE(net->thread()->tagSnapshot(1).value, 2);
        }
        QVERIFY(!net->thread()->lastFault().isEmpty());
        QVERIFY(net->client->isFault());
        QVERIFY(!net->client->isReady());
        QCOMPARE(net->client->readValue(0), 0);
        QCOMPARE(net->client->tagIndex(QStringLiteral("T0")), int(IWemCurrentTag::TagsNotLoaded));
        QVERIFY(net->thread()->tagSnapshot(0).value <= 1);

        // The peer mends its ways; the next connection serves everything.
        net->sim.clearReplacements();
        net->sim.setCorruptCrc(0);
        // The client may have tried several times by now, so only a growth from here on is
        // checked.
        const int connections = net->sim.connectionCount();
        advanceUntil([&] { return net->client->isReady(); });
        QVERIFY(net->sim.connectionCount() > connections);
        QCOMPARE(net->client->tagCount(), 4);
        // The values were raised only in the rows that start online: T3 is 103 there and still 4
        // where the list never got built.
        QCOMPARE(net->client->readValue(3), onBuild ? 4 : 103);
    }

    void lateAnswerIsDroppedAndTheLinkRecovers()
    {
        standardTags();
        CHECKED(bringOnline());
        // Every page comes late: the waits give up, the late pages meet other waits.
        net->sim.setAnswerDelay(1500, QStringLiteral("GETCHG"));
        net->sim.setValue(QStringLiteral("A"), 50);
        // Three requests go out while each answer is late, so pages of earlier requests arrive
        // when the client already waits for something else.
        advanceUntil([&] { return net->sim.commandCount(QStringLiteral("GETCHG")) >= 3; });
        net->sim.setAnswerDelay(0);
        advanceUntil([&] { return net->client->isReady() && net->client->readValue(1) == 50; });
        // The tags that did not change are checked too: a late page taken for another answer could
        // have put a wrong value there.
        QCOMPARE(net->client->readValue(2), -2);
        QCOMPARE(net->client->readValue(4), 300);
    }

    void heldWritesGoOutAfterTheReconnection()
    {
        standardTags();
        CHECKED(bringOnline());
        TnSvrTcpClient &c = *net->client;
        // The write's line is lost, and then the link.
        net->sim.swallow(QStringLiteral("WNM"), 1);
        c.writeValue(1, 11);
        c.writeValue(2, 22);
        // The clock is moved by hand instead of with cycle(): the step cannot finish while it
        // waits for an answer that does not come.
        WemClock::advance(ProviderThread::cycleMs);
        QTRY_COMPARE(net->sim.commandCount(QStringLiteral("WNM")), 1);
        net->sim.dropClients();
        advanceUntil([&] { return net->thread()->currentState() == ProviderThread::Waiting; });
        // Neither write has been applied: the line of A was swallowed, and B had not gone out when
        // the link broke.
        QCOMPARE(net->sim.writes().size(), 0);
        // The operator writes B anew once the new list stands, before the held writes
        // are put back after the first reading.
        bool wroteAgain = false;
        QObject hook; // ends the connection with the test function
        connect(&net->sim, &TnSvrSimServer::commandReceived, &hook, [&](const QString &line) {
            // The hook is set after the first connection has built its list, so the first GETPROPS
            // it sees belongs to the second connection.
            if (!wroteAgain && line.startsWith(QLatin1String("GETPROPS"))) {
                wroteAgain = true;
                c.writeValue(2, 23);
            }
        });
        advanceUntil([&] {
            return net->sim.value(QStringLiteral("A")) == 11 && net->sim.value(QStringLiteral("B")) == 23;
        });
        QVERIFY(wroteAgain);
        QCOMPARE(net->sim.connectionCount(), 2);
        // B owes 22 from before the break and 23 from after it. The newer one has to win, and 22
        // must not reach the server even for a moment.
        for (const TnSvrSimServer::Write &w : net->sim.writes())
            QVERIFY2(w.value != 22, "a held write replaced a newer one");
    }

    void writeTheServerAppliedIsNotSentAgain_data()
    {
        QTest::addColumn<int>("answerDelayMs");
        QTest::newRow("answer late") << 1500;
        // 600000 ms is ten times the limit of advanceUntil(), so within this test the answer does
        // not come at all.
        QTest::newRow("answer lost") << 600000;
    }
    void writeTheServerAppliedIsNotSentAgain()
    {
        QFETCH(int, answerDelayMs);
        standardTags();
        CHECKED(bringOnline());
        // The server applies the command word at once; only its answer does not come in time.
        net->sim.setAnswerDelay(answerDelayMs, QStringLiteral("WNM"));
        net->client->writeValue(1, 0x21);
        // A write left without an answer costs the link, so the client ends up waiting to
        // reconnect although the server has the value.
        advanceUntil([&] { return net->thread()->currentState() == ProviderThread::Waiting; });
        QCOMPARE(net->sim.writes().size(), 1);
        net->sim.setAnswerDelay(0);
        advanceUntil([&] { return net->client->isReady(); });
        // Two more cycles give a wrongly held write the chance to go out. The reading after the
        // reconnection already shows 0x21, so nothing is left to send.
        CHECKED(cycle());
        CHECKED(cycle());
        QCOMPARE(net->sim.connectionCount(), 2);
        QCOMPARE(net->sim.writes().size(), 1);
        QCOMPARE(net->sim.value(QStringLiteral("A")), 0x21);
        QCOMPARE(net->client->readValue(1), 0x21);
    }

    void aHeldCommandIsDroppedAndTheOperatorTold_data()
    {
        QTest::addColumn<bool>("applied"); // else the line never reached the server
        QTest::newRow("applied, then cleared by the controller") << true;
        QTest::newRow("lost on its way") << false;
    }
    void aHeldCommandIsDroppedAndTheOperatorTold()
    {
        // Neither case shows in the reading after the reconnection: whether the controller
        // acted cannot be told, so the command is not sent again.
        QFETCH(bool, applied);
        standardTags();
        CHECKED(bringOnline());
        initClassLogger(QString());
        classLogger()->addSender(QStringLiteral("ThreadedProvider"), WarningMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        ModalScript modals;
        // The message to the operator is answered by the script, which also records it for the
        // check below.
        modals.answer(0);
        if (applied)
            net->sim.setAnswerDelay(600000, QStringLiteral("WNM"));
        else
            net->sim.swallow(QStringLiteral("WNM"), 1);
        // writeCommand() and not writeValue(): a held value may be put back after a reconnection,
        // a held command is given up with a message.
        net->client->writeCommand(1, 0x24);
        WemClock::advance(ProviderThread::cycleMs);
        QTRY_COMPARE(net->sim.commandCount(QStringLiteral("WNM")), 1);
        if (applied) {
            QCOMPARE(net->sim.value(QStringLiteral("A")), 0x24);
            // The controller takes the command bit away again, 0x24 becoming 0x20, so the next
            // reading does not show the command although it was carried out.
            net->sim.setValue(QStringLiteral("A"), 0x20);
        } else {
            net->sim.dropClients();
        }
        // In the applied row the link ends by the answer running out, in the other because the
        // simulator drops it; both go on from the same state.
        advanceUntil([&] { return net->thread()->currentState() == ProviderThread::Waiting; });
        net->sim.setAnswerDelay(0);
        advanceUntil([&] { return net->client->isReady(); });
        CHECKED(cycle());
        CHECKED(cycle());
        QCOMPARE(net->sim.connectionCount(), 2);
        // Still the one line from before the break: the command was not repeated on the new
        // connection.
        QCOMPARE(net->sim.commandCount(QStringLiteral("WNM")), 1);
        QCOMPARE(net->sim.value(QStringLiteral("A")), applied ? 0x20 : 1);
        // One message for the one command, and it names the tag.
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY2(modals.seen().first().text.contains(QStringLiteral("\"A\"")), qPrintable(modals.seen().first().text));
        bool found = false;
        for (const QList<QVariant> &entry : logged)
            found = found || entry.at(0).toString().contains(QStringLiteral("\"A\""));
        QVERIFY(found);
    }

    void staleHeldWriteIsDroppedAndLogged()
    {
        standardTags();
        CHECKED(bringOnline());
        initClassLogger(QString());
        classLogger()->addSender(QStringLiteral("logDroppedHeldWrite"), WarningMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        net->sim.setGreeting(false); // the next connection takes long to come up
        net->sim.swallow(QStringLiteral("WNM"), -1);
        net->client->writeValue(1, 11);
        WemClock::advance(ProviderThread::cycleMs);
        QTRY_COMPARE(net->sim.commandCount(QStringLiteral("WNM")), 1);
        net->sim.dropClients();
        net->sim.clearReplacements();
        // The third connection means that two attempts have passed, counting the one that served
        // first. That is long enough for the held write to be too old to send.
        advanceUntil([&] { return net->sim.connectionCount() >= 3; });
        net->sim.setGreeting(true);
        advanceUntil([&] { return net->client->isReady(); });
        CHECKED(cycle());
        // A write that old could undo what has happened at the plant since, so it must not go out;
        // the log below tells that it was dropped.
        QCOMPARE(net->sim.writes().size(), 0);
        QCOMPARE(net->sim.value(QStringLiteral("A")), 1);
        bool found = false;
        for (const QList<QVariant> &entry : logged)
            found = found || entry.at(0).toString().contains(QStringLiteral("\"A\" dropped"));
        QVERIFY(found);
    }

    void writeMadeWhileTheLineIsOnItsWayIsNotLost()
    {
        standardTags();
        CHECKED(bringOnline());
        TnSvrTcpClient &c = *net->client;
        // The GUI thread writes again when the server has the first line and not yet answered.
        QObject hook; // ends the connection with the test function
        // The prefix carries the value 5, so the line with 6 does not set off another write.
        connect(&net->sim, &TnSvrSimServer::commandReceived, &hook, [&c](const QString &line) {
            if (line.startsWith(QLatin1String("WNM 1 5 ")))
                c.writeValue(1, 6);
        });
        c.writeValue(1, 5);
        CHECKED(cycle());
        // The first cycle sends 5 and the second 6. If the answer to the first line also settled
        // the newer write, only one write would be recorded.
        CHECKED(cycle());
        QCOMPARE(net->sim.writes().size(), 2);
        QCOMPARE(net->sim.writes().at(1).value, 6);
        QCOMPARE(net->sim.value(QStringLiteral("A")), 6);
    }

    void closeDuringReconnectWaitEndsTheThread()
    {
        standardTags();
        CHECKED(bringOnline());
        net->sim.dropClients();
        advanceUntil([&] { return net->thread()->currentState() == ProviderThread::Waiting; });
        net->client->close();
        // Closing is not immediate: the thread has to leave its wait first, so the test moves the
        // clock until the client is no longer open.
        advanceUntil([&] { return !net->client->isOpen(); });
        // Closing on purpose also clears the fault the lost link had left.
        QVERIFY(!net->client->isFault());
    }

    void registeredAndAnswersItsInterfaces()
    {
        registerComponentClasses();
        QVERIFY(findComponentClass("TnSvrTcpClient"));
        std::unique_ptr<Component> made(createComponent("TnSvrTcpClient"));
        QVERIFY(made);
        // qt_metacast() answers null for a name the class does not know, so this checks that the
        // interfaces can be found, by their identifier and by their plain name.
        QVERIFY(made->qt_metacast("wem.dataprovider.IWemCurrentTag/1.0"));
        QVERIFY(made->qt_metacast("IWemCurrentTag"));
        QVERIFY(made->qt_metacast("wem.processcontroller.IWemProcessServer/1.0"));
        // The counterpart: an interface the class does not have must not be answered.
        QVERIFY(!made->qt_metacast("wem.dataprovider.IWemIOModChan/1.0"));
        QCOMPARE(static_cast<IWemProcessServer *>(qobject_cast<TnSvrTcpClient *>(made.get()))->faultText(),
                 QStringLiteral("Нет связи с сервером данных!"));
    }

    void simulatorProgramServesOnAFreePort()
    {
        const QString program = QStringLiteral(TNSVRSIM_PATH);
        QVERIFY2(QFileInfo::exists(program), qPrintable(program));
        QFile table(wemtest::workDir() + QStringLiteral("/tags.txt"));
        QVERIFY(table.open(QIODevice::WriteOnly));
        // One decimal value, one flag tag and one negative hexadecimal value, -0x10, which has to
        // arrive as -16. The first line is a comment and makes no tag.
        table.write("# name type value\nA int 7\nB flag 0\nC int -0x10\n");
        table.close();

        QProcess sim;
        sim.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--table"), table.fileName()});
        QVERIFY(sim.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 20000);
        // The port was left to the system, so this line is the only place to learn it; its wording
        // is fixed by the pattern below.
        const QString first = QString::fromUtf8(sim.readLine()).trimmed();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^tnsvrsim listening on 127\\.0\\.0\\.1 port (\\d+)$")).match(first);
        QVERIFY2(m.hasMatch(), qPrintable(first));

        // The client goes to the separate program here; the in-process simulator is not listening
        // in this test.
        net->client->setHostPort(m.captured(1).toInt());
        net->client->connectToHost();
        QCOMPARE(net->thread()->currentState(), int(ProviderThread::Working));
        CHECKED(cycle());
        QVERIFY(net->client->isReady());
        QCOMPARE(net->client->tagCount(), 3);
        QCOMPARE(net->client->readValue(0), 7);
        QCOMPARE(net->client->readValue(2), -16);
        net->client->writeValue(2, 99);
        CHECKED(cycle());
        CHECKED(cycle());
        QCOMPARE(net->client->readValue(2), 99);

        // The program ends on this word from its standard input, so the wait also proves that it
        // stops by itself.
        sim.write("quit\n");
        QVERIFY(sim.waitForFinished(20000));
    }

    void simulatorTableFileIsChecked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // Four lines, two tags: the blank line and the comment are skipped, tabs separate as well
        // as blanks do, and 0x1F is read as 31.
        QTest::newRow("good") << "A int 1\n\n# x\nB\tflag\t0x1F\n" << true;
        QTest::newRow("unknown type") << "A real 1\n" << false;
        QTest::newRow("missing value") << "A int\n" << false;
        // 4294967296 is 2^32, one more than 32 bits can hold; it must be refused and not wrap
        // round to 0.
        QTest::newRow("value beyond 32 bits") << "A int 4294967296\n" << false;
    }
    void simulatorTableFileIsChecked()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QVector<TnSvrSimServer::Tag> tags;
        QString error;
        QCOMPARE(TnSvrSimServer::parseTable(text, &tags, &error), ok);
        // An error text comes with a refusal and is missing on success, so a caller may rely on
        // either sign.
        QCOMPARE(error.isEmpty(), ok);
        if (ok) {
            QCOMPARE(tags.size(), 2);
            QCOMPARE(tags.at(1).value, 31);
            QVERIFY(tags.at(1).flag);
        }
    }
};

WEM_TEST_MAIN(TestTnSvrTcpClient)
#include "tst_tnsvrtcpclient.moc"
