/*
 * Exercises the component tree: the ordered child list that Component keeps beside the Qt parent
 * link, the naming rule for siblings, slash-separated paths between objects, the search and
 * renaming helpers, and the actions that become signal-slot connections. Tests build their own
 * small trees, largely through makeChild and makeAction, and the path tests share the shape of
 * PathTree. For actions the order matters: an action is added to its sender, start() connects it,
 * emitted signals leave their trace in the receiver's calls, and workStop() breaks the connections
 * again.
 */
#include "tests/support/wemtest.h"
#include "tests/support/testcomponents.h"

#include "core/classlogger.h"
#include "core/component.h"
#include "core/wemaction.h"

namespace {

// The name is set before addChild(), which takes it as a wish and may change it to keep siblings
// apart, so the child can come back under another name. On success the parent owns the child; on
// refusal it is deleted here and the caller gets null.
TestComponent *makeChild(Component *parent, const QString &name)
{
    auto *child = new TestComponent;
    child->setObjectName(name);
    if (!parent->addChild(child)) {
        delete child;
        return nullptr;
    }
    return child;
}

QStringList childNames(Component *parent)
{
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i)
        names << parent->child(i)->objectName();
    return names;
}

// The action has no Qt parent and belongs to the caller until a component's addAction() accepts
// it. The receiver may be null.
WemAction *makeAction(const QString &signal, const QString &slot, QObject *receiver)
{
    auto *action = new WemAction(nullptr);
    action->setSignal(signal);
    action->setSlot(slot);
    action->setReceiver(receiver);
    return action;
}

// root { A { A1 { A11 }, A2, Q (a plain QObject) { Q1 } }, B { B1 } }
struct PathTree
{
    // Owns the whole tree, so the pointers below are valid as long as this struct lives.
    TestComponent root;
    TestComponent *a, *a1, *a11, *a2, *b, *b1, *q1;
    QObject *q;

    PathTree()
    {
        root.setObjectName("root");
        a = makeChild(&root, "A");
        a1 = makeChild(a, "A1");
        a11 = makeChild(a1, "A11");
        a2 = makeChild(a, "A2");
        b = makeChild(&root, "B");
        b1 = makeChild(b, "B1");
        // The plain QObject hangs under A by its Qt parent alone, and Q1 under it in the same way.
        // Neither is in a component's child list, so paths through them work on the Qt parent
        // links.
        q = new QObject(a);
        q->setObjectName("Q");
        q1 = new TestComponent(q);
        q1->setObjectName("Q1");
    }

    // An empty name stands for a null object, which lets the data rows express null arguments and
    // null results. The root needs its own case because findChild() searches descendants and not
    // the object itself. The names in the tree are all different, so the search has one answer.
    QObject *byName(const QString &name)
    {
        if (name.isEmpty())
            return nullptr;
        if (name == "root")
            return &root;
        return root.findChild<QObject *>(name);
    }
};

} // namespace

class TestComponentTree : public QObject
{
    Q_OBJECT
private slots:
    // Being a Qt child and being listed as a component child are two separate things: the
    // constructor gives the first, addChild() the second.
    void constructorSetsOnlyTheQtParent()
    {
        TestComponent parent;
        auto *child = new TestComponent(&parent);
        QCOMPARE(child->parent(), &parent);
        QCOMPARE(parent.childCount(), 0);
        QCOMPARE(parent.indexOf(child), -1);
    }

    void baseDefaults()
    {
        Component base;
        QCOMPARE(base.refreshGroup(), 2);
        QVERIFY(base.problems(0).isEmpty());
        QCOMPARE(base.childCount(), 0);
        QCOMPARE(base.actionCount(), 0);
        int result = 7;
        // All flag bytes are set, so it is not a missing flag that leaves the result at 7: the
        // base class has nothing to match and must not write to it.
        base.matchSearch("x", ComponentSearchFlags::fromWords(0xFFFFFFFF, 0xFFFFFFFF), result);
        QCOMPARE(result, 7);
        base.applyPlaceMode(1);
        QVERIFY(!base.canBeChildOf(&base, 1));
    }

    // A refusal must leave the candidate as it was. Child and action live on the stack here, so
    // neither may end up with an owner.
    void baseComponentAcceptsNoChildAndNoAction()
    {
        Component base;
        TestComponent child;
        QVERIFY(!base.addChild(&child));
        QCOMPARE(base.childCount(), 0);
        QVERIFY(!child.parent());

        WemAction action;
        QVERIFY(!base.addAction(&action));
        QCOMPARE(base.actionCount(), 0);
        QVERIFY(!action.holder());
    }

    void addChildAppendsInOrderAndBecomesQtParent()
    {
        TestComponent parent;
        auto *a = makeChild(&parent, "A");
        auto *b = makeChild(&parent, "B");
        QCOMPARE(childNames(&parent), QStringList({"A", "B"}));
        QCOMPARE(a->parent(), &parent);
        QCOMPARE(parent.indexOf(b), 1);
        QCOMPARE(b->indexInParent(), 1);
    }

    // The component is already a Qt child of the parent but not yet in its list. addChild() must
    // not take the existing Qt parent for a sign that the child was added before.
    void childConstructedUnderItsParentIsAdded()
    {
        TestComponent parent;
        auto *child = new TestComponent(&parent);
        child->setObjectName("C");
        QCOMPARE(parent.addChild(child), child);
        QCOMPARE(parent.childCount(), 1);
    }

