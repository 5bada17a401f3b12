/*
 * Exercises VisPanel through its public interface: the starting look, the properties that pass
 * through to its frame, which parents and children are accepted, how child widgets stack, clicks
 * and copying. initTestCase fills the class registry first, because the placement rows create
 * their components by class name. The cases share nothing but that registry; each builds its own
 * panels, and a child that a panel has accepted is left to that panel to delete.
 */
#include "tests/support/testvisuals.h"
#include "tests/support/wemtest.h"

#include "app/vispanel.h"
#include "app/wemtoolspanel.h"
#include "core/classregistry.h"
#include "visual/vistabpage.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <memory>

namespace {

// A container visual without a widget of its own.
class BareVisual : public VisBase
{
public:
    // The cast gives null for a null parent or one that is not a container, so such parents are
    // refused; the position argument plays no part.
    bool canBeChildOf(Component *parent, int) override { return qobject_cast<VisContainer *>(parent); }
};

} // namespace

class TestVisPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerComponentClasses();
        // The lookup keeps the helper class from being registered a second time if
        // registerComponentClasses() or an earlier call already put it there.
        if (!findComponentClass("TestPlainVisual"))
            registerComponentClass(&TestPlainVisual::staticMetaObject);
    }

    void defaults()
    {
        VisPanel panel;
        QCOMPARE(panel.objectName(), QStringLiteral("VisPanel"));
        QCOMPARE(panel.widget(), static_cast<QWidget *>(panel.frame()));
        QCOMPARE(panel.size(), QSize(40, 30));
        QCOMPARE(panel.pos(), QPoint(0, 0));
        QCOMPARE(panel.color(), QColor(Qt::darkCyan));
        QCOMPARE(panel.shape(), QFrame::NoFrame);
        QCOMPARE(panel.shadow(), QFrame::Plain);
        // A child widget in Qt does not paint its palette's Window colour unless this flag is set,
        // so without it the colour checked below would be stored but not seen.
        QVERIFY(panel.frame()->autoFillBackground());
        QCOMPARE(panel.frame()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(panel.frame()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QVERIFY(!panel.isStructural());
        // The colour holds in every colour group.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(panel.frame()->palette().color(group, QPalette::Window), QColor(Qt::darkCyan));
    }

    void propertiesGoToTheFrame()
    {
        VisPanel panel;
        // setProperty() returns true only for a declared, writable property that took the value. A
        // misspelt name would quietly make a dynamic property and return false, so the QVERIFY
        // also guards the names.
        QVERIFY(panel.setProperty("pos", QPoint(12, 7)));
        QVERIFY(panel.setProperty("size", QSize(300, 200)));
        QVERIFY(panel.setProperty("minimumSize", QSize(10, 11)));
        QVERIFY(panel.setProperty("maximumSize", QSize(900, 800)));
        // fromValue() keeps the enum's own type inside the variant instead of turning it into a
        // plain int.
        QVERIFY(panel.setProperty("shape", QVariant::fromValue(QFrame::Box)));
        QVERIFY(panel.setProperty("shadow", QVariant::fromValue(QFrame::Sunken)));
        QVERIFY(panel.setProperty("color", QColor(10, 20, 30)));
        QCOMPARE(panel.frame()->pos(), QPoint(12, 7));
        QCOMPARE(panel.frame()->size(), QSize(300, 200));
        QCOMPARE(panel.frame()->minimumSize(), QSize(10, 11));
        QCOMPARE(panel.frame()->maximumSize(), QSize(900, 800));
        QCOMPARE(panel.frame()->frameShape(), QFrame::Box);
        QCOMPARE(panel.frame()->frameShadow(), QFrame::Sunken);
        QCOMPARE(panel.property("color").value<QColor>(), QColor(10, 20, 30));
        QCOMPARE(panel.property("size").toSize(), QSize(300, 200));
    }

    void placement_data()
    {
        QTest::addColumn<QString>("parentClass");
        QTest::addColumn<QString>("childClass");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("panel in panel") << "VisPanel" << "VisPanel" << true;
        QTest::newRow("panel in the screen root") << "VisualProject" << "VisPanel" << true;
        QTest::newRow("tools panel in panel") << "VisPanel" << "WemToolsPanel" << false;
        QTest::newRow("tools panel in the screen root") << "VisualProject" << "WemToolsPanel" << true;
        QTest::newRow("tools panel in a layout page") << "VisLayoutPage" << "WemToolsPanel" << true;
        QTest::newRow("unit on a panel") << "VisPanel" << "WemUnit" << true;
        QTest::newRow("no equipment project in a panel") << "VisPanel" << "EquipmentProject" << false;
    }

    void placement()
    {
        QFETCH(QString, parentClass);
        QFETCH(QString, childClass);
        QFETCH(bool, accepted);
        // The parent is held by a smart pointer, while the child stays a raw pointer because its
        // owner depends on the outcome of addChild().
        std::unique_ptr<Component> parent(createComponent(parentClass.toLatin1().constData()));
        Component *child = createComponent(childClass.toLatin1().constData());
        QVERIFY(parent && child);
        // addChild() returns the child it took, so comparing the result with the pointer turns
        // acceptance into a bool that can be matched with the row.
        QCOMPARE(parent->addChild(child) == child, accepted);
        // A refused child still belongs to the test. An accepted one goes with its parent, and
        // deleting it here would destroy it twice.
        if (!accepted)
            delete child;
    }

    // Children lie on the frame at their own positions; the last child is on top.
    void childrenPlaceFreelyAndRestack()
    {
        VisPanel panel;
        auto *first = new TestPlainVisual;
        auto *second = new TestPlainVisual;
        // The move comes before the adoption: the check for (5, 6) below then proves that being
        // put on the frame does not reset the position.
        first->widget()->move(5, 6);
        QCOMPARE(panel.addChild(first), first);
        QCOMPARE(panel.addChild(second), second);
        QCOMPARE(first->widget()->parentWidget(), static_cast<QWidget *>(panel.frame()));
        QCOMPARE(first->widget()->pos(), QPoint(5, 6));
        QVERIFY(!first->widget()->isHidden());
        // Qt keeps sibling widgets in children() in stacking order, bottom first, so a smaller
        // index means lying underneath.
        QCOMPARE(panel.frame()->children().indexOf(first->widget()) < panel.frame()->children().indexOf(second->widget()),
                 true);
        // Moving index 0 to index 1 makes the first child the last one, so its widget must rise
        // above the second: the widget order has to follow the child order.
        panel.moveChild(0, 1);
        QCOMPARE(panel.child(1), first);
        const QObjectList stack = panel.frame()->children();
        QVERIFY(stack.indexOf(first->widget()) > stack.indexOf(second->widget()));
    }

    void childWithoutWidget()
    {
        VisPanel panel;
        auto *bare = new BareVisual;
        QCOMPARE(panel.addChild(bare), bare);
        QCOMPARE(panel.childCount(), 1);
        // The child counts in the panel's list although there is no widget to put on the frame;
        // code that walks the children has to expect a null widget.
        QVERIFY(panel.frame()->children().isEmpty());
    }

    void releasedClickActivatesOnce()
    {
        VisPanel panel;
        QSignalSpy activated(&panel, &VisBase::activated);
        QTest::mouseClick(panel.frame(), Qt::LeftButton);
        QCOMPARE(activated.size(), 1);
        // A press without a release must leave the count at the 1 reached by the full click above,
        // which shows that the release is what activates.
        QTest::mousePress(panel.frame(), Qt::LeftButton);
        QCOMPARE(activated.size(), 1);
    }

    void copyKeepsLookAndChildren()
    {
        VisPanel source;
        source.setPos(QPoint(3, 4));
        source.setSize(QSize(120, 90));
        source.setMinimumSize(QSize(20, 21));
        source.setMaximumSize(QSize(500, 400));
        source.setShape(QFrame::Panel);
        source.setShadow(QFrame::Raised);
        source.setColor(QColor(200, 100, 50));
        source.setTitle(QStringLiteral("Склад"));
        auto *child = new TestPlainVisual;
        child->setObjectName(QStringLiteral("Lamp"));
        source.addChild(child);

        VisPanel copy;
        source.copyContentTo(&copy);
        QCOMPARE(copy.pos(), QPoint(3, 4));
        QCOMPARE(copy.size(), QSize(120, 90));
        QCOMPARE(copy.minimumSize(), QSize(20, 21));
        QCOMPARE(copy.maximumSize(), QSize(500, 400));
        QCOMPARE(copy.shape(), QFrame::Panel);
        QCOMPARE(copy.shadow(), QFrame::Raised);
        QCOMPARE(copy.color(), QColor(200, 100, 50));
        QCOMPARE(copy.title(), QStringLiteral("Склад"));
        QCOMPARE(copy.childCount(), 1);
        QCOMPARE(copy.child(0)->objectName(), QStringLiteral("Lamp"));
        auto *cloned = qobject_cast<VisBase *>(copy.child(0));
        // The copy has to hold a new child object. Sharing the pointer would leave two panels
        // owning one child.
        QVERIFY(cloned && cloned != child);
        QCOMPARE(cloned->widget()->parentWidget(), static_cast<QWidget *>(copy.frame()));

        // Into a container of another kind only the common part is copied.
        WemToolsPanel other;
        // The target has no frame look to receive, yet the title and the child still arrive.
        source.copyContentTo(&other);
        QCOMPARE(other.title(), QStringLiteral("Склад"));
        QCOMPARE(other.childCount(), 1);
    }
};

// The test class with Q_OBJECT is declared in a source file, so its moc output has to be included
// after it.
WEM_TEST_MAIN(TestVisPanel)
#include "tst_vispanel.moc"
