/*
 * Checks how KvBusHeldWrites carries a write across a lost connection. A test builds one TagList
 * for the old connection, stores a write in a tag, moves it from pending to sent with
 * takePending() and only then passes the tag to hold(). A second TagList stands for the new
 * connection. restore() matches the held entries to its tags by name and queues them again, counts
 * them as already shown, reports them as unconfirmed or drops them.
 */
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "providers/comm/kvbusheldwrites.h"
#include "providers/comm/kvbustag.h"

#include <QMutex>

namespace {

// One connection's tag list: (type code, name) pairs, all on one value mutex.
class TagList
{
public:
    // Every tag is given the address of this object's mutex, so a TagList has to outlive any use
    // of its tags.
    explicit TagList(const QList<QPair<int, QString>> &tags)
    {
        for (const auto &t : tags)
            list.append(KvBusTag::createTag(t.first, t.second, &mutex));
    }
    // The destructor body runs before the members go, so the tags are deleted while the mutex they
    // point to still exists.
    ~TagList() { qDeleteAll(list); }
    // An unknown name gives nullptr. The tests use the result directly, so ask only for names that
    // were put in the list.
    KvBusTagRW *tag(const QString &name) const
    {
        for (KvBusTagRW *t : list)
            if (t->name() == name)
                return t;
        return nullptr;
    }

    QMutex mutex;
    KvBusTagList list;
};

} // namespace

class TestKvBusHeldWrites : public QObject
{
    Q_OBJECT
private slots:
    void heldWriteGoesToTheTagOfItsNameInTheNextList()
    {
        KvBusHeldWrites held;
        {
            TagList before({{2, "A"}, {2, "B"}});
            before.tag("B")->setInt(42);
            QVERIFY(before.tag("B")->takePending());
            // The tag is deleted at the end of this block, so the held entry has to keep its own
            // name and value; a stored pointer would dangle at restore().
            held.hold(*before.tag("B"));
        }  // the old list is gone with the connection
        TagList after({{5, "C"}, {2, "B"}, {2, "A"}});
        QCOMPARE(held.restore(after.list, WemClock::elapsedMs()).requeued, 1);
        QVERIFY(held.isEmpty());
        // Only the tag of the same name may be touched, although A changed places and C is new.
        QVERIFY(!after.tag("A")->isPending());
        QVERIFY(!after.tag("C")->isPending());
        QVERIFY(after.tag("B")->takePending());
        QCOMPARE(after.tag("B")->sentInt(), 42);
    }

    void heldWriteTakesTheTypeOfTheNewTag()
    {
        KvBusHeldWrites held;
        TagList before({{4, "Speed"}});
        before.tag("Speed")->setDouble(12.5);
        before.tag("Speed")->takePending();
        held.hold(*before.tag("Speed"));
        TagList after({{5, "Speed"}});
        QCOMPARE(held.restore(after.list, WemClock::elapsedMs()).requeued, 1);
        QVERIFY(after.tag("Speed")->takePending());
        // The held double 12.5 was converted to text, the type of the new tag, on its way into the
        // queue.
        QCOMPARE(after.tag("Speed")->sentValue(), KvBusValue::fromText("12.5"));
    }

