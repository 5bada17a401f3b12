#include "tests/support/testvisuals.h"
#include "tests/support/wemtest.h"

#include "app/vispanel.h"
#include "app/wemtoolspanel.h"
#include "core/classregistry.h"

#include <QFrame>
#include <QHBoxLayout>

namespace {

class BareVisual : public VisBase
{
public:
    bool canBeChildOf(Component *parent, int) override { return qobject_cast<VisContainer *>(parent); }
};

// The widgets of the strip's layout, left to right.
QList<QWidget *> stripOrder(WemToolsPanel &panel)
{
    QList<QWidget *> widgets;
    QLayout *layout = panel.strip()->layout();
    for (int i = 0; i < layout->count(); ++i)
        widgets << layout->itemAt(i)->widget();
    return widgets;
}

} // namespace

class TestWemToolsPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerComponentClasses();
        if (!findComponentClass("TestPlainVisual"))
            registerComponentClass(&TestPlainVisual::staticMetaObject);
    }

    void raisedGreyStrip()
    {
        WemToolsPanel panel;
        QCOMPARE(panel.widget(), static_cast<QWidget *>(panel.strip()));
        QCOMPARE(panel.strip()->minimumHeight(), 40);
        QCOMPARE(panel.strip()->maximumHeight(), 40);
        QCOMPARE(panel.strip()->frameShape(), QFrame::Panel);
        QCOMPARE(panel.strip()->frameShadow(), QFrame::Raised);
        QCOMPARE(panel.strip()->palette().color(QPalette::Inactive, QPalette::Window), QColor(Qt::lightGray));
        QVERIFY(panel.strip()->autoFillBackground());
        auto *layout = qobject_cast<QHBoxLayout *>(panel.strip()->layout());
        QVERIFY(layout);
        QCOMPARE(layout->spacing(), 0);
        QCOMPARE(layout->contentsMargins(), QMargins());
        QVERIFY(panel.isStructural());
    }

    void childrenStandInChildOrder()
    {
        WemToolsPanel panel;
        QList<VisBase *> visuals;
        for (int i = 0; i < 3; ++i) {
            visuals << new TestPlainVisual;
            QCOMPARE(panel.addChild(visuals.last()), visuals.last());
        }
        QCOMPARE(stripOrder(panel), (QList<QWidget *>{visuals[0]->widget(), visuals[1]->widget(), visuals[2]->widget()}));

        // The third child moved to the first place stands first.
        panel.moveChild(2, 0);
        QCOMPARE(stripOrder(panel), (QList<QWidget *>{visuals[2]->widget(), visuals[0]->widget(), visuals[1]->widget()}));
        panel.moveChild(0, 2);
        QCOMPARE(stripOrder(panel), (QList<QWidget *>{visuals[0]->widget(), visuals[1]->widget(), visuals[2]->widget()}));
    }

    void childWithoutWidgetAddsNothing()
    {
        WemToolsPanel panel;
        auto *bare = new BareVisual;
        auto *plain = new TestPlainVisual;
        QCOMPARE(panel.addChild(bare), bare);
        QCOMPARE(panel.addChild(plain), plain);
        QCOMPARE(stripOrder(panel), (QList<QWidget *>{plain->widget()}));
        panel.moveChild(1, 0);
        QCOMPARE(stripOrder(panel), (QList<QWidget *>{plain->widget()}));
    }

    void placedOnlyOnStructuralContainers()
    {
        VisPanel freePanel;
        WemToolsPanel strip;
        auto *tools = new WemToolsPanel;
        QVERIFY(!tools->canBeChildOf(&freePanel, 1));
        QVERIFY(tools->canBeChildOf(&strip, 1));
        QVERIFY(!tools->canBeChildOf(nullptr, 1));
        QCOMPARE(strip.addChild(tools), tools);
        QCOMPARE(tools->strip()->parentWidget(), static_cast<QWidget *>(strip.strip()));
    }

    void copyTakesSizesAndChildren()
    {
        WemToolsPanel source;
        source.setMinimumSize(QSize(100, 40));
        source.setMaximumSize(QSize(600, 40));
        source.addChild(new TestPlainVisual);
        WemToolsPanel copy;
        source.copyContentTo(&copy);
        QCOMPARE(copy.minimumSize(), QSize(100, 40));
        QCOMPARE(copy.maximumSize(), QSize(600, 40));
        QCOMPARE(copy.property("maximumSize").toSize(), QSize(600, 40));
        QCOMPARE(copy.childCount(), 1);
        QCOMPARE(stripOrder(copy).size(), 1);
    }
};

WEM_TEST_MAIN(TestWemToolsPanel)
#include "tst_wemtoolspanel.moc"
