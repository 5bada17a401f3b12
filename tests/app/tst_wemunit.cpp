/*
 * Tests a unit that sits on a tab page as a small anchor widget and has pictures as its child
 * components. Most tests build the same page, change the unit through its anchor, its position,
 * its parent or its running state, and then read back positions, widget parents and visibility.
 * Other tests cover which parents and children are accepted, copying, searching, destruction and
 * creation by class name. Children join the tree through one helper that stops the program if the
 * parent refuses them. Data-driven tests are fed by the slot of the same name ending in _data,
 * whose column names and types must agree with what the test fetches.
 */
#include "app/wemunit.h"
#include "core/classregistry.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "tests/support/testcomponents.h"
#include "tests/support/testequipment.h"
#include "tests/support/testvisuals.h"
#include "tests/support/wemtest.h"
#include "visual/vislayoutpage.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

#include <QPointer>

namespace {

// Sets the name before the child joins, so the parent already sees it while adding. A refusal ends
// the whole run through qFatal, because QVERIFY returns without a value and so cannot be used in a
// function that returns a pointer. The child comes back with its own type, ready for calls the
// base class lacks.
template <class T>
T *added(Component *parent, T *child, const QString &name)
{
    child->setObjectName(name);
    if (!parent->addChild(child))
        qFatal("the fixture does not fit together: %s", qPrintable(name));
    return child;
}

// A unit on a shown page with its anchor at (100, 100) and two pictures beside it.
struct UnitOnPage
{
    // The page is held by value and goes away with the fixture. The three pointers below are
    // borrowed from the component tree: the fixture deletes none of them, and they dangle once a
    // test deletes the unit.
    VisTabPage page;
    WemUnit *unit = nullptr;
    TestSubUnit *left = nullptr;
    TestSubUnit *right = nullptr;

    // With shown false the page widget is never shown here, which lets a test move the unit while
    // its anchor is out of sight. The page is shown before anything is added, so the components
    // join a page that is already visible.
    explicit UnitOnPage(bool shown = true)
    {
        page.setObjectName("page");
        page.widget()->resize(400, 300);
        if (shown)
            page.widget()->show();
        unit = added(&page, new WemUnit, "unit");
        // The unit is placed before it has pictures. A new unit is linked and starts at (0, 0), so
        // placing it last would drag the pictures along: left would end at (180, 220) instead of
        // (80, 120).
        unit->setPos(QPoint(100, 100));
        left = added(unit, new TestSubUnit, "left");
        // Picture positions are page coordinates, not offsets from the anchor. Relative to the
        // anchor at (100, 100), left lies at (-20, +20) and right at (+30, -10).
        left->setPos(QPoint(80, 120));
        right = added(unit, new TestSubUnit, "right");
        right->setPos(QPoint(130, 90));
    }
};

} // namespace