    void heldWriteTheNewListAlreadyShowsIsDropped_data()
    {
        QTest::addColumn<int>("heldType");
        QTest::addColumn<QVariant>("held");
        QTest::addColumn<int>("newType");
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<bool>("requeued");
        QTest::newRow("same word") << 2 << QVariant(0x21) << 2 << QVariant(0x21) << false;
        QTest::newRow("other word") << 2 << QVariant(0x21) << 2 << QVariant(0x23) << true;
        // The held double is compared as the new tag would hold it: 12.5 becomes the text 12.5,
        // equals the shown value and isn't queued.
        QTest::newRow("in the new tag's type") << 4 << QVariant(12.5) << 5 << QVariant("12.5") << false;
    }
    void heldWriteTheNewListAlreadyShowsIsDropped()
    {
        // The first reading after the reconnection shows what the server holds: a write it
        // took before the link failed must not be applied a second time.
        QFETCH(int, heldType);
        QFETCH(QVariant, held);
        QFETCH(int, newType);
        QFETCH(QVariant, shown);
        QFETCH(bool, requeued);
        // Type codes as used here: 2 is an integer, 4 a double, and 5 is text by way of the
        // default branch.
        const auto valueOf = [](int type, const QVariant &v) {
            switch (type) {
            case 2:
                return KvBusValue::fromInt(v.toInt());
            case 4:
                return KvBusValue::fromDouble(v.toDouble());
            default:
                return KvBusValue::fromText(v.toString());
            }
        };
        KvBusHeldWrites writes;
        TagList before({{heldType, "Cmd"}});
        before.tag("Cmd")->storePending(valueOf(heldType, held));
        before.tag("Cmd")->takePending();
        writes.hold(*before.tag("Cmd"));
        TagList after({{newType, "Cmd"}});
        // The shown value must be in before restore(), which compares against it to choose between
        // requeued and alreadyShown.
        after.tag("Cmd")->receive(valueOf(newType, shown));
        const auto restored = writes.restore(after.list, WemClock::elapsedMs());
        QCOMPARE(restored.requeued, requeued ? 1 : 0);
        QCOMPARE(restored.alreadyShown, requeued ? 0 : 1);
        QCOMPARE(after.tag("Cmd")->isPending(), requeued);
        QVERIFY(writes.isEmpty());
    }

    void aHeldCommandIsNeverSentAgain_data()
    {
        // What the first reading after the reconnection shows of a command word 0x24.
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("ageMs");
        QTest::addColumn<int>("alreadyShown");
        QTest::addColumn<bool>("unconfirmed");
        // 0x24 was sent and 0x20 is shown, which can mean taken and cleared or never received, so
        // the command is reported instead of repeated.
        QTest::newRow("cleared by the controller") << true << 0x20 << 0 << 0 << true;
        QTest::newRow("shown: taken") << true << 0x24 << 0 << 1 << false;
        QTest::newRow("no longer offered") << false << 0 << 0 << 0 << true;
        // Too old for a value; a command is reported all the same.
        QTest::newRow("older than ten seconds") << true << 0x20 << 11000 << 0 << true;
    }
    void aHeldCommandIsNeverSentAgain()
    {
        QFETCH(bool, offered);
        QFETCH(int, shown);
        QFETCH(int, ageMs);
        QFETCH(int, alreadyShown);
        QFETCH(bool, unconfirmed);
        KvBusHeldWrites held;
        TagList before({{2, "Ctl"}, {2, "Set"}});
        before.tag("Ctl")->storePendingCommand(KvBusValue::fromInt(0x24));
        before.tag("Set")->setInt(40);
        QVERIFY(before.tag("Ctl")->takePending());
        QVERIFY(before.tag("Set")->takePending());
        // The command mark set by storePendingCommand() follows the write through takePending();
        // setInt() leaves it off.
        QVERIFY(before.tag("Ctl")->sentIsCommand());
        QVERIFY(!before.tag("Set")->sentIsCommand());
        held.hold(*before.tag("Ctl"));
        held.hold(*before.tag("Set"));
        TagList after(offered ? QList<QPair<int, QString>>{{2, "Set"}, {2, "Ctl"}}
                              : QList<QPair<int, QString>>{{2, "Set"}});
        if (offered)
            after.tag("Ctl")->receiveInt(shown);
        // Age is simulated by passing a later time; the clock itself isn't moved.
        const auto restored = held.restore(after.list, WemClock::elapsedMs() + ageMs);
        // Set has received no value in the new list, so it isn't counted as shown, and the count
        // comes from Ctl alone.
        QCOMPARE(restored.alreadyShown, alreadyShown);
        QCOMPARE(restored.unconfirmed, unconfirmed ? QStringList{"Ctl"} : QStringList());
        if (offered)
            QVERIFY(!after.tag("Ctl")->isPending());
        // The value write beside it goes out again while it is young enough.
        QCOMPARE(after.tag("Set")->isPending(), ageMs <= KvBusHeldWrites::maxAgeMs);
        QVERIFY(held.isEmpty());
    }

