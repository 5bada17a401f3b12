/*
 * Tests two ways of referring to a QObject that may die first: WemLink, a copyable link, and
 * WemAction, which pairs signal and slot texts with a receiver. The link tests destroy or replace
 * the target and then check what the links and their copies report. The action tests do the same
 * for the receiver and add a table of equality cases. Throughout, a destroyed object must read as
 * null, never as a dangling pointer.
 */
#include "tests/support/wemtest.h"
#include "tests/support/testcomponents.h"

#include "core/wemaction.h"
#include "core/wemlink.h"

namespace {
// Lets a table row name a receiver before any object exists; the test function turns the kind into
// a real object for its own row.
enum ReceiverKind { SameLiving, OtherLiving, NoReceiver, DeadReceiver };
}
// Needed for the enum to pass through addColumn and QFETCH. It stands outside the unnamed
// namespace because the macro specializes a Qt template at global scope.
Q_DECLARE_METATYPE(ReceiverKind)

class TestWemLink : public QObject
{
    Q_OBJECT
private slots:
    void emptyLinkHasNoObjectAndNoName()
    {
        const WemLink link;
        QVERIFY(!link.object());
        QVERIFY(link.name().isEmpty());
        const WemLink fromNull(nullptr);
        QVERIFY(!fromNull.object());
        QVERIFY(fromNull.name().isEmpty());
    }

    // The name is read from the object at each call and not stored in the link, so renaming Pump
    // to Fan shows up at once.
    void linkYieldsLivingObjectAndItsName()
    {
        TestComponent pump;
        pump.setObjectName("Pump");
        const WemLink link(&pump);
        QCOMPARE(link.object(), &pump);
        QCOMPARE(link.name(), QString("Pump"));
        pump.setObjectName("Fan");
        QCOMPARE(link.name(), QString("Fan"));
    }

    // Covers copies made by construction, by assignment, inside a list and inside a QVariant. Each
    // must become empty when the one object dies.
    void destroyingObjectEmptiesEveryCopy()
    {
        auto *pump = new TestComponent;
        pump->setObjectName("Pump");
        const WemLink original(pump);
        const WemLink copied(original);
        WemLink assigned;
        assigned = original;
        const WemLinkList list{original, copied};
        const QVariant variant = QVariant::fromValue(original);
        QCOMPARE(variant.value<WemLink>().object(), pump);

        delete pump;

        // The braces copy the links once more after the object is gone, so copying an emptied link
        // has to work as well.
        for (const WemLink &link : {original, copied, assigned, list.at(0), list.at(1), variant.value<WemLink>()}) {
            QVERIFY(!link.object());
            QVERIFY(link.name().isEmpty());
        }
    }

    // Two copies are made and destroyed in the inner block, and their end must not disturb the
    // link that remains.
    void linkOutlivesReleasedCopies()
    {
        TestComponent pump;
        WemLink kept(&pump);
        {
            WemLink a(kept);
            WemLink b;
            b = a;
        }
        QCOMPARE(kept.object(), &pump);
    }

    void assigningToItselfOrItsCopyChangesNothing()
    {
        TestComponent pump;
        WemLink link(&pump);
        WemLink &alias = link;
        link = alias;
        QCOMPARE(link.object(), &pump);
        // The temporary copy dies at the end of this statement, after its content was assigned
        // back, and the link must still reach the pump.
        link = WemLink(link);
        QCOMPARE(link.object(), &pump);
    }

    void reassignedLinkFollowsTheNewObjectOnly()
    {
        auto *first = new TestComponent;
        TestComponent second;
        WemLink link(first);
        link = WemLink(&second);
        // The link has already moved to the second object, so the death of the first must leave it
        // untouched.
        delete first;
        QCOMPARE(link.object(), &second);
        link = WemLink();
        QVERIFY(!link.object());
    }

    void newActionIsEmpty()
    {
        WemAction action(nullptr);
        QVERIFY(action.signal().isEmpty());
        QVERIFY(action.slot().isEmpty());
        QVERIFY(!action.receiver());
        QVERIFY(!action.holder());
        QVERIFY(!action.parent());
    }

    void actionReceiverIsGuarded()
    {
        WemAction action;
        auto *receiver = new TestComponent;
        action.setReceiver(receiver);
        QCOMPARE(action.receiver(), receiver);
        delete receiver;
        QVERIFY(!action.receiver());
        TestComponent other;
        action.setReceiver(&other);
        // The other component is still alive here, so the null receiver comes from the setter and
        // not from a destroyed object.
        action.setReceiver(nullptr);
        QVERIFY(!action.receiver());
    }

    // Texts compare with case, and the receiver counts as it is at the time of comparison. A
    // destroyed receiver thus equals no receiver, and two destroyed ones equal each other even
    // though they were different objects.
    void actionEquality_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<ReceiverKind>("firstReceiver");
        QTest::addColumn<ReceiverKind>("secondReceiver");
        QTest::addColumn<bool>("equal");

        QTest::newRow("same texts, same receiver") << "ping()" << "onPing()" << SameLiving << SameLiving << true;
        QTest::newRow("same texts, other receiver") << "ping()" << "onPing()" << SameLiving << OtherLiving << false;
        QTest::newRow("slot differs in letter case") << "ping()" << "onping()" << SameLiving << SameLiving << false;
        QTest::newRow("signal differs in letter case") << "Ping()" << "onPing()" << SameLiving << SameLiving << false;
        QTest::newRow("no receiver on both") << "ping()" << "onPing()" << NoReceiver << NoReceiver << true;
        QTest::newRow("dead receiver against living") << "ping()" << "onPing()" << DeadReceiver << SameLiving << false;
        QTest::newRow("dead receiver against none") << "ping()" << "onPing()" << DeadReceiver << NoReceiver << true;
        QTest::newRow("dead receiver against dead") << "ping()" << "onPing()" << DeadReceiver << DeadReceiver << true;
    }

    void actionEquality()
    {
        QFETCH(QString, signal);
        QFETCH(QString, slot);
        QFETCH(ReceiverKind, firstReceiver);
        QFETCH(ReceiverKind, secondReceiver);
        QFETCH(bool, equal);

        TestComponent same, other;
        // DeadReceiver creates a new, unowned component at each call, so a row with two dead
        // receivers starts with two distinct objects.
        auto receiverFor = [&](ReceiverKind kind) -> QObject * {
            switch (kind) {
            case SameLiving: return &same;
            case OtherLiving: return &other;
            case NoReceiver: return nullptr;
            case DeadReceiver: return new TestComponent; // deleted below
            }
            return nullptr;
        };
        WemAction first, second;
        first.setSignal("ping()");
        first.setSlot("onPing()");
        first.setReceiver(receiverFor(firstReceiver));
        // The first action keeps fixed texts; the row's signal and slot go to the second one.
        second.setSignal(signal);
        second.setSlot(slot);
        second.setReceiver(receiverFor(secondReceiver));
        // Deletion waits until both receivers are set, and goes through receiver() because no
        // other pointer to the component was kept.
        if (firstReceiver == DeadReceiver)
            delete first.receiver();
        if (secondReceiver == DeadReceiver)
            delete second.receiver();

        // Checked in both directions, since equality has to be symmetric; an action also equals
        // itself and never equals null.
        QCOMPARE(first.equals(&second), equal);
        QCOMPARE(second.equals(&first), equal);
        QVERIFY(first.equals(&first));
        QVERIFY(!first.equals(nullptr));
    }
};

WEM_TEST_MAIN(TestWemLink)
#include "tst_wemlink.moc"
