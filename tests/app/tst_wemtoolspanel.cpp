/*
 * Tests WemToolsPanel, a strip 40 pixels high that lays its child visuals out in a row, and the
 * size bounds it shares with four other visual classes. The first tests compare the order of the
 * child list with the order of widgets in the strip's layout, which addChild and moveChild must
 * keep in step. The last one sends minimum and maximum sizes through load, save, load and copy,
 * and tells the stored value, read as a property, from the limited value the widget takes.
 */
#include "tests/support/testvisuals.h"
#include "tests/support/wemtest.h"

#include "app/vispanel.h"
#include "app/wemtoolspanel.h"
#include "core/classregistry.h"
#include "core/componentfilexml.h"

#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <climits>
#include <memory>
#include <QHBoxLayout>

namespace {

// A visual that creates no widget of its own, used to see how the strip treats a child it cannot
// show. It accepts any VisContainer as parent; a null parent fails the cast and is refused.
class BareVisual : public VisBase
{
public:
    bool canBeChildOf(Component *parent, int) override { return qobject_cast<VisContainer *>(parent); }
};

// The widgets of the strip's layout, left to right.
QList<QWidget *> stripOrder(WemToolsPanel &panel)
{
    // A layout item that holds no widget, such as a spacer, would appear as a null entry, so
    // comparing with the whole list also catches stray items.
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
        // The test's own visual is registered by hand, and only when the name is not yet taken, so
        // that the class is not entered twice.
        if (!findComponentClass("TestPlainVisual"))
            registerComponentClass(&TestPlainVisual::staticMetaObject);
    }

    void raisedGreyStrip()
    {
        WemToolsPanel panel;
        QCOMPARE(panel.widget(), static_cast<QWidget *>(panel.strip()));
        // Equal minimum and maximum heights fix the strip at 40 pixels, whatever the layout around
        // it offers.
        QCOMPARE(panel.strip()->minimumHeight(), 40);
        QCOMPARE(panel.strip()->maximumHeight(), 40);
        QCOMPARE(panel.strip()->frameShape(), QFrame::Panel);
        QCOMPARE(panel.strip()->frameShadow(), QFrame::Raised);
        // A palette keeps colours for each state of the window, so the grey is checked for the
        // inactive one as well as being a plain background.
        QCOMPARE(panel.strip()->palette().color(QPalette::Inactive, QPalette::Window), QColor(Qt::lightGray));
        // Without autoFillBackground a child widget lets its parent show through, and the grey of
        // the palette would not be painted.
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
        // The expected list is built from the visuals' own widgets, so it checks identity and not
        // just the number of items.
        QCOMPARE(stripOrder(panel), (QList<QWidget *>{visuals[0]->widget(), visuals[1]->widget(), visuals[2]->widget()}));

        // The third child moved to the first place stands first.
        panel.moveChild(2, 0);
        QCOMPARE(stripOrder(panel), (QList<QWidget *>{visuals[2]->widget(), visuals[0]->widget(), visuals[1]->widget()}));
        // moveChild takes the child out and puts it in at the target place; it does not swap. From
        // 2,0,1 the move of place 0 to place 2 gives 0,1,2, while a swap would give 1,0,2.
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
        // Child places and layout places differ here: plain is child 1 but layout item 0, because
        // bare has no item. A move that used the child index directly in the layout would miss the
        // widget.
        panel.moveChild(1, 0);
        QCOMPARE(stripOrder(panel), (QList<QWidget *>{plain->widget()}));
    }

    void placedOnlyOnStructuralContainers()
    {
        VisPanel freePanel;
        WemToolsPanel strip;
        auto *tools = new WemToolsPanel;
        // Asking changes nothing, so tools can be offered to several parents in turn. A free panel
        // and no parent at all are refused, another strip is accepted.
        QVERIFY(!tools->canBeChildOf(&freePanel, 1));
        QVERIFY(tools->canBeChildOf(&strip, 1));
        QVERIFY(!tools->canBeChildOf(nullptr, 1));
        QCOMPARE(strip.addChild(tools), tools);
        // Adding the component must also put its widget inside the outer strip's widget, otherwise
        // it would stay a window of its own.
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
        // The child count alone would not show whether the copied child also has its widget in the
        // copy's layout.
        QCOMPARE(stripOrder(copy).size(), 1);
    }