class TestWemUnit : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once ahead of all tests, so the classes are registered before
    // createdByName asks for one by its name.
    void initTestCase() { registerComponentClasses(); }

    void anchorIsAWhiteCross()
    {
        VisTabPage page;
        page.setBgTabColor(Qt::black);
        page.widget()->resize(30, 30);
        auto *unit = added(&page, new WemUnit, "unit");
        unit->setPos(QPoint(10, 10));
        QCOMPARE(unit->widget(), unit->anchor());
        QCOMPARE(unit->anchor()->size(), QSize(9, 9));
        // Equal minimum and maximum sizes pin the anchor to 9 by 9, whatever later tries to resize
        // it.
        QCOMPARE(unit->anchor()->minimumSize(), QSize(9, 9));
        QCOMPARE(unit->anchor()->maximumSize(), QSize(9, 9));

        // grab renders the page with its child widgets off screen, so the page need not be shown.
        // The points below are image pixels and equal widget coordinates at a scale factor of 1.
        const QImage shown = page.widget()->grab().toImage();
        // Both diagonals and their crossing are white, the middle of each edge is not.
        for (const QPoint &onCross : {QPoint(1, 1), QPoint(4, 4), QPoint(7, 7), QPoint(7, 1), QPoint(1, 7)})
            QCOMPARE(shown.pixelColor(QPoint(10, 10) + onCross), QColor(Qt::white));
        // The 9 pixels of a side have the indices 0 to 8, so (8, 4) is the middle of the right
        // edge and lies at (18, 14) on the page. The page's black must show through there.
        for (const QPoint &offCross : {QPoint(4, 0), QPoint(0, 4), QPoint(8, 4), QPoint(4, 8)})
            QCOMPARE(shown.pixelColor(QPoint(10, 10) + offCross), QColor(Qt::black));
        // The anchor covers 10 to 18 in both directions, so this pixel belongs to the page alone
        // and confirms the background colour.
        QCOMPARE(shown.pixelColor(25, 25), QColor(Qt::black));
    }

    void draggedAnchorTakesLinkedPicturesAlong_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("linked") << true;
        QTest::newRow("not linked") << false;
    }

    void draggedAnchorTakesLinkedPicturesAlong()
    {
        QFETCH(bool, linked);
        UnitOnPage fixture;
        fixture.unit->setIsChildLinked(linked);
        // The editor drags the anchor widget itself.
        fixture.unit->anchor()->move(110, 95);
        // From (100, 100) to (110, 95) the anchor moves by (10, -5), so linked pictures end at
        // (90, 115) and (140, 85). Unlinked ones must not move at all.
        const QPoint shift = linked ? QPoint(10, -5) : QPoint(0, 0);
        QCOMPARE(fixture.unit->pos(), QPoint(110, 95));
        QCOMPARE(fixture.left->pos(), QPoint(80, 120) + shift);
        QCOMPARE(fixture.right->pos(), QPoint(130, 90) + shift);
    }

    // Also while the anchor is out of sight: a page that is not the current tab, or a
    // running project, whose anchors are hidden.
    void writingPosMovesThePicturesByTheDifference_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("running");
        QTest::newRow("shown page") << true << false;
        QTest::newRow("page not shown") << false << false;
        QTest::newRow("running project") << true << true;
    }

    void writingPosMovesThePicturesByTheDifference()
    {
        QFETCH(bool, shown);
        QFETCH(bool, running);
        UnitOnPage fixture(shown);
        if (running)
            fixture.unit->start(nullptr);
        // Written by name, so the test also needs pos to be a declared property: for an unknown
        // name setProperty would only store a dynamic value and the unit would stay put. The
        // difference is (-30, +40), which takes left from (80, 120) to (50, 160).
        fixture.unit->setProperty("pos", QPoint(70, 140));
        QCOMPARE(fixture.unit->pos(), QPoint(70, 140));
        QCOMPARE(fixture.left->pos(), QPoint(50, 160));
        QCOMPARE(fixture.right->pos(), QPoint(100, 130));

        // Shown later, the anchor moves nothing twice.
        fixture.page.widget()->show();
        // Two of the three rows never started the unit. Stopping must do no harm there, and the
        // anchor has to be visible afterwards in every row.
        fixture.unit->workStop();
        QVERIFY(fixture.unit->anchor()->isVisible());
        // Qt delivers the move event of a hidden widget when it is shown. Applying the same
        // difference a second time would put left at (20, 200).
        QCOMPARE(fixture.left->pos(), QPoint(50, 160));
    }

    void picturesFollowTheAnchorOntoThePage()
    {
        VisTabPage page;
        page.widget()->show();
        WemUnit *unit = new WemUnit;
        unit->setObjectName("unit");
        auto *early = added(unit, new TestSubUnit, "early");
        early->setPos(QPoint(40, 50));
        // No page yet: the picture stays where it is.
        QVERIFY(!early->widget()->parentWidget());
        QVERIFY(!early->widget()->isVisible());

        added(&page, unit, "unit");
        // The anchor and the pictures are siblings under the page widget; the pictures are not
        // children of the anchor widget. Their stacking order therefore has to be kept separately.
        QCOMPARE(unit->anchor()->parentWidget(), page.widget());
        QCOMPARE(early->widget()->parentWidget(), page.widget());
        QVERIFY(early->widget()->isVisible());
        // QWidget::setParent puts a widget at (0, 0) of its new parent, so the picture's position
        // has to be carried across the change of parent.
        QCOMPARE(early->pos(), QPoint(40, 50));

        auto *late = added(unit, new TestSubUnit, "late");
        QCOMPARE(late->widget()->parentWidget(), page.widget());
        QVERIFY(late->widget()->isVisible());

        // A cut unit takes its pictures off the page, and none becomes a window.
        QCOMPARE(unit->detachFromParent(), &page);
        for (VisBase *picture : QList<VisBase *>{early, late}) {
            QVERIFY(!picture->widget()->parentWidget());
            QVERIFY(!picture->widget()->isVisible());
        }
        // Once detached, the unit no longer belongs to the page, so the test has to delete it.
        // Both pictures are still its children at this point.
        delete unit;
    }

    void pictureHiddenByTheWorkPlaceStaysHiddenOnAPageChange()
    {
        UnitOnPage fixture;
        fixture.left->applyPlaceMode(1);
        // The page's colour reaches the anchor as a change of its own.
        fixture.page.setBgTabColor(Qt::red);
        // A unit that showed all its pictures again on each change of its anchor would fail here.
        // The right picture, which no place mode touched, proves that the page itself is still
        // showing its pictures.
        QVERIFY(!fixture.left->widget()->isVisible());
        QVERIFY(fixture.right->widget()->isVisible());
    }

    void anchorHiddenWhileRunning()
    {
        UnitOnPage fixture;
        QVERIFY(fixture.unit->anchor()->isVisible());
        fixture.unit->start(nullptr);
        QVERIFY(!fixture.unit->anchor()->isVisible());
        // Only the anchor goes out of sight on start; the pictures must stay visible.
        QVERIFY(fixture.left->widget()->isVisible());
        fixture.unit->workStop();
        QVERIFY(fixture.unit->anchor()->isVisible());

        // An anchor on no page stays out of sight instead of opening as a window.
        WemUnit loose;
        loose.start(nullptr);
        loose.workStop();
        QVERIFY(!loose.anchor()->isVisible());
    }

    void copyKeepsThePicturesWhereTheyWere_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("linked source") << true;
        QTest::newRow("unlinked source") << false;
    }

    void copyKeepsThePicturesWhereTheyWere()
    {
        QFETCH(bool, linked);
        // Declared before the fixture and so destroyed after it: the units that link to this
        // equipment are gone first.
        EquipmentUnit equipment;
        UnitOnPage fixture;
        fixture.unit->setIsChildLinked(linked);
        fixture.unit->setEquipment(WemLink(&equipment));
        auto *copy = added(&fixture.page, new WemUnit, "copy");
        QCOMPARE(copy->pos(), QPoint(0, 0));

        // The copy is linked as well by the time the source's content is in it, and its position
        // changes from (0, 0) to (100, 100). If that move reached the new pictures, left would
        // land at (180, 220).
        fixture.unit->copyContentTo(copy);
        QCOMPARE(copy->pos(), QPoint(100, 100));
        QCOMPARE(copy->isChildLinked(), linked);
        QCOMPARE(copy->equipment().object(), &equipment);
        QCOMPARE(copy->childCount(), 2);
        // The children must keep their order. A child of another class makes the cast give null,
        // which is checked before either pointer is used.
        auto *left = qobject_cast<TestSubUnit *>(copy->child(0));
        auto *right = qobject_cast<TestSubUnit *>(copy->child(1));
        QVERIFY(left && right);
        QCOMPARE(left->objectName(), QString("left"));
        QCOMPARE(left->pos(), QPoint(80, 120));
        QCOMPARE(right->pos(), QPoint(130, 90));
        QCOMPARE(left->widget()->parentWidget(), fixture.page.widget());
        // The source's pictures did not move either.
        QCOMPARE(fixture.left->pos(), QPoint(80, 120));
    }

    void placement_data()
    {
        QTest::addColumn<QString>("parentKind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("free page") << "page" << true;
        QTest::newRow("layout page") << "layout" << false;
        QTest::newRow("tab set") << "tabs" << false;
        QTest::newRow("another unit") << "unit" << false;
        QTest::newRow("plain component") << "component" << false;
        // The empty kind matches no branch of the test, so the unit is asked about a null parent
        // and has to refuse it.
        QTest::newRow("none") << "" << false;
    }

    void placement()
    {
        QFETCH(QString, parentKind);
        QFETCH(bool, accepted);
        std::unique_ptr<Component> parent;
        if (parentKind == "page")
            parent.reset(new VisTabPage);
        else if (parentKind == "layout")
            parent.reset(new VisLayoutPage);
        else if (parentKind == "tabs")
            parent.reset(new VisTabs);
        else if (parentKind == "unit")
            parent.reset(new WemUnit);
        else if (parentKind == "component")
            parent.reset(new TestComponent);
        WemUnit unit;
        // The answer must be the same for both values of the second argument.
        QCOMPARE(unit.canBeChildOf(parent.get(), 0), accepted);
        QCOMPARE(unit.canBeChildOf(parent.get(), 1), accepted);
    }

    void acceptsOnlyDevicePictures()
    {
        WemUnit unit;
        TestSubUnit picture;
        TestOtherSubUnit other;
        TestPlainVisual element;
        VisTabPage page;
        TestComponent plain;
        WemUnit inner;
        QVERIFY(unit.canAddChild(&picture));
        QVERIFY(unit.canAddChild(&other));
        QVERIFY(!unit.canAddChild(&element));
        QVERIFY(!unit.canAddChild(&page));
        QVERIFY(!unit.canAddChild(&plain));
        QVERIFY(!unit.canAddChild(&inner));
        // addChild has to refuse by itself, without relying on the caller to ask canAddChild
        // first. A refused element must be left without a parent, and null is answered with false.
        QVERIFY(!unit.addChild(&element));
        QVERIFY(!element.parent());
        QVERIFY(!unit.addChild(nullptr));
    }

    void raiseKeepsThePicturesAboveTheAnchor()
    {
        UnitOnPage fixture;
        auto *element = added(&fixture.page, new TestPlainVisual, "element");
        // Qt keeps the child widgets of a parent in stacking order, the last one on top. The
        // element was added last and so starts above the whole unit.
        QCOMPARE(fixture.page.widget()->children().last(), element->widget());

        fixture.unit->raiseWidget();
        const QObjectList stack = fixture.page.widget()->children();
        // The anchor must be raised first and the pictures after it in child order; the other way
        // round the anchor would cover them. The element drops below all three.
        QCOMPARE(stack.mid(stack.size() - 3),
                 (QObjectList{fixture.unit->anchor(), fixture.left->widget(), fixture.right->widget()}));
    }

    void destroyedUnitTakesItsPicturesAlong()
    {
        UnitOnPage fixture;
        QPointer<QWidget> picture = fixture.left->widget();
        QPointer<QWidget> anchor = fixture.unit->anchor();
        delete fixture.unit;
        QCOMPARE(fixture.page.childCount(), 0);
        // The widgets are already off the page but still exist, since their deletion is deferred.
        // An immediate delete would have cleared the QPointer and made this line dereference null.
        QVERIFY(!picture->parentWidget());
        QVERIFY(!anchor->parentWidget());
        // No event loop runs inside the test, so the deferred deletions have to be delivered by
        // asking for that event type explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!picture);
        QVERIFY(!anchor);
    }

    void search_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<bool>("linked");
        // 0 means no match. For names, 1 stands for the whole text and 2 for a part of it.
        QTest::addColumn<int>("result");
        const QList<int> titleStart{0};
        QTest::newRow("first word of the title") << "НОРИЯ" << titleStart << true << 1;
        // This pattern stops inside the number 12 and counts as a partial match, while the first
        // row ends on a word boundary and counts as a full one. Upper and lower case make no
        // difference in either row.
        QTest::newRow("start of the title") << "Нория 1" << titleStart << true << 2;
        QTest::newRow("inside the title only") << "подача" << titleStart << true << 0;
        QTest::newRow("no equipment") << "Нория" << titleStart << false << 0;
        QTest::newRow("whole title") << "нория 12 подача" << QList<int>{2} << true << 1;
        QTest::newRow("own name") << "unit_n12" << QList<int>{6} << true << 1;
        QTest::newRow("part of the own name") << "n12" << QList<int>{6} << true << 2;
        // The unit has no equipment in this row, so the match can come only from its child
        // picture.
        QTest::newRow("picture name") << "motor" << QList<int>{6} << false << 1;
        QTest::newRow("device name") << "k1" << QList<int>{7} << true << 1;
        QTest::newRow("device tag base") << "TEST_K1" << QList<int>{4} << true << 2;
        QTest::newRow("own name without the switch") << "unit_n12" << QList<int>{7} << true << 0;
    }

    void search()
    {
        QFETCH(QString, pattern);
        QFETCH(QList<int>, flags);
        QFETCH(bool, linked);
        QFETCH(int, result);
        EquipmentGroup group;
        group.setObjectName("Line");
        group.setTagPath("Line");
        auto *equipment = added(&group, new EquipmentUnit, "N12");
        equipment->setTitle("Нория 12 подача");
        // The machine belongs to the equipment, not to the unit, so the rows for device name and
        // tag base reach it only through the link.
        auto *machine = added(equipment, new TestMachine, "K1");
        machine->setTagName("K1");
        WemUnit unit;
        unit.setObjectName("Unit_N12");
        added(&unit, new TestSubUnit, "Motor");
        if (linked)
            unit.setEquipment(WemLink(equipment));

        ComponentSearchFlags searchFlags;
        for (int flag : flags)
            searchFlags.setFlag(flag);
        int found = 0;
        unit.matchSearch(pattern, searchFlags, found);
        QCOMPARE(found, result);
    }

    void createdByName()
    {
        std::unique_ptr<Component> made(createComponent("WemUnit"));
        auto *unit = qobject_cast<WemUnit *>(made.get());
        QVERIFY(unit);
        // A fresh unit is linked, has no equipment and keeps its anchor without a parent and
        // hidden, since a visible widget without a parent would be a window.
        QVERIFY(unit->isChildLinked());
        QVERIFY(!unit->equipment().object());
        QVERIFY(!unit->anchor()->parentWidget());
        QVERIFY(!unit->anchor()->isVisible());
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file has
// no header for moc to work from.
WEM_TEST_MAIN(TestWemUnit)
#include "tst_wemunit.moc"
