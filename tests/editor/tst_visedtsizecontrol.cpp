/*
 * Checks the marks drawn around a widget chosen for editing: where they stand, when they are
 * hidden, and how dragging one resizes the widget. A test puts a grey target on a white page and
 * hands it to a VisEdtSizeControl, or drives a single VisEdtElement directly. Kinds 0 to 3 are the
 * corners, 4 to 7 the edge lines and 8 the frame. The marks are children of the target's page, not
 * of the target, so they share its coordinates and go with the page. After a drag or move they
 * catch up only when posted events are delivered.
 */
#include "editor/visedtelement.h"
#include "editor/visedtsizecontrol.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtTest>

namespace {

// A white page with one grey target on it.
struct Page
{
    // Held by value and parent of the target, so destroying a Page deletes the target and any
    // marks placed beside it.
    QWidget page;
    QWidget *target;
    explicit Page(const QRect &geometry)
    {
        page.resize(200, 200);
        QPalette p = page.palette();
        p.setColor(QPalette::Window, Qt::white);
        page.setPalette(p);
        page.setAutoFillBackground(true);
        target = new QWidget(&page);
        QPalette t = target->palette();
        t.setColor(QPalette::Window, Qt::gray);
        target->setPalette(t);
        // A child widget paints no background of its own by default; without this the grey would
        // not appear in a grab.
        target->setAutoFillBackground(true);
        target->setGeometry(geometry);
        page.show();
    }
};

// Null when the set has no element of that kind. Callers use the result at once, so ask only for
// kinds that must be there.
VisEdtElement *ofKind(const VisEdtSizeControl &set, int kind)
{
    for (VisEdtElement *e : set.elements())
        if (e->kind() == kind)
            return e;
    return nullptr;
}

// Sorted, because the set keeps its elements in the order 0, 1, 2, 3, 6, 7, 4, 5. Visibility is
// asked relative to the parent, so only the element's own hiding counts, not the state of the
// window.
QList<int> shownKinds(const VisEdtSizeControl &set)
{
    QList<int> kinds;
    for (VisEdtElement *e : set.elements())
        if (e->isVisibleTo(e->parentWidget()))
            kinds << e->kind();
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

// Delivers what has been posted so far without starting an event loop.
void settle()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TstVisEdtSizeControl : public QObject
{
    Q_OBJECT
private slots:
    void marksDependOnTheTargetsSize_data();
    void marksDependOnTheTargetsSize();
    void marksStandAroundTheTarget();
    void cornerDragsResizeTheTarget_data();
    void cornerDragsResizeTheTarget();
    void handlesAreReplacedAfterTheDrag();
    void frameOnlyAndNoTarget();
    void grabShowsBlackSquares();
    void goneTargetOrPageIsDropped();
};

// The limit lies between 12 and 13 on either side: 12 by 40 loses corners 0, 1 and 2 although it
// is tall enough.
void TstVisEdtSizeControl::marksDependOnTheTargetsSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("shown");
    // Four corners would cover a small target: only the bottom-right one is left.
    QTest::newRow("12 x 40") << QSize(12, 40) << QList<int>{3, 4, 5, 6, 7};
    QTest::newRow("40 x 12") << QSize(40, 12) << QList<int>{3, 4, 5, 6, 7};
    QTest::newRow("13 x 13") << QSize(13, 13) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("0 x 0") << QSize(0, 0) << QList<int>{3, 4, 5, 6, 7};
}

void TstVisEdtSizeControl::marksDependOnTheTargetsSize()
{
    QFETCH(QSize, size);
    QFETCH(QList<int>, shown);
    Page page(QRect(QPoint(20, 30), size));
    VisEdtSizeControl set;
    set.setTarget(page.target, nullptr, false);
    // Hidden marks still exist: the count is 8 for every size, and only the visibility varies.
    QCOMPARE(set.elements().size(), 8);
    QCOMPARE(shownKinds(set), shown);
    for (VisEdtElement *e : set.elements())
        QCOMPARE(e->parentWidget(), &page.page);
}

void TstVisEdtSizeControl::marksStandAroundTheTarget()
{
    Page page(QRect(20, 30, 40, 50));
    QObject filter;
    VisEdtSizeControl set;
    set.setTarget(page.target, &filter, false);
    // The right edge of a QRect is x + width - 1, here 20 + 40 - 1 = 59, and the bottom is 79. A
    // corner is a 6 pixel square starting 3 before its point, hence 56 and 76. The edge lines are
    // one pixel thick and lie inside the target.
    const QList<QPair<int, QRect>> expected{
        {0, QRect(17, 27, 6, 6)}, {1, QRect(56, 27, 6, 6)}, {2, QRect(17, 76, 6, 6)}, {3, QRect(56, 76, 6, 6)},
        {4, QRect(59, 30, 1, 50)}, {5, QRect(20, 30, 1, 50)}, {6, QRect(20, 30, 40, 1)}, {7, QRect(20, 79, 40, 1)},
    };
    for (const auto &e : expected)
        QCOMPARE(ofKind(set, e.first)->geometry(), e.second);
    QCOMPARE(ofKind(set, 0)->cursor().shape(), Qt::SizeFDiagCursor);
    QCOMPARE(ofKind(set, 1)->cursor().shape(), Qt::SizeBDiagCursor);
    // The corners made first, then the edges: top, bottom, right, left.
    QList<int> order;
    for (VisEdtElement *e : set.elements())
        order << e->kind();
    // For the corners the index equals the kind, so they can be fetched with at(kind). From index
    // 4 on that fails: kind 6 stands there.
    QCOMPARE(order, (QList<int>{0, 1, 2, 3, 6, 7, 4, 5}));
}

void TstVisEdtSizeControl::cornerDragsResizeTheTarget_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QRect>("geometry");
    // The target stands at (20, 30), 40 by 50: its right edge is x 59, its bottom y 79.
    QTest::newRow("top-left in") << 0 << QPoint(5, 5) << QRect(25, 35, 35, 45);
    QTest::newRow("top-right") << 1 << QPoint(5, 5) << QRect(20, 35, 45, 45);
    QTest::newRow("bottom-left") << 2 << QPoint(5, 5) << QRect(25, 30, 35, 55);
    QTest::newRow("bottom-right") << 3 << QPoint(5, 5) << QRect(20, 30, 45, 55);
    QTest::newRow("bottom-right out") << 3 << QPoint(-8, -4) << QRect(20, 30, 32, 46);
    // Past the opposite corner the target stops at one pixel, never empty or negative.
    QTest::newRow("top-left past") << 0 << QPoint(100, 100) << QRect(59, 79, 1, 1);
    // The opposite corner holds still: the left edge stays at 20 and the bottom at 79, so the last
    // pixel left is (20, 79).
    QTest::newRow("top-right past") << 1 << QPoint(-100, 100) << QRect(20, 79, 1, 1);
    QTest::newRow("bottom-left past") << 2 << QPoint(100, -100) << QRect(59, 30, 1, 1);
    QTest::newRow("bottom-right past") << 3 << QPoint(-100, -100) << QRect(20, 30, 1, 1);
    // The edge lines and a frame outline the target and never change it.
    QTest::newRow("top edge") << 6 << QPoint(5, 5) << QRect(20, 30, 40, 50);
    QTest::newRow("frame") << 8 << QPoint(5, 5) << QRect(20, 30, 40, 50);
}