    // The strips, pages, tool labels and buttons keep a minimum and a maximum size as the
    // file stores it, so that load, save, load gives it back: Qt held it at 16 777 215,
    // read back as no bound, and the next save wrote 0. Their widgets take a minimum
    // within the desktop, what can be shown: a strip of 16 777 215 pixels covered the
    // window and took seconds of each layout.
    void storedSizeBoundsComeBackAndTheWidgetTakesThemWithinTheDesktop_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("maximum");
        QTest::addColumn<QSize>("shownMinimum");
        QTest::addColumn<QSize>("shownMaximum");
        // The virtual size spans all screens that form one desktop with the primary one, not just
        // the primary screen.
        const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
        const QSize qtLargest(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QSize intMaximum(INT_MAX, INT_MAX);
        for (const QString &kind : QStringList{"WemToolsPanel", "VisLayoutPage", "VisToolLabel", "WemCtrlButton", "VisPanel"}) {
            QTest::addRow("%s, ordinary", qPrintable(kind)) << kind << QSize(20, 10) << QSize(300, 200) << QSize(20, 10)
                                                            << QSize(300, 200);
            // The stored values stay at INT_MAX, but the widget gets the desktop size as its
            // minimum and Qt's largest size as its maximum.
            QTest::addRow("%s, int maximum", qPrintable(kind)) << kind << intMaximum << intMaximum << desktop << qtLargest;
            QTest::addRow("%s, Qt's largest", qPrintable(kind)) << kind << qtLargest << qtLargest << desktop << qtLargest;
            // Each side is limited separately. On a desktop of 1920 by 1080 the stored minimum 5
            // by 1081 is shown as 5 by 1080, while the maximum 1921 by 7 passes unchanged, since a
            // maximum is not held to the desktop. The minimum height exceeds the maximum height
            // here, and both must still come back as stored.
            QTest::addRow("%s, past the desktop in one side", qPrintable(kind))
                << kind << QSize(5, desktop.height() + 1) << QSize(desktop.width() + 1, 7) << QSize(5, desktop.height())
                << QSize(desktop.width() + 1, 7);
            // Negative sides are kept in the stored value, down to INT_MIN, and become 0 on the
            // widget.
            QTest::addRow("%s, negative", qPrintable(kind)) << kind << QSize(-5, -1) << QSize(-5, INT_MIN) << QSize(0, 0)
                                                            << QSize(0, 0);
        }
    }

    void storedSizeBoundsComeBackAndTheWidgetTakesThemWithinTheDesktop()
    {
        QFETCH(QString, className);
        QFETCH(QSize, minimum);
        QFETCH(QSize, maximum);
        QFETCH(QSize, shownMinimum);
        QFETCH(QSize, shownMaximum);
        // Each arg() call fills the lowest numbered marker left, so the order of the calls must
        // follow the order of the markers: class, minimum, then maximum.
        const QByteArray xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"%1\" name=\"Root\">"
                                              "<property propname=\"minimumSize\"><width>%2</width><height>%3</height></property>"
                                              "<property propname=\"maximumSize\"><width>%4</width><height>%5</height></property>"
                                              "</object>\n")
                                   .arg(className)
                                   .arg(minimum.width())
                                   .arg(minimum.height())
                                   .arg(maximum.width())
                                   .arg(maximum.height())
                                   .toUtf8();
        QFile file(QStringLiteral("bounds.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
        // The loader opens the file by its name, so the bytes still buffered here must be written
        // out first.
        file.close();

        std::unique_ptr<Component> opened(createComponent(qPrintable(className)));
        QVERIFY(opened);
        QVERIFY(ComponentFileXml().load(QStringLiteral("bounds.xml"), opened.get()));
        // The properties are compared with the raw numbers of the file, the widget further down
        // with the limited ones. If a property were read back from the widget, the int maximum row
        // would fail here.
        QCOMPARE(opened->property("minimumSize").toSize(), minimum);
        QCOMPARE(opened->property("maximumSize").toSize(), maximum);
        QWidget *widget = qobject_cast<VisBase *>(opened.get())->widget();
        QVERIFY(widget);
        QCOMPARE(widget->minimumSize(), shownMinimum);
        QCOMPARE(widget->maximumSize(), shownMaximum);

        QVERIFY(ComponentFileXml().save(QStringLiteral("bounds-saved.xml"), opened.get(), -1));
        // The second load goes into a fresh object, so a bound that the save dropped or changed
        // cannot be hidden by a value set earlier.
        std::unique_ptr<Component> reopened(createComponent(qPrintable(className)));
        QVERIFY(ComponentFileXml().load(QStringLiteral("bounds-saved.xml"), reopened.get()));
        QCOMPARE(reopened->property("minimumSize").toSize(), minimum);
        QCOMPARE(reopened->property("maximumSize").toSize(), maximum);

        // A copy takes the stored bounds too.
        std::unique_ptr<Component> copy(createComponent(qPrintable(className)));
        // This path passes no file: the bounds must go over from object to object unlimited, also
        // where the source widget holds smaller ones.
        opened->copyContentTo(copy.get());
        QCOMPARE(copy->property("minimumSize").toSize(), minimum);
        QCOMPARE(copy->property("maximumSize").toSize(), maximum);
    }
};

WEM_TEST_MAIN(TestWemToolsPanel)
#include "tst_wemtoolspanel.moc"
