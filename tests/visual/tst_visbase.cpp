/*
 * Builds small component trees and checks what visuals do on them: coming to the front, finding
 * their project and its folder, restacking, hiding, detaching, being destroyed, searched, copied,
 * found by widget and saved with their fonts. The trees are put together with added(), which ends
 * the run when a parent refuses a child, so a test body can rely on its tree. A slot with a table
 * is fed by the slot of the same name ending in _data, and Qt Test runs the body once for each
 * row. The checks look at the components and at their Qt widgets, since the two trees have to stay
 * in step. The font test takes its rows from the class registry and goes through "font.xml" in the
 * current directory.
 */
#include "app/visualproject.h"
#include "core/classregistry.h"
#include "core/componentfilexml.h"
#include "app/wemproject.h"
#include "app/wemunit.h"
#include "tests/support/testcomponents.h"
#include "tests/support/testvisuals.h"
#include "tests/support/wemtest.h"
#include "visual/vislayoutpage.h"
#include "visual/vispagebox.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

#include <QBoxLayout>
#include <QFile>
#include <QMetaProperty>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <memory>

namespace {

// A visual whose widget is somebody else's, so that two visuals can answer the same
// widget and the search order shows.
class AliasVisual : public VisBase
{
public:
    // The widget is borrowed: it has to outlive the visual, and the same one may be handed to
    // several visuals.
    explicit AliasVisual(QWidget *shown)
        : m_shown(shown)
    {
    }
    QWidget *widget() override { return m_shown; }
    // Both placement checks say yes, so that findByWidget() can nest these visuals and a plain
    // component freely; a refusal would end the run in added().
    bool canBeChildOf(Component *, int) override { return true; }
    bool canAddChild(Component *) override { return true; }

private:
    QWidget *m_shown;
};

// Names the child, hangs it under the parent and gives it back in its own type, so that the caller
// can go on with the methods of the subclass without a cast. The name is set first, so the parent
// already sees a named child.
template <class T>
T *added(Component *parent, T *child, const QString &name)
{
    child->setObjectName(name);
    // QVERIFY cannot stand here: it expands to a bare return, which a function with a result does
    // not allow. A tree that does not fit ends the whole run.
    if (!parent->addChild(child))
        qFatal("the fixture does not fit together: %s", qPrintable(name));
    return child;
}

// Paints the widget with its children into an image, so where children overlap the one painted
// last gives the colour. The point is in image pixels, which match widget coordinates at a device
// pixel ratio of 1.
QColor pixel(QWidget *w, QPoint at)
{
    return w->grab().toImage().pixelColor(at);
}


// The file text a save of the component writes, left in "font.xml".
QString savedText(Component *component)
{
    ComponentFileXml writer;
    // A save or an open that fails gives an empty string, not a test failure.
    if (!writer.save(QStringLiteral("font.xml"), component, -1))
        return QString();
    // The file stays behind after the call; the font test loads it again from there.
    QFile file(QStringLiteral("font.xml"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestVisBase : public QObject
{
    Q_OBJECT
private slots:
    // outer tabs: [plain page, box]; box: [layout page, inner tabs];
    // inner tabs: [page 1, page 2]; page 2 holds a unit with a picture.
    void showMeBringsEveryEnclosingPageForwardOutermostFirst()
    {
        QStringList switched; // outlives the tabs, which switch pages as they go
        VisTabs outer;
        outer.setObjectName("outer");
        added(&outer, new VisTabPage, "plain");
        // Every page to be brought forward stands at index 1 of its container, while the
        // containers start at 0: box in outer, inner in box, p2 in inner. So each of the three has
        // to switch before the unit can be seen.
        auto *box = added(&outer, new VisPageBox, "box");
        added(box, new VisLayoutPage, "layout");
        auto *inner = added(box, new VisTabs, "inner");
        added(inner, new VisTabPage, "p1");
        auto *p2 = added(inner, new VisTabPage, "p2");
        auto *unit = added(p2, new WemUnit, "unit");
        auto *picture = added(unit, new TestSubUnit, "picture");
        // Shown before anything is asked, because a widget counts as visible only when all its
        // ancestors are shown too.
        outer.widget()->show();
        QCOMPARE(outer.tabWidget()->currentIndex(), 0);
        QCOMPARE(box->stackedWidget()->currentIndex(), 0);
        QCOMPARE(inner->tabWidget()->currentIndex(), 0);

        // A picture's parent is a unit, no container: nothing moves.
        picture->showMe();
        QCOMPARE(outer.tabWidget()->currentIndex(), 0);
        QCOMPARE(box->stackedWidget()->currentIndex(), 0);
        QCOMPARE(inner->tabWidget()->currentIndex(), 0);

        // Connected after the picture's turn, so the list holds just the switches that the unit's
        // showMe() causes.
        connect(outer.tabWidget(), &QTabWidget::currentChanged, this, [&] { switched << "outer"; });
        connect(box->stackedWidget(), &QStackedWidget::currentChanged, this, [&] { switched << "box"; });
        connect(inner->tabWidget(), &QTabWidget::currentChanged, this, [&] { switched << "inner"; });
        unit->showMe();
        QCOMPARE(outer.tabWidget()->currentIndex(), 1);
        QCOMPARE(box->stackedWidget()->currentWidget(), inner->widget());
        QCOMPARE(inner->tabWidget()->currentWidget(), p2->widget());
        // Proves the order and also that each container switched once: a second change of any of
        // them would make the list longer.
        QCOMPARE(switched, QStringList({"outer", "box", "inner"}));
        QVERIFY(unit->widget()->isVisible());

        // Without a parent there is nobody to ask.
        TestPlainVisual alone;
        alone.showMe();
    }

    void visualProjectAndProjectFolder_data()
    {
        QTest::addColumn<QString>("chain"); // the parents of the visual, nearest last
        QTest::addColumn<bool>("findsProject");
        QTest::addColumn<QString>("folder");
        QTest::newRow("no parent") << "" << false << "";
        // The project is found, yet without a root above it there is no file name to take a folder
        // from.
        QTest::newRow("in a project without root") << "project" << true << "";
        QTest::newRow("in a project under a root") << "root/project" << true << "/plant/screens";
        // The nearest parent is no visual, so the climb ends there although a project and a root
        // stand above it.
        QTest::newRow("a plain component first") << "root/project/plain" << false << "";
        QTest::newRow("under a project, in tabs") << "root/project/tabs" << true << "/plant/screens";
    }

    void visualProjectAndProjectFolder()
    {
        QFETCH(QString, chain);
        QFETCH(bool, findsProject);
        QFETCH(QString, folder);
        WemProject root;
        root.setFileName("/plant/screens/elevator.vpr");
        // All three are made for every row, but a chain uses only some of them; the others stay
        // without a parent and are deleted at the end.
        auto *project = new VisualProject;
        auto *plain = new TestComponent;
        auto *tabs = new VisTabs;
        QObject *parent = nullptr;
        // Qt parents only: the climb follows them, whatever the child lists say.
        for (const QString &link : chain.split('/', Qt::SkipEmptyParts)) {
            // The casts give the branches one common type, as the conditional operator needs. A
            // link that is none of the first three names stands for the tabs.
            QObject *next = link == "root" ? static_cast<QObject *>(&root)
                : link == "project"        ? static_cast<QObject *>(project)
                : link == "plain"          ? static_cast<QObject *>(plain)
                                           : static_cast<QObject *>(tabs);
            // For "root/project/tabs" this hangs the project under the root and the tabs under the
            // project; the visual then goes under the tabs. The first link has nothing above it
            // and is left without a parent.
            if (parent)
                next->setParent(parent);
            parent = next;
        }
        TestPlainVisual visual;
        visual.setParent(parent);

        QCOMPARE(visual.visualProject(), findsProject ? project : nullptr);
        QCOMPARE(VisBase::projectDirPath(&visual), folder);

        // The visual lives on the stack, so it has to leave its parent first: in the row "project"
        // the project is deleted below and would delete the visual with it.
        visual.setParent(nullptr);
        // What got a parent belongs to the chain under the root and goes with it; only the unused
        // ones and the top of a chain without a root are deleted here.
        if (!project->parent())
            delete project;
        if (!plain->parent())
            delete plain;
        if (!tabs->parent())
            delete tabs;
    }

    void projectFolderOfWhatIsNoVisual()
    {
        WemProject root;
        root.setFileName("/plant/elevator.vpr");
        auto *project = new VisualProject(&root);
        // The search starts at the object itself, so a project asked for its project answers with
        // itself.
        QCOMPARE(project->visualProject(), project);
        QCOMPARE(VisBase::projectDirPath(project), QString("/plant"));
        QCOMPARE(VisBase::projectDirPath(nullptr), QString());
        // On the stack under a parent from the heap: it is declared after the root, so it is
        // destroyed first and leaves the project's children before the root deletes them.
        TestComponent plain(project);
        // A plain component gets no folder even directly under a project that has one.
        QCOMPARE(VisBase::projectDirPath(&plain), QString());
    }

    // Three squares on top of each other on a free page: the last child is drawn on top.
    void moveChildRestacksAFreePage()
    {
        VisTabPage page;
        page.widget()->resize(60, 60);
        QList<VisBase *> squares;
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            auto *square = added(&page, new TestPlainVisual, QString("s%1").arg(i));
            testvisuals::setFill(square, colours.at(i));
            // All corners lie at (10, 10), so the point (15, 15) sampled below is 5 pixels inside
            // each square and shows whichever is on top.
            square->widget()->move(10, 10);
            squares << square;
        }
        page.widget()->show();
        QCOMPARE(pixel(page.widget(), QPoint(15, 15)), QColor(Qt::blue));

        // The order s0, s1, s2 becomes s1, s2, s0, so the red square is now painted last.
        page.moveChild(0, 2);
        QCOMPARE(page.child(0), squares.at(1));
        QCOMPARE(page.child(2), squares.at(0));
        QCOMPARE(pixel(page.widget(), QPoint(15, 15)), QColor(Qt::red));
        // QWidget keeps its children in stacking order with the topmost last, so the widget list
        // has to end with the child moved to the end.
        QCOMPARE(page.widget()->children().last(), squares.at(0)->widget());

        // Out of range: nothing moves.
        page.moveChild(0, 3);
        QCOMPARE(page.child(0), squares.at(1));
        QCOMPARE(pixel(page.widget(), QPoint(15, 15)), QColor(Qt::red));
    }

    // On a page with a layout the move is refused as a whole: neither the component order nor the
    // layout order may change, or the two would no longer agree.
    void moveChildOnALaidOutPageChangesNothing()
    {
        VisLayoutPage page;
        QList<QWidget *> widgets;
        for (int i = 0; i < 3; ++i)
            widgets << added(&page, new TestPlainVisual, QString("s%1").arg(i))->widget();
        const QList<Component *> before{page.child(0), page.child(1), page.child(2)};

        page.moveChild(0, 2);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((QList<Component *>{page.child(0), page.child(1), page.child(2)}), before);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(page.pageWidget()->boxLayout()->itemAt(i)->widget(), widgets.at(i));
    }

    void placeModeOneHidesTheWidget_data()
    {
        // Of the modes tried, 1 hides the widget; 0 and the unknown 2 leave it visible.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("visible");
        QTest::newRow("shown everywhere") << 0 << true;
        QTest::newRow("hidden at this place") << 1 << false;
        QTest::newRow("unknown mode") << 2 << true;
    }

    void placeModeOneHidesTheWidget()
    {
        QFETCH(int, mode);
        QFETCH(bool, visible);
        VisTabPage page;
        // Two kinds of place are covered: a visual standing directly on the page and a picture
        // inside a unit.
        auto *element = added(&page, new TestPlainVisual, "element");
        auto *unit = added(&page, new WemUnit, "unit");
        auto *picture = added(unit, new TestSubUnit, "picture");
        // Without this all the widgets would count as invisible and the row for mode 1 would prove
        // nothing.
        page.widget()->show();

        for (VisBase *visual : QList<VisBase *>{element, picture})
            visual->applyPlaceMode(mode);
        QCOMPARE(element->widget()->isVisible(), visible);
        QCOMPARE(picture->widget()->isVisible(), visible);
        QVERIFY(page.widget()->isVisible());
    }

    void detachTakesTheWidgetOffThePage()
    {
        VisTabPage page;
        auto *element = added(&page, new TestPlainVisual, "element");
        QCOMPARE(element->widget()->parentWidget(), page.widget());

        // The former parent is handed back, and both links are cut: the component's parent and the
        // widget's parent.
        QCOMPARE(element->detachFromParent(), &page);
        QCOMPARE(page.childCount(), 0);
        QVERIFY(!element->parent());
        QVERIFY(!element->widget()->parentWidget());
        // Once detached the element belongs to nobody, so the page will not delete it.
        delete element;
    }

    // The page's widget is only released once control is back in the event loop; the
    // children's widgets leave the page at once.
    void destructionReleasesWidgetsChildrenFirst()
    {
        auto *page = new VisTabPage;
        auto *element = added(page, new TestPlainVisual, "element");
        // These pointers turn null when their object is deleted, so the checks can tell a
        // component already gone from a widget that is still waiting.
        QPointer<QWidget> pageWidget = page->widget();
        QPointer<QWidget> elementWidget = element->widget();
        QPointer<VisBase> elementGuard = element;
        pageWidget->show();

        delete page;
        QVERIFY(!elementGuard);
        QVERIFY(pageWidget);
        QVERIFY(!pageWidget->isVisible());
        QVERIFY(!pageWidget->parentWidget());
        QVERIFY(elementWidget);
        QVERIFY(!elementWidget->parentWidget());
        // Carries out the deletions put off with deleteLater() right here, without returning to an
        // event loop; the widgets have to live up to this line and be gone after it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!pageWidget);
        QVERIFY(!elementWidget);
    }

    void subUnitSearchByName_data()
    {
        // The column "before" is the result found so far, which the search receives and may
        // improve: 0 is no hit, 1 the whole name, 2 a part of it. A miss leaves it as it was, and
        // a whole name replaces 2 by 1.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("result");
        QTest::newRow("whole name, other case") << "noria_12" << 6 << 0 << 1;
        QTest::newRow("part of the name") << "RIA_1" << 6 << 0 << 2;
        QTest::newRow("whole name beats a partial") << "Noria_12" << 6 << 2 << 1;
        QTest::newRow("not in the name") << "conveyor" << 6 << 0 << 0;
        QTest::newRow("not in the name keeps a partial") << "conveyor" << 6 << 2 << 2;
        // With 2 or 7 set in place of 6 this search is off: even the exact name changes nothing,
        // and a result of 2 passed in survives.
        QTest::newRow("switch off") << "Noria_12" << 2 << 0 << 0;
        QTest::newRow("switch off keeps a partial") << "Noria_12" << 7 << 2 << 2;
    }

    void subUnitSearchByName()
    {
        QFETCH(QString, pattern);
        QFETCH(int, flag);
        QFETCH(int, before);
        QFETCH(int, result);
        TestSubUnit picture;
        picture.setObjectName("Noria_12");
        ComponentSearchFlags flags;
        flags.setFlag(flag);
        int found = before;
        picture.matchSearch(pattern, flags, found);
        QCOMPARE(found, result);
    }

    void copyTakesTitleAndPosition()
    {
        VisTabPage page;
        page.setTitle("Склад 2");
        VisTabPage pageCopy;
        page.copyContentTo(&pageCopy);
        QCOMPARE(pageCopy.title(), QString("Склад 2"));
        // Any container takes the title.
        VisPageBox box;
        page.copyContentTo(&box);
        QCOMPARE(box.title(), QString("Склад 2"));

        // The two are different sub-unit classes, and the position has to reach both the stored
        // value and the widget.
        TestSubUnit picture;
        picture.setPos(QPoint(30, 40));
        TestOtherSubUnit other;
        picture.copyContentTo(&other);
        QCOMPARE(other.pos(), QPoint(30, 40));
        QCOMPARE(other.widget()->pos(), QPoint(30, 40));
        // Into a visual that has no position to take, nothing happens.
        TestPlainVisual element;
        element.widget()->move(5, 6);
        picture.copyContentTo(&element);
        QCOMPARE(element.widget()->pos(), QPoint(5, 6));
    }

    void findByWidget_data()
    {
        // A question reads "start:widget". A start other than root or second, and a widget name
        // that is not in the list, both become null and must find nothing.
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("found");
        QTest::newRow("no visual") << "none:x" << "";
        QTest::newRow("no widget") << "root:null" << "";
        QTest::newRow("root before its children") << "root:r" << "root";
        // Both the grandchild and second show x. The search goes all the way down the first child
        // before it looks at the second, so the grandchild wins.
        QTest::newRow("depth first in child order") << "root:x" << "grandchild";
        QTest::newRow("below the second child") << "root:y" << "secondChild";
        QTest::newRow("nowhere") << "root:z" << "";
        // Started at second, the search does not reach the grandchild, which stands in the other
        // branch.
        QTest::newRow("only below the given visual") << "second:x" << "second";
    }

    // root (widget r): [first (widget a): [plain component, grandchild (x)], second (x)];
    // a child of second answers y.
    void findByWidget()
    {
        QFETCH(QString, asked);
        QFETCH(QString, found);
        // Declared before the visuals, so that the widgets are destroyed after the visuals that
        // point to them.
        QWidget r, a, x, y, z;
        AliasVisual root(&r);
        root.setObjectName("root");
        auto *first = added(&root, new AliasVisual(&a), "first");
        // A child that is no visual stands before the grandchild, so the search has to pass over
        // it and go on with the next one.
        added(first, new TestComponent, "plain");
        added(first, new AliasVisual(&x), "grandchild");
        auto *second = added(&root, new AliasVisual(&x), "second");
        added(second, new AliasVisual(&y), "secondChild");

        const QString from = asked.section(':', 0, 0);
        const QString widgetName = asked.section(':', 1);
        VisBase *start = from == "root" ? &root : from == "second" ? second : nullptr;
        QWidget *widget = widgetName == "r" ? &r
            : widgetName == "x"             ? &x
            : widgetName == "y"             ? &y
            : widgetName == "z"             ? &z
                                            : nullptr;
        VisBase *hit = VisBase::findByWidget(start, widget);
        QCOMPARE(hit ? hit->objectName() : QString(), found);
    }

    // The editor maps a click on a page element to its component through the tabs.
    void findByWidgetThroughContainers()
    {
        VisTabs tabs;
        auto *page = added(&tabs, new VisTabPage, "page");
        auto *unit = added(page, new WemUnit, "unit");
        auto *picture = added(unit, new TestSubUnit, "picture");
        QCOMPARE(VisBase::findByWidget(&tabs, picture->widget()), picture);
        QCOMPARE(VisBase::findByWidget(&tabs, unit->widget()), unit);
        QCOMPARE(VisBase::findByWidget(&tabs, tabs.widget()), &tabs);
    }

    // A font that a visual's widget only takes from the page it stands on is not the
    // visual's own: a save leaves it out, so it follows the page again after a load (a
    // clock written with the font it had once is cut off when the strip's font grows).
    // A font set on the visual is written with its pixel or point size.
    void onlyAFontSetOnTheVisualIsSaved_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("propertyName");
        QTest::addColumn<bool>("ownFont");
        // The classes whose widget comes with a font of its own (the machine label's
        // 12 px, the indicators'): they keep it, and store it.
        const QStringList ownFonts{"VisMchLabel", "VisZDVTLabel", "VisIndicator", "VisIndicFlow", "VisIndicWeigh"};
        // The classes have to be registered before componentClasses() can list them. Rows are made
        // from that list, so a newly registered visual with a font property is tested without a
        // change here.
        registerComponentClasses();
        for (const QMetaObject *meta : componentClasses()) {
            if (!meta->inherits(&VisBase::staticMetaObject))
                continue;
            // Counting from 0 takes in the inherited properties too, so a font declared in a base
            // class gets a row for each class that has it.
            for (int i = 0; i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                if (property.userType() == QMetaType::QFont)
                    QTest::addRow("%s.%s", meta->className(), property.name())
                        << QString::fromLatin1(meta->className()) << QString::fromLatin1(property.name())
                        << ownFonts.contains(QString::fromLatin1(meta->className()));
            }
        }
    }

    void onlyAFontSetOnTheVisualIsSaved()
    {
        QFETCH(QString, className);
        QFETCH(QString, propertyName);
        QFETCH(bool, ownFont);
        const QByteArray name = propertyName.toLatin1();
        // Declared before the components, whose widgets are put on it: they are destroyed first,
        // while the page still exists.
        QWidget page;
        page.setFont(QFont(QStringLiteral("Serif"), 23));
        std::unique_ptr<Component> inheriting(createComponent(className.toLatin1().constData()));
        auto *visual = qobject_cast<VisBase *>(inheriting.get());
        QVERIFY(visual && visual->widget());
        visual->widget()->setParent(&page);
        // Looked up once on this object and used below for the copy and for the other instances,
        // which are of the same class.
        const QMetaProperty property = inheriting->metaObject()->property(
            inheriting->metaObject()->indexOfProperty(name.constData()));
        // The class still declares it stored: whether this object stores it is asked of
        // the object.
        QVERIFY(property.isStored());
        QCOMPARE(property.isStored(inheriting.get()), ownFont);
        QCOMPARE(savedText(inheriting.get()).contains(QStringLiteral("propname=\"%1\"").arg(propertyName)), ownFont);
        // Nor does a copy of it hold the font as its own.
        std::unique_ptr<Component> copy(createComponent(className.toLatin1().constData()));
        inheriting->copyContentTo(copy.get());
        QCOMPARE(property.isStored(copy.get()), ownFont);

        std::unique_ptr<Component> set(createComponent(className.toLatin1().constData()));
        // A QFont given a pixel size reports -1 as its point size, which is why the file is
        // expected to hold a size of -1 beside the 15 pixels.
        QFont pixels(QStringLiteral("Serif"));
        pixels.setPixelSize(15);
        QVERIFY(set->setProperty(name.constData(), pixels));
        // The page's 23 point font now surrounds a visual with a font of its own; that font has to
        // hold against it.
        qobject_cast<VisBase *>(set.get())->widget()->setParent(&page);
        QVERIFY(property.isStored(set.get()));
        const QString text = savedText(set.get());
        QVERIFY2(text.contains(QStringLiteral("<size>-1</size>")) && text.contains(QStringLiteral("<pixelSize>15</pixelSize>")),
                 qPrintable(text));
        // This one is put on no page, so the family and the 15 pixels checked below can come only
        // from the file that savedText() has just left.
        std::unique_ptr<Component> loaded(createComponent(className.toLatin1().constData()));
        ComponentFileXml reader;
        QVERIFY(reader.load(QStringLiteral("font.xml"), loaded.get()));
        const QFont back = loaded->property(name.constData()).value<QFont>();
        QCOMPARE(back.pixelSize(), 15);
        QCOMPARE(back.family(), QStringLiteral("Serif"));
    }
};

WEM_TEST_MAIN(TestVisBase)
#include "tst_visbase.moc"