    void heldWriteYieldsToANewerOne()
    {
        KvBusHeldWrites held;
        TagList before({{2, "A"}});
        before.tag("A")->setInt(1);
        before.tag("A")->takePending();
        held.hold(*before.tag("A"));
        TagList after({{2, "A"}});
        after.tag("A")->setInt(2);  // the operator wrote again once the new list was in
        // The tag is already pending with 2, so the held 1 is discarded rather than overwriting
        // it.
        QCOMPARE(held.restore(after.list, WemClock::elapsedMs()).requeued, 0);
        QVERIFY(after.tag("A")->takePending());
        QCOMPARE(after.tag("A")->sentInt(), 2);
    }

    void heldWriteExpiresTenSecondsAfterTheOperatorMadeIt_data()
    {
        QTest::addColumn<int>("takenAfterMs");
        QTest::addColumn<int>("restoredAfterMs");
        QTest::addColumn<bool>("restored");
        QTest::newRow("at once") << 0 << 0 << true;
        QTest::newRow("exactly ten seconds") << 400 << 10000 << true;
        // With the row above this fixes the limit as inclusive: 10000 ms passes, 10001 doesn't.
        // Counting from the take at 400 would give an age of 9601 and let it through.
        QTest::newRow("just over ten seconds") << 400 << 10001 << false;
        // Counted from the write, not from when the thread took it.
        QTest::newRow("taken late") << 9000 << 10500 << false;
    }
    void heldWriteExpiresTenSecondsAfterTheOperatorMadeIt()
    {
        QFETCH(int, takenAfterMs);
        QFETCH(int, restoredAfterMs);
        QFETCH(bool, restored);
        KvBusHeldWrites held;
        TagList before({{1, "Run"}});
        const qint64 writtenAt = WemClock::elapsedMs();
        before.tag("Run")->setBool(true);
        WemClock::advance(takenAfterMs);
        before.tag("Run")->takePending();
        held.hold(*before.tag("Run"));
        WemClock::advance(restoredAfterMs - takenAfterMs);
        TagList after({{1, "Run"}});
        // The time passed in is writtenAt plus the row's figure, not a fresh clock reading, so the
        // row decides the age.
        QCOMPARE(held.restore(after.list, writtenAt + restoredAfterMs).requeued, restored ? 1 : 0);
        QCOMPARE(after.tag("Run")->isPending(), restored);
        QVERIFY(held.isEmpty());
    }

    void heldWriteForAVanishedTagIsDropped()
    {
        KvBusHeldWrites held;
        TagList before({{2, "Gone"}});
        before.tag("Gone")->setInt(5);
        before.tag("Gone")->takePending();
        held.hold(*before.tag("Gone"));
        TagList after({{2, "gone"}, {2, "Other"}});  // names match exactly or not at all
        QCOMPARE(held.restore(after.list, WemClock::elapsedMs()).requeued, 0);
        QVERIFY(!after.list.at(0)->isPending());
        QVERIFY(!after.list.at(1)->isPending());
        // An entry without a matching tag isn't kept for a later list.
        QVERIFY(held.isEmpty());
    }

    void laterHoldOfTheSameNameReplacesTheEarlier()
    {
        KvBusHeldWrites held;
        TagList before({{2, "A"}});
        before.tag("A")->setInt(1);
        before.tag("A")->takePending();
        held.hold(*before.tag("A"));
        before.tag("A")->setInt(2);
        before.tag("A")->takePending();
        held.hold(*before.tag("A"));
        // Held entries are unique by name, so a tag gets at most one write after a reconnection,
        // the latest.
        QCOMPARE(held.size(), 1);
        TagList after({{2, "A"}});
        held.restore(after.list, WemClock::elapsedMs());
        after.tag("A")->takePending();
        QCOMPARE(after.tag("A")->sentInt(), 2);
    }
};

WEM_TEST_MAIN(TestKvBusHeldWrites)
#include "tst_kvbusheldwrites.moc"