void TstVisEdtSizeControl::cornerDragsResizeTheTarget()
{
    QFETCH(int, kind);
    QFETCH(QPoint, offset);
    QFETCH(QRect, geometry);
    Page page(QRect(20, 30, 40, 50));
    VisEdtElement element;
    element.setKind(kind);
    element.placeAround(page.target);
    QSignalSpy changed(&element, &VisEdtElement::changed);
    element.dragTo(offset.x(), offset.y());
    QCOMPARE(page.target->geometry(), QRect(20, 30, 40, 50)); // not dragging yet
    // The numbers given here do not enter the result: dragTo takes an offset from the geometry
    // found at the start of the drag.
    element.beginDrag(100, 100);
    element.dragTo(offset.x(), offset.y());
    QCOMPARE(page.target->geometry(), geometry);
    // The spy watched both dragTo calls: the one before beginDrag told nothing, the one after it
    // told once, also in the rows where the geometry stays.
    QCOMPARE(changed.count(), 1);
    element.endDrag();
    element.dragTo(1, 1);
    QCOMPARE(page.target->geometry(), geometry);
}

void TstVisEdtSizeControl::handlesAreReplacedAfterTheDrag()
{
    Page page(QRect(20, 30, 40, 50));
    QObject filter;
    VisEdtSizeControl set;
    set.setTarget(page.target, &filter, false);
    VisEdtElement *corner = ofKind(set, 3);
    corner->beginDrag(0, 0);
    corner->dragTo(10, 20);
    QCOMPARE(page.target->size(), QSize(50, 70));
    // The marks follow once the event that moved them is done.
    QCOMPARE(corner->geometry(), QRect(56, 76, 6, 6));
    settle();
    // At 50 by 70 the target ends at x 69 and y 99, and the corner starts 3 before that.
    QCOMPARE(corner->geometry(), QRect(66, 96, 6, 6));
    QCOMPARE(ofKind(set, 7)->geometry(), QRect(20, 99, 50, 1));

    // moveTarget counts from this stored position, so it has to be set first: (20, 30) moved by
    // (-5, 7) is (15, 37).
    set.setStartPos(page.target->pos());
    set.moveTarget(-5, 7);
    QCOMPARE(page.target->pos(), QPoint(15, 37));
    settle();
    QCOMPARE(ofKind(set, 0)->geometry(), QRect(12, 34, 6, 6));
}