    // A row names the one thing that stands in the way; the test function turns it into a flag or
    // into another candidate.
    void addChildRefusals_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::newRow("parent accepts no children") << "parent";
        QTest::newRow("child accepts no parent") << "child";
        QTest::newRow("null child") << "null";
        QTest::newRow("itself") << "self";
        QTest::newRow("an ancestor") << "ancestor";
        QTest::newRow("already a child") << "twice";
        QTest::newRow("still listed by another parent") << "listed";
    }

    // The plain candidate would be accepted: its Qt parent is the grandparent, but no component
    // lists it. Each row then changes one condition. The candidate bears the name E like the child
    // already present, so an addChild() that made the name unique before refusing would leave E1
    // behind and fail the name check.
    void addChildRefusals()
    {
        QFETCH(QString, refusal);
        TestComponent grandParent;
        grandParent.setObjectName("G");
        // Children are added before acceptsChildren is switched off, so E is in the list in every
        // row and must be its sole entry after the refusal.
        auto *parent = makeChild(&grandParent, "P");
        auto *other = makeChild(&grandParent, "O");
        auto *existing = makeChild(parent, "E");
        auto *child = new TestComponent(&grandParent); // owned for cleanup
        child->setObjectName("E");

        Component *candidate = child;
        if (refusal == "parent")
            parent->acceptsChildren = false;
        else if (refusal == "child")
            child->acceptsParents = false;
        else if (refusal == "null")
            candidate = nullptr;
        else if (refusal == "self")
            candidate = parent;
        else if (refusal == "ancestor")
            candidate = &grandParent;
        else if (refusal == "twice")
            candidate = existing;
        else if (refusal == "listed")
            candidate = makeChild(other, "E");

        // Taken after the row's setup and before the attempt, since the setup itself may choose a
        // candidate with another parent and name.
        const QObject *formerParent = candidate ? candidate->parent() : nullptr;
        const QString formerName = candidate ? candidate->objectName() : QString();
        QVERIFY(!parent->addChild(candidate));
        QCOMPARE(childNames(parent), QStringList({"E"}));
        if (candidate) {
            QCOMPARE(candidate->parent(), formerParent);
            QCOMPARE(candidate->objectName(), formerName);
        }
    }

    // A component can be listed by one parent at a time. detachFromParent() takes it off the list,
    // clears the Qt parent and returns the parent it had, after which another parent may take it.
    void detachedChildCanBeAddedElsewhere()
    {
        TestComponent one, two;
        auto *child = makeChild(&one, "C");
        QVERIFY(!two.addChild(child));
        QCOMPARE(child->detachFromParent(), &one);
        QCOMPARE(two.addChild(child), child);
        QCOMPARE(one.childCount(), 0);
        QCOMPARE(child->parent(), &two);
    }

    // The wished name is used when free; otherwise numbers are appended from 1 on until one is
    // free. With Pump and Pump1 present, Pump and Pump1 are tried in vain and Pump2 is the result;
    // with Pump and Pump2 the gap at Pump1 is used.
    void uniqueChildNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free name unchanged") << QStringList({"Fan"}) << "Pump" << "Pump";
        QTest::newRow("no children") << QStringList() << "Pump" << "Pump";
        QTest::newRow("first free number") << QStringList({"Pump", "Pump1"}) << "Pump" << "Pump2";
        QTest::newRow("gap is used") << QStringList({"Pump", "Pump2"}) << "Pump" << "Pump1";
        // The children stand in an order that defeats a single pass: Pump2 and Pump1 differ from
        // Pump, the last child clashes, and Pump1 would be taken for free though it was passed
        // before. After a clash the whole list must be checked again.
        QTest::newRow("rescan after each clash") << QStringList({"Pump2", "Pump1", "Pump"}) << "Pump" << "Pump3";
        QTest::newRow("names compare with case") << QStringList({"pump"}) << "Pump" << "Pump";
        QTest::newRow("empty takes parent class") << QStringList() << "" << "TestComponent";
        QTest::newRow("empty with clash") << QStringList({"TestComponent"}) << "" << "TestComponent1";
    }

    void uniqueChildNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TestComponent parent;
        for (const QString &n : existing)
            QVERIFY(makeChild(&parent, n));
        // The question asked beforehand and the name given by addChild() must agree, so both are
        // checked against the same expectation.
        QCOMPARE(Component::uniqueChildName(&parent, name, nullptr), expected);
        auto *added = makeChild(&parent, name);
        QCOMPARE(added->objectName(), expected);
    }

    void uniqueChildNameSkipsTheExcludedChild()
    {
        TestComponent parent;
        auto *pump = makeChild(&parent, "Pump");
        // The excluded child's own name counts as free, as a component keeping its name needs it.
        // Without the exclusion the same question gives Pump1, and without a parent there are no
        // siblings to clash with.
        QCOMPARE(Component::uniqueChildName(&parent, "Pump", pump), QString("Pump"));
        QCOMPARE(parent.uniqueChildName("Pump", nullptr), QString("Pump1"));
        QCOMPARE(Component::uniqueChildName(nullptr, "Pump", nullptr), QString("Pump"));
    }

    // The column usable is the answer of isUsableName(), taken the return value of rename(), and
    // expected the name borne afterwards. An unusable name is refused even when makeUnique is set,
    // since a number is a cure for a clash and not for a bad name; the old name Pump then stays.
    void nameWrittenFollowsTheOneRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("makeUnique");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fresh name") << "Fan" << false << true << true << "Fan";
        QTest::newRow("own name") << "Pump" << false << true << true << "Pump";
        QTest::newRow("sibling's name refused") << "Valve" << false << true << false << "Pump";
        // Valve and Valve1 both exist beside Pump, so the first free number is 2.
        QTest::newRow("sibling's name made unique") << "Valve" << true << true << true << "Valve2";
        QTest::newRow("names compare with case") << "valve" << false << true << true << "valve";
        QTest::newRow("empty") << "" << true << false << false << "Pump";
        QTest::newRow("slash") << "a/b" << true << false << false << "Pump";
        QTest::newRow("slash alone") << "/" << false << false << false << "Pump";
        // In a path ".." goes up: a link to such a component would reach its parent.
        QTest::newRow("two dots") << ".." << true << false << false << "Pump";
        QTest::newRow("one dot") << "." << false << true << true << ".";
        QTest::newRow("three dots") << "..." << false << true << true << "...";
        QTest::newRow("two dots within") << "K3..1" << false << true << true << "K3..1";
        // Lists of names are stored one to a line.
        QTest::newRow("line feed") << "K3\nK4" << true << false << false << "Pump";
        QTest::newRow("carriage return") << "K3\r" << true << false << false << "Pump";
    }

    // The siblings Valve and Valve1 stand beside Pump.
    void nameWrittenFollowsTheOneRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, makeUnique);
        QFETCH(bool, usable);
        QFETCH(bool, taken);
        QFETCH(QString, expected);
        TestComponent parent;
        auto *pump = makeChild(&parent, "Pump");
        QVERIFY(makeChild(&parent, "Valve"));
        QVERIFY(makeChild(&parent, "Valve1"));
        QCOMPARE(Component::isUsableName(name), usable);
        QCOMPARE(pump->rename(name, makeUnique ? Component::NameClash::MakeUnique : Component::NameClash::Refuse),
                 taken);
        QCOMPARE(pump->objectName(), expected);
        // Whatever the outcome, no sibling may share the name. This also catches a refusal that
        // has already written the new name.
        QCOMPARE(childNames(&parent).count(pump->objectName()), 1);
    }

    // A text put into many names at once (a replacement) is checked once.
    void textThatMayStandInAName_data()
    {
        // The rule is looser than isUsableName(), because the text becomes a part of a name: two
        // dots are fine within K3..1, and an empty text deletes what it replaces. The finished
        // name still has to be usable as a whole, as the last row of renaming_data() shows.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("plain") << "M12_4" << true;
        QTest::newRow("two dots") << ".." << true;
        QTest::newRow("slash") << "4/5" << false;
        QTest::newRow("line feed") << "4\n5" << false;
        QTest::newRow("carriage return") << "4\r" << false;
    }

    void textThatMayStandInAName()
    {
        QFETCH(QString, text);
        QFETCH(bool, allowed);
        QCOMPARE(Component::canStandInName(text), allowed);
    }

    // A child that comes with a name the rule refuses is named as one without a name:
    // after its parent's class, made unique.
    void addedChildNeverKeepsARefusedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("usable") << "Fan" << "Fan";
        QTest::newRow("empty") << "" << "TestComponent1";
        QTest::newRow("two dots") << ".." << "TestComponent1";
        QTest::newRow("slash") << "a/b" << "TestComponent1";
        QTest::newRow("line feed") << "a\nb" << "TestComponent1";
    }

    void addedChildNeverKeepsARefusedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TestComponent parent;
        // Takes the class name itself, so a child named after its parent's class has to become
        // TestComponent1. That shows both halves of the rule, the replacement name and its being
        // made unique.
        QVERIFY(makeChild(&parent, "TestComponent"));
        TestComponent *added = makeChild(&parent, name);
        QVERIFY(added);
        QCOMPARE(added->objectName(), expected);
    }

    // Without siblings nothing can clash, but the rule on the characters holds all the same: a
    // slash is refused although MakeUnique is given.
    void nameOfAComponentWithoutParentHasNoSiblings()
    {
        TestComponent alone;
        QVERIFY(alone.rename(QStringLiteral("Root"), Component::NameClash::Refuse));
        QCOMPARE(alone.objectName(), QStringLiteral("Root"));
        QVERIFY(!alone.rename(QStringLiteral("R/1"), Component::NameClash::MakeUnique));
        QCOMPARE(alone.objectName(), QStringLiteral("Root"));
    }

    // Many children: the names are looked up in an index that has to follow every rename,
    // removal and stop; compared with a walk over the children after each step.
    void uniqueChildNameFollowsManyChildren()
    {
        // The plain rule as a reference: try the base, then the base with 1, 2 and so on, and go
        // through all children for each candidate. It keeps no state, so it can't fall out of step
        // with the tree.
        auto walk = [](Component *parent, const QString &base, QObject *excluded) {
            QString candidate = base;
            for (int counter = 1;; ++counter) {
                bool taken = false;
                for (int i = 0; i < parent->childCount(); ++i)
                    taken = taken || (parent->child(i) != excluded && parent->child(i)->objectName() == candidate);
                if (!taken)
                    return candidate;
                candidate = base + QString::number(counter);
            }
        };
        TestComponent parent;
        QList<TestComponent *> children;
        // The names repeat after 70 children, so many of the 300 have to be numbered. Child 70
        // asks for N0, which child 0 bears, and gets N0 with 1 appended: N01, a name different
        // from N1.
        for (int i = 0; i < 300; ++i)
            children << makeChild(&parent, QStringLiteral("N%1").arg(i % 70));
        QCOMPARE(children.at(70)->objectName(), QStringLiteral("N01"));

        // A small generator with a fixed start value, so a failing step fails again on the next
        // run. The unsigned product wraps around by design, and the low 8 bits are dropped because
        // they repeat after short periods. The result lies between 0 and bound - 1, so bound must
        // be positive.
        quint32 seed = 7;
        auto next = [&seed](int bound) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % quint32(bound));
        };
        // The five kinds of step take turns. One child is removed and one added in every five
        // steps, so the list stays at 299 or 300 entries and next() never gets an empty range.
        for (int step = 0; step < 400; ++step) {
            TestComponent *some = children.at(next(children.size()));
            switch (step % 5) {
            case 0:
                // setObjectName() goes past the naming rule, so two siblings may bear the same
                // name from here on. When one of them leaves, the name is still taken by the
                // other, and an index has to reflect that.
                some->setObjectName(QStringLiteral("N%1").arg(next(80)));
                break;
            case 1:
                // workStop() breaks the component's outgoing connections. The rename that follows
                // must reach the index nevertheless.
                some->workStop();
                some->setObjectName(QStringLiteral("N%1").arg(next(80)));
                break;
            case 2:
                // The pointer leaves the test's own list first, so that no later step picks a
                // deleted child. Odd steps delete the child while it is listed; even steps detach
                // it, and then neither the new name nor the deletion may touch the former parent's
                // names.
                children.removeOne(some);
                if (step % 2) {
                    delete some;
                } else {
                    some->detachFromParent();
                    some->setObjectName(QStringLiteral("Gone"));
                    delete some;
                }
                break;
            case 3:
                children << makeChild(&parent, QStringLiteral("N%1").arg(next(80)));
                break;
            default:
                // The first child becomes the last. The order changes and the set of names does
                // not, so the answers must not change either.
                parent.moveChild(0, parent.childCount() - 1);
                break;
            }
            const QString base = QStringLiteral("N%1").arg(next(80));
            // About half of the questions leave out one child, as a rename does for its own name.
            QObject *excluded = next(2) ? children.at(next(children.size())) : nullptr;
            QCOMPARE(Component::uniqueChildName(&parent, base, excluded), walk(&parent, base, excluded));
        }
        QCOMPARE(Component::uniqueChildName(&parent, QString(), nullptr), walk(&parent, "TestComponent", nullptr));
    }

    // Many children of one name are numbered one after the other, and a number given up
    // (the child gone or renamed) is the first taken again; also where the name itself is
    // made of another name and a number ("M1" of "M").
    void numberGivenUpAmongManyChildrenIsTakenAgain()
    {
        TestComponent parent;
        QList<TestComponent *> children;
        // Child n bears the number n: child 0 is M, child 12 is M12 and child 199 is M199. The
        // index in the list therefore tells below which name is given up.
        for (int i = 0; i < 200; ++i)
            children << makeChild(&parent, QStringLiteral("M"));
        QCOMPARE(children.at(0)->objectName(), QStringLiteral("M"));
        QCOMPARE(children.at(12)->objectName(), QStringLiteral("M12"));
        QCOMPARE(children.at(199)->objectName(), QStringLiteral("M199"));
        QCOMPARE(makeChild(&parent, QStringLiteral("M"))->objectName(), QStringLiteral("M200"));

        // Frees M150 by deletion and M7 by renaming. With child 3 left out, M3 counts as free too
        // and comes before both. The next three children then take M7, M150 and, as M200 is
        // already in use, M201.
        delete children.at(150);
        children.at(7)->setObjectName(QStringLiteral("X"));
        QCOMPARE(Component::uniqueChildName(&parent, QStringLiteral("M"), children.at(3)), QStringLiteral("M3"));
        QCOMPARE(makeChild(&parent, QStringLiteral("M"))->objectName(), QStringLiteral("M7"));
        QCOMPARE(makeChild(&parent, QStringLiteral("M"))->objectName(), QStringLiteral("M150"));
        QCOMPARE(makeChild(&parent, QStringLiteral("M"))->objectName(), QStringLiteral("M201"));
        // M11 ... M199 are "M1" numbered 1 to 99 as well.
        QCOMPARE(Component::uniqueChildName(&parent, QStringLiteral("M1"), nullptr), QStringLiteral("M1100"));
        // M12 is M with 12 and also M1 with 2, so giving it up opens a number in both series. Once
        // a child asking for M has taken it, a child asking for M1 is back at M1100.
        delete children.at(12);
        QCOMPARE(Component::uniqueChildName(&parent, QStringLiteral("M1"), nullptr), QStringLiteral("M12"));
        QCOMPARE(makeChild(&parent, QStringLiteral("M"))->objectName(), QStringLiteral("M12"));
        QCOMPARE(makeChild(&parent, QStringLiteral("M1"))->objectName(), QStringLiteral("M1100"));
    }

    // removeChild() takes the child off the list and does nothing else: repeating it or passing
    // null has no effect. Since the Qt parent link is still there, detachFromParent() returns the
    // parent even for a child no longer listed.
    void removingTheLastChildEmptiesTheList()
    {
        TestComponent parent;
        auto *child = makeChild(&parent, "C");
        parent.removeChild(child);
        QCOMPARE(parent.childCount(), 0);
        QVERIFY(!parent.child(0));
        QCOMPARE(child->parent(), &parent); // the Qt parent is left alone
        parent.removeChild(child);
        parent.removeChild(nullptr);
        QVERIFY(child->detachFromParent() == &parent);
        QVERIFY(makeChild(&parent, "D"));
        QCOMPARE(parent.childCount(), 1);
        // Detached, the child has no owner any more, so the test has to delete it.
        delete child;
    }

    void detachFromParent()
    {
        TestComponent parent;
        auto *child = makeChild(&parent, "C");
        QCOMPARE(child->detachFromParent(), &parent);
        QVERIFY(!child->parent());
        QCOMPARE(parent.childCount(), 0);
        QVERIFY(!child->detachFromParent());

        // A parent that is no component is not returned, but the link to it is cut all the same. A
        // null result therefore does not mean that nothing was changed.
        QObject plain;
        child->setParent(&plain);
        QVERIFY(!child->detachFromParent());
        QVERIFY(!child->parent());
        delete child;
    }

    // The entry goes when the child is destroyed, without a removeChild() before it, and the
    // others keep their order.
    void destroyedChildLeavesTheList()
    {
        TestComponent parent;
        makeChild(&parent, "A");
        auto *b = makeChild(&parent, "B");
        makeChild(&parent, "C");
        delete b;
        QCOMPARE(childNames(&parent), QStringList({"A", "C"}));
    }

    // The QPointers turn null when their objects die, which shows that ownership runs down through
    // more than one level.
    void destroyingParentDestroysTheSubtree()
    {
        auto *root = new TestComponent;
        QPointer<TestComponent> child = makeChild(root, "C");
        QPointer<TestComponent> grandChild = makeChild(child, "G");
        delete root;
        QVERIFY(!child);
        QVERIFY(!grandChild);
    }

    void deleteChildrenFirstChildFirst()
    {
        TestComponent parent;
        QStringList order;
        for (const QString &name : {"A", "B", "C"}) {
            auto *child = makeChild(&parent, name);
            // The name is captured by copy, because the loop variable refers to a temporary
            // QString that ends with each pass.
            connect(child, &QObject::destroyed, [&order, name] { order << name; });
        }
        parent.deleteChildren();
        QCOMPARE(order, QStringList({"A", "B", "C"}));
        QCOMPARE(parent.childCount(), 0);
        // The Qt children are gone as well, not just the entries of the component list.
        QVERIFY(parent.children().isEmpty());
    }

    // An index outside the list gives null, and an object that is no child gives -1, so callers
    // can ask without checking first.
    void childAccessOutOfRange()
    {
        TestComponent parent, stranger;
        makeChild(&parent, "A");
        QVERIFY(!parent.child(-1));
        QVERIFY(!parent.child(1));
        QCOMPARE(parent.indexOf(nullptr), -1);
        QCOMPARE(parent.indexOf(&stranger), -1);
        QVERIFY(!stranger.child(0));
    }

    // The target is the index the child has afterwards: C moved from 2 to 0 gives C, A, B, D. Both
    // indices must lie between 0 and the count less one; the count itself is no valid target and,
    // like a negative index, leaves the order unchanged.
    void moveChild_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("third to first") << 2 << 0 << QStringList({"C", "A", "B", "D"});
        QTest::newRow("first to last") << 0 << 3 << QStringList({"B", "C", "D", "A"});
        QTest::newRow("to the count") << 0 << 4 << QStringList({"A", "B", "C", "D"});
        QTest::newRow("negative from") << -1 << 0 << QStringList({"A", "B", "C", "D"});
        QTest::newRow("negative to") << 1 << -1 << QStringList({"A", "B", "C", "D"});
        QTest::newRow("onto itself") << 1 << 1 << QStringList({"A", "B", "C", "D"});
    }

    void moveChild()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        TestComponent parent;
        for (const QString &name : {"A", "B", "C", "D"})
            makeChild(&parent, name);
        parent.moveChild(from, to);
        QCOMPARE(childNames(&parent), expected);
    }

    // 0 is also the answer for a component without a parent or under a plain QObject, so it does
    // not prove that the component is the first of a list.
    void indexInParent()
    {
        TestComponent root;
        QCOMPARE(root.indexInParent(), 0);
        makeChild(&root, "A");
        QCOMPARE(makeChild(&root, "B")->indexInParent(), 1);
        QObject plain;
        auto *underPlain = new TestComponent(&plain);
        QCOMPARE(underPlain->indexInParent(), 0);
    }

    // The path starts with the topmost component's own name. If that is empty its slash remains,
    // so the number of sections still tells the depth.
    void fullName()
    {
        TestComponent root;
        root.setObjectName("Root");
        auto *pump = makeChild(makeChild(&root, "Group"), "Pump");
        QCOMPARE(Component::fullName(pump), QString("Root/Group/Pump"));
        QCOMPARE(pump->fullName(), QString("Root/Group/Pump"));
        root.setObjectName(QString());
        QCOMPARE(pump->fullName(), QString("/Group/Pump"));
        QCOMPARE(Component::fullName(nullptr), QString());
    }

    // An object counts as its own ancestor, so A1 with A1 gives A1 and A11 with A gives A. For Q
    // and Q1 the result is null even though A stands above both, while Q1 and A1 do meet in A: a
    // plain object may lie on the way but may not be asked about.
    void commonAncestor_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same object") << "A1" << "A1" << "A1";
        QTest::newRow("descendant") << "A11" << "A" << "A";
        QTest::newRow("siblings") << "A1" << "A2" << "A";
        QTest::newRow("cousins") << "A11" << "B1" << "root";
        QTest::newRow("plain object is no component") << "Q" << "Q1" << "";
        QTest::newRow("through a plain object") << "Q1" << "A1" << "A";
        QTest::newRow("null") << "" << "A1" << "";
    }

    void commonAncestor()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, expected);
        PathTree tree;
        // The leading :: reaches the function under test, which the slot of the same name hides.
        // The cast brings both sides to QObject pointers, as QCOMPARE needs equal types.
        QCOMPARE(static_cast<QObject *>(::commonAncestor(tree.byName(a), tree.byName(b))), tree.byName(expected));
    }

    // A path has one /.. for each step up to the common ancestor, then /name for each step down.
    // From A11 to B1 that is A1, A and root, three steps up, then B and B1: /../../../B/B1. A
    // plain object counts as a step, so Q1 needs two to reach A.
    void relativePath_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("to itself") << "A1" << "A1" << "";
        QTest::newRow("sibling") << "A1" << "A2" << "/../A2";
        QTest::newRow("cousins") << "A11" << "B1" << "/../../../B/B1";
        QTest::newRow("down") << "root" << "A11" << "/A/A1/A11";
        QTest::newRow("up") << "A11" << "A" << "/../..";
        QTest::newRow("through a plain object") << "Q1" << "A2" << "/../../A2";
        QTest::newRow("null target") << "A1" << "" << "";
        QTest::newRow("null source") << "" << "A1" << "";
    }

    void relativePath()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        PathTree tree;
        const QString path = ::relativePath(tree.byName(from), tree.byName(to));
        QCOMPARE(path, expected);
        // An empty path stands both for the object itself and for no path at all, and
        // findByRelativePath() finds nothing by it, so the way back is checked for the other rows
        // alone.
        if (!path.isEmpty())
            QCOMPARE(static_cast<QObject *>(::findByRelativePath(tree.byName(from), path)), tree.byName(to));
    }

    // Two components under the same plain QObject do share a Qt parent, but no component above
    // them, and that is what a path is built on.
    void relativePathWithoutCommonAncestorIsEmpty()
    {
        TestComponent one, two;
        QCOMPARE(::relativePath(&one, &two), QString());
        QObject plain;
        auto *x = new TestComponent(&plain);
        auto *y = new TestComponent(&plain);
        QCOMPARE(::relativePath(x, y), QString());
    }

    // What comes before the first slash is ignored, so a text without a slash stays at the start.
    // An empty section ends the walk where it stands: /A//A1 gives A, not A1. An unknown name or a
    // step above the root gives null, and so does a walk that ends on a plain object, though it
    // may pass one.
    void findByRelativePath_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty path") << "A1" << "" << "";
        QTest::newRow("single slash is the start") << "A1" << "/" << "A1";
        QTest::newRow("text without slash is the start") << "A1" << "A2" << "A1";
        QTest::newRow("sibling") << "A1" << "/../A2" << "A2";
        QTest::newRow("text before first slash ignored") << "A1" << "junk/../A2" << "A2";
        QTest::newRow("unknown name") << "A1" << "/../Nope" << "";
        QTest::newRow("above the root") << "root" << "/.." << "";
        // From A11 three steps up reach the root. The fourth leads nowhere, and the walk must not
        // find its way back to A from there.
        QTest::newRow("far above the root") << "A11" << "/../../../../../A" << "";
        QTest::newRow("empty section ends the walk") << "root" << "/A//A1" << "A";
        QTest::newRow("trailing slash") << "root" << "/A/" << "A";
        QTest::newRow("ends on a plain object") << "A" << "/Q" << "";
        QTest::newRow("passes a plain object") << "A" << "/Q/Q1" << "Q1";
        QTest::newRow("back through a plain object") << "Q1" << "/../../A1/A11" << "A11";
        QTest::newRow("case matters") << "root" << "/a" << "";
        QTest::newRow("null start") << "" << "/A" << "";
    }

    void findByRelativePath()
    {
        QFETCH(QString, from);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        PathTree tree;
        QCOMPARE(static_cast<QObject *>(::findByRelativePath(tree.byName(from), path)), tree.byName(expected));
    }

    // Covers all ordered pairs of the eight components. A pair of equal ones is left out because
    // its path is empty and resolves to null; Q is missing since a path can't end on a plain
    // object.
    void everyPathResolvesBack()
    {
        PathTree tree;
        const QList<TestComponent *> all{&tree.root, tree.a, tree.a1, tree.a11, tree.a2, tree.b, tree.b1, tree.q1};
        for (TestComponent *from : all) {
            for (TestComponent *to : all) {
                if (from == to)
                    continue;
                const QString path = ::relativePath(from, to);
                QCOMPARE(::findByRelativePath(from, path), to);
            }
        }
    }

    // Among many children the cache answers as a walk does: the first bearer of a name,
    // a plain Qt child included, and not one renamed or deleted after it was indexed.
    void childNameCacheFindsWhatAWalkFinds()
    {
        TestComponent parent;
        parent.setObjectName(QStringLiteral("root"));
        QList<TestComponent *> children;
        for (int i = 0; i < 100; ++i)
            children << makeChild(&parent, QStringLiteral("N%1").arg(i));
        children.at(50)->setObjectName(QStringLiteral("N3")); // a twin after the first
        auto *plain = new QObject(&parent);
        plain->setObjectName(QStringLiteral("Plain"));
        ChildNameCache cache;
        // These questions come before the changes on purpose: the cache has then indexed the
        // parent, and the later answers show whether it notices that its entries are out of date.
        QCOMPARE(cache.child(&parent, QStringLiteral("N3")), children.at(3));
        QCOMPARE(cache.child(&parent, QStringLiteral("N99")), children.at(99));
        QCOMPARE(cache.child(&parent, QStringLiteral("Plain")), plain);
        QCOMPARE(cache.child(&parent, QStringLiteral("Nope")), nullptr);
        QCOMPARE(::findByRelativePath(children.at(0), QStringLiteral("/../N99"), &cache), children.at(99));

        children.at(3)->setObjectName(QStringLiteral("Z"));
        // Child 3 has given up the name N3, so the twin at 50 is now the first bearer. A cache
        // that had kept just the first one per name would find none.
        QCOMPARE(cache.child(&parent, QStringLiteral("N3")), children.at(50));
        delete children.at(7);
        QCOMPARE(cache.child(&parent, QStringLiteral("N7")), nullptr);
    }

    // With two children of the same name the first one created is found, and a null parent gives
    // null instead of failing.
    void findChildByName()
    {
        QObject parent;
        auto *first = new QObject(&parent);
        first->setObjectName("X");
        (new QObject(&parent))->setObjectName("X");
        QCOMPARE(::findChildByName(&parent, "X"), first);
        QVERIFY(!::findChildByName(&parent, "Y"));
        QVERIFY(!::findChildByName(nullptr, "X"));
        QVERIFY(!::findChildByName(first, "X")); // only direct children
    }

    // A match writes 1 if the whole text equals the pattern and 2 if it contains it; without a
    // match the value passed in stays. The tests start from 5 so that an untouched result can be
    // told from both.
    void matchText_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal ignoring case") << QStringList({"PUMP"}) << "pump" << 1;
        QTest::newRow("contains ignoring case") << QStringList({"Big Pump 3"}) << "pump" << 2;
        QTest::newRow("no match keeps result") << QStringList({"Fan"}) << "pump" << 5;
        // The search must stop at the whole match: going on to Pumps would replace the 1 by a 2. A
        // partial match does not stop it, so in the next row Pumps gives 2 first and pump then 1.
        QTest::newRow("list stops at whole match") << QStringList({"Pump", "Pumps"}) << "pump" << 1;
        QTest::newRow("list partial then whole") << QStringList({"Pumps", "pump"}) << "pump" << 1;
        QTest::newRow("list partial only") << QStringList({"Fan", "Pumps"}) << "pump" << 2;
        QTest::newRow("empty list") << QStringList() << "pump" << 5;
    }

    void matchText()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, pattern);
        QFETCH(int, expected);
        int result = 5;
        matchTextList(texts, pattern, result);
        QCOMPARE(result, expected);
        // A list of one text must give the same result as the function for a single text.
        if (texts.size() == 1) {
            result = 5;
            ::matchText(texts.first(), pattern, result);
            QCOMPARE(result, expected);
        }
    }

    // Each flag is one byte, counted from the low end of the first word, and any non-zero value
    // sets it. 0x01000001 has its bytes 0 and 3 set, which are the flags 0 and 3; 0x00FF0000 in
    // the second word has byte 2 set, which is flag 4 + 2 = 6.
    void searchFlags()
    {
        const auto flags = ComponentSearchFlags::fromWords(0x01000001, 0x00FF0000);
        const QList<bool> expected{true, false, false, true, false, false, true, false};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(flags.flag(i), expected.at(i));
        QVERIFY(!flags.flag(-1));
        QVERIFY(!flags.flag(8));

        ComponentSearchFlags set;
        set.setFlag(4);
        set.setFlag(7);
        // Lies outside 0 to 7 and must be ignored. Flags 4 and 7 are bytes 0 and 3 of the second
        // word, each written as 1, so the two words below show that nothing else was touched.
        set.setFlag(9);
        QCOMPARE(set.words[0], quint32(0));
        QCOMPARE(set.words[1], quint32(0x01000001));
        set.setFlag(4, false);
        QVERIFY(!set.flag(4));
        QVERIFY(set.flag(7));
    }

    // Three bytes of the flags choose the variants: byte 0 turns dots into underscores after the
    // replacement, byte 1 has no effect here, and byte 2 also looks for the searched text with its
    // dots written as underscores.
    void renaming_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain replacement") << "Line1.Conv" << "Line1" << "Line2" << 0 << "Line2.Conv";
        QTest::newRow("every occurrence") << "A1_A1" << "A1" << "B" << 0 << "B_B";
        QTest::newRow("case-sensitive") << "PUMP1" << "pump" << "fan" << 0 << "PUMP1";
        QTest::newRow("byte 0 dots to underscores") << "Line1.Conv" << "Line1" << "Line2" << 0x1 << "Line2_Conv";
        QTest::newRow("byte 0 any non-zero value") << "a.b" << "x" << "y" << 0x80 << "a_b";
        QTest::newRow("byte 1 not used by the base") << "a_b.c" << "x" << "y" << 0x100 << "a_b.c";
        QTest::newRow("byte 2 underscored form") << "Line1_Conv_M1" << "Line1.Conv" << "Line2.Conv" << 0x10000 << "Line2.Conv_M1";
        QTest::newRow("byte 2 both forms") << "Line1.Conv+Line1_Conv" << "Line1.Conv" << "L2" << 0x10000 << "L2+L2";
        // The steps in order: Line1_Conv is found as the underscored form of Line1.Conv and
        // replaced, giving Line2.Conv_M1; then byte 0 turns the dot into an underscore, giving
        // Line2_Conv_M1.
        QTest::newRow("byte 2 and byte 0") << "Line1_Conv_M1" << "Line1.Conv" << "Line2.Conv" << 0x10001 << "Line2_Conv_M1";
        QTest::newRow("without byte 2 no underscored form") << "Line1_Conv_M1" << "Line1.Conv" << "Line2.Conv" << 0 << "Line1_Conv_M1";
        // Without dots both forms of the searched text are the same. A second pass over the result
        // would turn AA into AAAA.
        QTest::newRow("replacement not replaced again") << "A" << "A" << "AA" << 0x10000 << "AA";
        QTest::newRow("replacement holding the other form") << "a.b" << "a.b" << "a_b" << 0x10000 << "a_b";
        QTest::newRow("empty from changes nothing") << "Pump" << "" << "x" << 0 << "Pump";
        QTest::newRow("empty name") << "" << "A" << "B" << 0x1 << "";
        QTest::newRow("replacement holding a slash renames nothing") << "Line1.Conv" << "Line1" << "Line/2" << 0 << "Line1.Conv";
        QTest::newRow("replacement emptying the name renames nothing") << "Pump" << "Pump" << "" << 0 << "Pump";
    }

    void renaming()
    {
        QFETCH(QString, name);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, flags);
        QFETCH(QString, expected);
        TestComponent component;
        // setObjectName() writes the name unchecked, which lets a row start from an empty one. The
        // component has no parent, so no sibling's name can interfere.
        component.setObjectName(name);
        component.replaceInName(from, to, flags);
        QCOMPARE(component.objectName(), expected);
    }

    // The two functions read different bytes of the same flags: dotsToUnderscores() byte 0,
    // underscoresToDots() byte 1. Each is first called with the other's byte, which must leave the
    // name alone, and then with its own.
    void dotsAndUnderscores()
    {
        QString name = "a.b_c";
        dotsToUnderscores(name, 0x100);
        QCOMPARE(name, QString("a.b_c"));
        dotsToUnderscores(name, 0x1);
        QCOMPARE(name, QString("a_b_c"));
        underscoresToDots(name, 0x1);
        QCOMPARE(name, QString("a_b_c"));
        underscoresToDots(name, 0x100);
        QCOMPARE(name, QString("a.b.c"));
    }

    void addAndRemoveActions()
    {
        TestComponent sender, receiver;
        auto *first = makeAction("ping()", "onPing()", &receiver);
        QCOMPARE(sender.addAction(first), first);
        QCOMPARE(first->holder(), &sender);
        // The holder is a link of its own; a held action gets no Qt parent.
        QVERIFY(!first->parent());

        WemAction equal;
        equal.setSignal("ping()");
        equal.setSlot("onPing()");
        equal.setReceiver(&receiver);
        // Actions are compared by signal, slot and receiver, not by address: hasAction() returns
        // the one already held, and an equal one is refused. The comparison heeds case, so the
        // slot onping() below makes a different action.
        QCOMPARE(sender.hasAction(&equal), first);
        QVERIFY(!sender.addAction(&equal));
        QCOMPARE(sender.actionCount(), 1);

        auto *otherCase = makeAction("ping()", "onping()", &receiver);
        QCOMPARE(sender.addAction(otherCase), otherCase);
        QCOMPARE(sender.actionCount(), 2);
        QCOMPARE(sender.action(1), otherCase);
        QVERIFY(!sender.action(-1));
        QVERIFY(!sender.action(2));
        QVERIFY(!sender.addAction(nullptr));
        QVERIFY(!sender.hasAction(nullptr));

        sender.removeAction(first);
        sender.removeAction(otherCase);
        QCOMPARE(sender.actionCount(), 0);
        QVERIFY(!first->holder());
        sender.removeAction(first);
        sender.removeAction(nullptr);
        // Once removed, an action can be added again, and the sender will then delete it. The
        // other one was given back and stays with the test.
        QCOMPARE(sender.addAction(first), first);
        QCOMPARE(sender.actionCount(), 1);
        delete otherCase; // given back, so the caller's
    }

    // A holder deletes its actions, so a refused one on the stack must not be held by the sender.
    void refusedActionStaysWithTheCaller()
    {
        TestComponent sender;
        sender.acceptsActions = false;
        WemAction action;
        QVERIFY(!sender.addAction(&action));
        QCOMPARE(sender.actionCount(), 0);
    }

    // An action has one holder at a time; it must be removed from the first before the second
    // accepts it. Two holders would both delete it.
    void actionHeldElsewhereIsRefused()
    {
        TestComponent one, two;
        auto *action = makeAction("ping()", "onPing()", nullptr);
        QCOMPARE(one.addAction(action), action);
        QVERIFY(!two.addAction(action));
        one.removeAction(action);
        QCOMPARE(two.addAction(action), action);
    }

    void componentDeletesTheActionsItHolds()
    {
        auto *sender = new TestComponent;
        // The QPointer shows the deletion of the action still held. The other one was removed
        // before its sender died, so it lives on without a holder and must be deleted here.
        QPointer<WemAction> held = makeAction("ping()", "onPing()", nullptr);
        auto *given = makeAction("ping()", "setValue(int)", nullptr);
        sender->addAction(held);
        sender->addAction(given);
        sender->removeAction(given);
        delete sender;
        QVERIFY(!held);
        QVERIFY(!given->holder());
        delete given;
    }

    // The holder drops the entry when the action is deleted from outside, and so does not delete
    // it a second time.
    void deletedActionLeavesItsHolder()
    {
        TestComponent sender;
        auto *action = makeAction("ping()", "onPing()", nullptr);
        sender.addAction(action);
        delete action;
        QCOMPARE(sender.actionCount(), 0);
    }

    void startConnectsActionsOfTheTree()
    {
        TestComponent root, receiver;
        auto *child = makeChild(&root, "C");
        root.addAction(makeAction("valueChanged(int)", "setValue(int)", &receiver));
        root.addAction(makeAction("textChanged(QString)", "setText(QString)", &receiver));
        child->addAction(makeAction("ping()", "onPing()", &receiver));

        // Adding an action connects nothing yet; that is left to start().
        root.emitAll(1, "before");
        QVERIFY(receiver.calls.isEmpty());

        root.start(nullptr);
        root.emitAll(5, "abc");
        child->emitAll(6, "x");
        // The root has actions for the value and the text, the child one for the ping, so each
        // emitAll() call reaches the receiver through the actions of its own sender. Starting the
        // root was enough to connect the child's action as well.
        QCOMPARE(receiver.calls, QStringList({"setValue 5", "setText abc", "onPing"}));
    }

    // Fixes the order within start(): the component's own start code, then its children, then the
    // connecting of its actions. A signal sent by a child while it starts is therefore not yet
    // delivered, and the same signal sent after start() is.
    void childrenStartBeforeTheComponentsActions()
    {
        TestComponent root, receiver;
        auto *child = makeChild(&root, "C");
        root.addAction(makeAction("ping()", "onPing()", &receiver));
        QStringList order;
        root.onStart = [&](TestComponent *) { order << "root"; };
        child->onStart = [&](TestComponent *) {
            order << "child";
            emit root.ping(); // the root's action is not connected yet
        };
        root.start(nullptr);
        QCOMPARE(order, QStringList({"root", "child"}));
        QVERIFY(receiver.calls.isEmpty());
        emit root.ping();
        QCOMPARE(receiver.calls, QStringList({"onPing"}));
    }

    // Each row breaks one condition of a connection: both texts must name an existing member in
    // exact case, the first must be a signal and the second a slot, and the slot may not ask for
    // arguments the signal does not give.
    void actionsThatNameNothingAreNotConnected_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("slot");
        QTest::newRow("unknown signal") << "nosuch()" << "onPing()";
        QTest::newRow("unknown slot") << "ping()" << "nosuch()";
        QTest::newRow("signal in other case") << "Ping()" << "onPing()";
        QTest::newRow("slot in other case") << "ping()" << "onping()";
        QTest::newRow("empty texts") << "" << "";
        QTest::newRow("slot is a signal") << "ping()" << "ping()";
        QTest::newRow("signal is a slot") << "onPing()" << "onPing()";
        QTest::newRow("slot wants more than signal gives") << "ping()" << "setValue(int)";
        QTest::newRow("argument types differ") << "valueChanged(int)" << "setText(QString)";
        QTest::newRow("garbage") << "((" << ")";
    }

    void actionsThatNameNothingAreNotConnected()
    {
        QFETCH(QString, signal);
        QFETCH(QString, slot);
        initClassLogger(QString()); // entries reach the signal, no file is written
        // The logger must be set up and this sender admitted before start(), and the spy must be
        // attached by then, because the entry is written during start().
        classLogger()->addSender("Component", WarningMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);

        TestComponent sender, receiver;
        sender.setObjectName("S");
        sender.addAction(makeAction(signal, slot, &receiver));
        sender.start(nullptr);
        sender.emitAll(3, "t");
        emit receiver.ping();
        QVERIFY(receiver.calls.isEmpty());
        // One entry for one action: a failed connection is reported and does not stop the start.
        QCOMPARE(logged.count(), 1);
        QVERIFY(logged.at(0).at(0).toString().contains("action not connected"));
    }

    // Qt drops const, the reference sign and spare blanks from a signature, so both spellings come
    // down to textChanged(QString) and setText(QString).
    void signatureSpellingIsNormalised()
    {
        TestComponent sender, receiver;
        sender.addAction(makeAction("textChanged(const QString&)", "setText( const QString & )", &receiver));
        sender.start(nullptr);
        emit sender.textChanged("n");
        QCOMPARE(receiver.calls, QStringList({"setText n"}));
    }

    // The action outlives its receiver and stays in the list with a null receiver; start() has to
    // pass over it.
    void actionWithDeadReceiverIsSkipped()
    {
        TestComponent sender;
        auto *receiver = new TestComponent;
        sender.addAction(makeAction("ping()", "onPing()", receiver));
        delete receiver;
        QCOMPARE(sender.actionCount(), 1);
        sender.start(nullptr);
        emit sender.ping();
        QVERIFY(!sender.action(0)->receiver());
    }

    // workStop() works on connections going out of the tree, whoever made them: those of the
    // root's actions, of the child's actions, and the one set up by the start code. The connection
    // from upstream belongs to another sender and must still deliver.
    void workStopBreaksEveryOutgoingConnection()
    {
        TestComponent root, receiver, classReceiver, upstream;
        auto *child = makeChild(&root, "C");
        root.addAction(makeAction("ping()", "onPing()", &receiver));
        child->addAction(makeAction("valueChanged(int)", "setValue(int)", &receiver));
        // a class connecting on its own at start
        root.onStart = [&](TestComponent *self) {
            connect(self, &TestComponent::textChanged, &classReceiver, &TestComponent::setText);
        };
        // a connection into the root, which is not the root's to break
        connect(&upstream, &TestComponent::ping, &root, &TestComponent::onPing);

        root.start(nullptr);
        root.emitAll(1, "a");
        child->emitAll(2, "b");
        QCOMPARE(receiver.calls, QStringList({"onPing", "setValue 2"}));
        QCOMPARE(classReceiver.calls, QStringList({"setText a"}));

        root.workStop();
        // The calls recorded so far are cleared, so that anything found below can come from
        // nothing but a connection that survived the stop.
        receiver.calls.clear();
        classReceiver.calls.clear();
        root.emitAll(1, "a");
        child->emitAll(2, "b");
        QVERIFY(receiver.calls.isEmpty());
        QVERIFY(classReceiver.calls.isEmpty());
        emit upstream.ping();
        QCOMPARE(root.calls, QStringList({"onPing"}));

        // a second run connects again, once
        root.onStart = nullptr;
        root.start(nullptr);
        root.emitAll(1, "a");
        // The single entry shows two things: the actions are still held after a stop, and the
        // second start did not add a connection to one left over from the first.
        QCOMPARE(receiver.calls, QStringList({"onPing"}));
    }

    // The copies are created by class, so Fan remains a TestDerivedComponent, and added by the
    // usual rules, so Pump becomes Pump1 beside the target's own Pump. Children are copied with
    // their subtrees and actions; the copied actions are new objects that still point to the
    // original receiver.
    void copyClonesChildrenAndActions()
    {
        TestComponent source, receiver, target;
        auto *pump = makeChild(&source, "Pump");
        makeChild(pump, "Motor");
        auto *derived = new TestDerivedComponent;
        derived->setObjectName("Fan");
        source.addChild(derived);
        source.addAction(makeAction("ping()", "onPing()", &receiver));
        pump->addAction(makeAction("valueChanged(int)", "setValue(int)", &receiver));
        makeChild(&target, "Pump");

        source.copyContentTo(&target);

        QCOMPARE(childNames(&target), QStringList({"Pump", "Pump1", "Fan"}));
        Component *pumpCopy = target.child(1);
        QCOMPARE(pumpCopy->metaObject(), &TestComponent::staticMetaObject);
        QCOMPARE(target.child(2)->metaObject(), &TestDerivedComponent::staticMetaObject);
        QCOMPARE(pumpCopy->parent(), &target);
        QCOMPARE(childNames(pumpCopy), QStringList({"Motor"}));
        QCOMPARE(pumpCopy->actionCount(), 1);
        QCOMPARE(pumpCopy->action(0)->slot(), QString("setValue(int)"));
        QCOMPARE(target.actionCount(), 1);
        WemAction *copied = target.action(0);
        QVERIFY(copied != source.action(0));
        QCOMPARE(copied->signal(), QString("ping()"));
        QCOMPARE(copied->slot(), QString("onPing()"));
        QCOMPARE(copied->receiver(), &receiver); // not remapped to a copy
        QVERIFY(!copied->parent());
        // the source is untouched
        QCOMPARE(childNames(&source), QStringList({"Pump", "Fan"}));
        QCOMPARE(source.actionCount(), 1);
    }

    // The copy must not skip an action because its receiver is gone: it arrives with a null
    // receiver, as the source holds it.
    void copyKeepsActionsToDeadReceivers()
    {
        TestComponent source, target;
        auto *receiver = new TestComponent;
        source.addAction(makeAction("ping()", "onPing()", receiver));
        delete receiver;
        source.copyContentTo(&target);
        QCOMPARE(target.actionCount(), 1);
        QVERIFY(!target.action(0)->receiver());
    }

    void copyLeavesOutWhatTheTargetRefuses()
    {
        TestComponent source, target;
        makeChild(&source, "A");
        source.addChild(new TestNoConstructorComponent);
        source.addAction(makeAction("ping()", "onPing()", nullptr));
        target.acceptsChildren = false;
        target.acceptsActions = false;
        source.copyContentTo(&target);
        QCOMPARE(target.childCount(), 0);
        // The Qt children are checked as well as the component list, because a copy that was made
        // and then refused must not be left hanging under the target.
        QVERIFY(target.children().isEmpty());
        QCOMPARE(target.actionCount(), 0);

        // Actions are still refused in this second round, while children are accepted. A is
        // copied, and the component that can't be created by its class is left out without
        // stopping the rest.
        target.acceptsChildren = true;
        source.copyContentTo(&target);
        QCOMPARE(childNames(&target), QStringList({"A"})); // no invokable constructor: skipped
    }

    void copyIntoItselfOrItsSubtreeDoesNothing()
    {
        TestComponent source;
        auto *child = makeChild(&source, "A");
        source.addAction(makeAction("ping()", "onPing()", nullptr));
        source.copyContentTo(&source);
        // The child is part of what would be copied, so each copy added to it would enlarge the
        // source during the copying. The call has to do nothing, as with the source itself or null
        // as the target.
        source.copyContentTo(child);
        source.copyContentTo(nullptr);
        QCOMPARE(childNames(&source), QStringList({"A"}));
        QCOMPARE(child->childCount(), 0);
        QCOMPARE(source.actionCount(), 1);
    }
};

WEM_TEST_MAIN(TestComponentTree)
#include "tst_component.moc"