void TstVisEdtSizeControl::frameOnlyAndNoTarget()
{
    Page page(QRect(20, 30, 40, 50));
    // Made after the target, so it lies higher in the stack. A frame left at the end, where new
    // children go, would fail the check below.
    auto *sibling = new QWidget(&page.page);
    sibling->setGeometry(0, 0, 10, 10);
    VisEdtSizeControl set;
    set.setTarget(page.target, nullptr, true);
    QCOMPARE(set.elements().size(), 1);
    VisEdtElement *frame = set.elements().first();
    QCOMPARE(frame->kind(), 8);
    QCOMPARE(frame->geometry(), QRect(18, 28, 44, 54));
    // Directly under the target, so the frame shows around it and not over it.
    const QObjectList stack = page.page.children();
    QCOMPARE(stack.indexOf(frame) + 1, stack.indexOf(page.target));

    set.setTarget(nullptr, nullptr, false);
    QVERIFY(set.elements().isEmpty());
    QVERIFY(!set.target());
    // Without a target both calls have nothing to act on and must simply return.
    set.refresh();
    set.moveTarget(3, 3);
}

void TstVisEdtSizeControl::grabShowsBlackSquares()
{
    Page page(QRect(40, 40, 60, 60));
    VisEdtSizeControl set;
    set.setTarget(page.target, nullptr, false);
    // The pixel positions below are widget positions, which holds at a device pixel ratio of 1.
    const QImage image = page.page.grab().toImage();
    // The top-left handle covers (37, 37) to (42, 42); its outline is black.
    for (const QPoint &p : {QPoint(37, 37), QPoint(38, 38), QPoint(41, 41), QPoint(38, 41)})
        QCOMPARE(QColor(image.pixel(p)), QColor(Qt::black));
    // The bottom-right one at (96, 96).
    QCOMPARE(QColor(image.pixel(97, 97)), QColor(Qt::black));
    // The edge lines lie under the target: its own picture stays whole.
    QCOMPARE(QColor(image.pixel(70, 70)), QColor(Qt::gray));
    QCOMPARE(QColor(image.pixel(20, 20)), QColor(Qt::white));
}

void TstVisEdtSizeControl::goneTargetOrPageIsDropped()
{
    // On the heap, because the page has to go while the set is still alive.
    auto *page = new Page(QRect(20, 30, 40, 50));
    QObject filter;
    VisEdtSizeControl set;
    set.setTarget(page->target, &filter, false);
    QCOMPARE(set.elements().size(), 8);
    delete page->target;
    QVERIFY(!set.target());
    // The page is still there but its target is not; both calls have to cope with that.
    set.refresh();
    set.moveTarget(1, 1);
    // The page goes with the marks on it: the set holds no dangling element.
    delete page;
    QVERIFY(set.elements().isEmpty());
    set.setTarget(nullptr, nullptr, false);
}

QTEST_MAIN(TstVisEdtSizeControl)
#include "tst_visedtsizecontrol.moc"
