/*
 * Checks which child each kind of screen container accepts and how the accepted children appear in
 * the Qt widgets underneath. Most tests build a small tree with added() and newPage(), then
 * compare the component side with the QTabWidget, QStackedWidget or box layout that shows it.
 * Tests that depend on the screens' INI settings use ScreenPlant, which writes the file first and
 * reaches the settings through start(). Where widgets are released with a delay, the posted
 * deletions are flushed by hand before looking. The last two tests hold the nesting bound, once
 * when children are offered and once when a screen file is loaded.
 */
#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "app/wemproject.h"
#include "app/wemunit.h"
#include "core/classregistry.h"
#include "core/componentfilexml.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"
#include "tests/support/logcapture.h"
#include "tests/support/testvisuals.h"
#include "tests/support/wemtest.h"
#include "visual/vislayoutpage.h"
#include "visual/vispagebox.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

#include <QBoxLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <functional>
#include <memory>

namespace {

// Names the child before offering it, so the parent meets it under its final name. A refusal ends
// the program, because the checks that follow would run on a tree that was never built. The child
// comes back with its own type, so a caller can create, add and keep it in one expression.
template <class T>
T *added(Component *parent, T *child, const QString &name)
{
    child->setObjectName(name);
    if (!parent->addChild(child))
        qFatal("the fixture does not fit together: %s", qPrintable(name));
    return child;
}

VisTabPage *newPage(Component *tabs, const QString &name, const QString &title)
{
    // The title is set only once the page is already a child, so the tab's first visible text has
    // to arrive through a title change and not through the insertion.
    auto *page = added(tabs, new VisTabPage, name);
    page->setTitle(title);
    return page;
}

// Reads the texts from the tab widget and not from the pages, so a page without a tab is missing
// from the list and the order is the one on screen.
QStringList tabTexts(VisTabs *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->tabWidget()->count(); ++i)
        texts << tabs->tabWidget()->tabText(i);
    return texts;
}

// The page widget a tab shows, through its scroll area when it has one.
QWidget *shownPage(VisTabs *tabs, int index)
{
    QWidget *tab = tabs->tabWidget()->widget(index);
    // The cast gives null for a page that is a tab itself. An index out of range gives a null tab,
    // and the function then returns null as well.
    auto *area = qobject_cast<QScrollArea *>(tab);
    return area ? area->widget() : tab;
}

// A running project: a root with the screens "Screens" holding one tab set with two
// pages, and the screens' INI settings, written before the start when given.
struct ScreenPlant
{
    // The project owns the tree, so the raw pointers below are valid only while it lives. The
    // QPointer turns null if the project is deleted early, which keeps the destructor from
    // deleting it twice.
    QPointer<WemProject> root = new WemProject;
    VisualProject *screens = new VisualProject;
    VisTabs *tabs = nullptr;
    VisTabPage *first = nullptr;
    VisTabPage *second = nullptr;

    // The order matters: the settings group is named after the full name of the screens, which is
    // complete only when they have their name and their parent. The file is written here, before a
    // test can call start().
    explicit ScreenPlant(const QString &settings = QString())
    {
        const QString stem = QDir(wemtest::workDir()).filePath(QStringLiteral("plant"));
        root->setFileName(stem + QStringLiteral(".xml"));
        added(root.data(), screens, QStringLiteral("Screens"));
        tabs = added(screens, new VisTabs, QStringLiteral("Tabs"));
        first = newPage(tabs, QStringLiteral("First"), QStringLiteral("Цех 1"));
        second = newPage(tabs, QStringLiteral("Second"), QStringLiteral("Цех 2"));
        // Every plant uses the same file names in the work directory. Without the removal, a row
        // with no settings would start with those of the row before it.
        QFile::remove(stem + QStringLiteral(".project.ini"));
        if (settings.isEmpty())
            return;
        QFile ini(stem + QStringLiteral(".project.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            qFatal("cannot write the settings");
        // With scrollOn this writes the group header and below it the three keys. The QFile closes
        // when the constructor returns, so the text is on disk before the project starts.
        ini.write(QStringLiteral("[%1]\n%2").arg(WemSettings::groupName(screens->fullName()), settings).toUtf8());
    }
    ~ScreenPlant()
    {
        // A test may have stopped the project already, so the controller is asked first. A project
        // still running is stopped before its tree is deleted.
        if (root && root->controller()->isRunning())
            root->workStop();
        delete root;
        // Widgets released through deleteLater() go away here, so none of them lives on into the
        // next row or test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void start() { root->start(nullptr); }
    void stop() { root->workStop(); }
};

// The size is the one projectSettingDecidesTheScrollAreas() expects on the wrapped pages, so the
// two have to change together.
const QString scrollOn = QStringLiteral("UseScrollArea=true\nScrollAreaSizeX=640\nScrollAreaSizeY=480\n");

// The containers and elements the placement table names.
Component *make(const QString &kind)
{
    // A word without a branch here, "element" among them, gives a plain visual. A new kind of
    // container needs its own branch, or its rows would quietly test an element. The caller owns
    // the result.
    if (kind == "tabs")
        return new VisTabs;
    if (kind == "page")
        return new VisTabPage;
    if (kind == "layout")
        return new VisLayoutPage;
    if (kind == "box")
        return new VisPageBox;
    if (kind == "unit")
        return new WemUnit;
    return new TestPlainVisual;
}

} // namespace

// A slot ending in _data fills a table, and Qt Test runs the slot of the same name once for each
// row, with a fixture built afresh inside it.
class TestVisContainers : public QObject
{
    Q_OBJECT
private slots:
    // The rules are not symmetric: a tab set takes a tab page, while a tab page refuses a tab set.
    // A unit fits on a tab page but in neither a tab set nor a layout page, and a layout page fits
    // in every container listed, including another layout page.
    void addChildPlacesTheWidget_data()
    {
        QTest::addColumn<QString>("parentKind");
        QTest::addColumn<QString>("childKind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("tab page in tabs") << "tabs" << "page" << true;
        QTest::newRow("layout page in tabs") << "tabs" << "layout" << true;
        QTest::newRow("page box in tabs") << "tabs" << "box" << true;
        QTest::newRow("tabs in tabs") << "tabs" << "tabs" << true;
        QTest::newRow("element in tabs") << "tabs" << "element" << false;
        QTest::newRow("unit in tabs") << "tabs" << "unit" << false;
        QTest::newRow("element on a page") << "page" << "element" << true;
        QTest::newRow("unit on a page") << "page" << "unit" << true;
        QTest::newRow("layout page on a page") << "page" << "layout" << true;
        QTest::newRow("tabs on a page") << "page" << "tabs" << false;
        QTest::newRow("page box on a page") << "page" << "box" << false;
        QTest::newRow("page on a page") << "page" << "page" << false;
        QTest::newRow("element in a layout") << "layout" << "element" << true;
        QTest::newRow("tabs in a layout") << "layout" << "tabs" << true;
        QTest::newRow("layout in a layout") << "layout" << "layout" << true;
        QTest::newRow("unit in a layout") << "layout" << "unit" << false;
        QTest::newRow("page in a layout") << "layout" << "page" << false;
        QTest::newRow("tabs in a page box") << "box" << "tabs" << true;
        QTest::newRow("layout in a page box") << "box" << "layout" << true;
        QTest::newRow("page in a page box") << "box" << "page" << false;
        QTest::newRow("element in a page box") << "box" << "element" << false;
    }

    void addChildPlacesTheWidget()
    {
        QFETCH(QString, parentKind);
        QFETCH(QString, childKind);
        QFETCH(bool, accepted);
        // The parent is held by a smart pointer and the child by a plain one, because an accepted
        // child is deleted by its parent, while a refused one stays with the test.
        std::unique_ptr<Component> parent(make(parentKind));
        Component *child = make(childKind);
        auto *visual = qobject_cast<VisBase *>(child);
        // The position is set before adding, so the tab page rows can show that a page leaves an
        // element where it was.
        visual->widget()->move(12, 34);
        auto *container = qobject_cast<VisBase *>(parent.get());
        // Qt does not show a widget that is put into an already visible parent. With the container
        // shown first, the visibility check below proves that adding the child shows it.
        container->widget()->show();

        // Success is the child itself coming back, so one comparison covers both outcomes: an
        // accepted row fails on any other result, a refused row fails if the child is returned.
        QCOMPARE(parent->addChild(child) == child, accepted);
        QWidget *w = visual->widget();
        if (!accepted) {
            // A refusal must leave no trace on either side: no entry in the parent, no owner for
            // the child and no parent for its widget. Only then may the test delete the child
            // itself.
            QCOMPARE(parent->childCount(), 0);
            QVERIFY(!child->parent());
            QVERIFY(!w->parentWidget());
            delete child;
            return;
        }
        QCOMPARE(parent->child(0), child);
        if (parentKind == "tabs") {
            auto *tabs = static_cast<VisTabs *>(parent.get());
            QCOMPARE(tabs->tabWidget()->count(), 1);
            QCOMPARE(tabs->tabWidget()->widget(0), w);
        } else if (parentKind == "page") {
            QCOMPARE(w->parentWidget(), container->widget());
            QCOMPARE(w->pos(), QPoint(12, 34));
            QVERIFY(w->isVisible());
        } else if (parentKind == "layout") {
            auto *layout = static_cast<VisLayoutPage *>(parent.get())->pageWidget()->boxLayout();
            QCOMPARE(layout->count(), 1);
            QCOMPARE(layout->itemAt(0)->widget(), w);
        } else {
            auto *stack = static_cast<VisPageBox *>(parent.get())->stackedWidget();
            QCOMPARE(stack->count(), 1);
            QCOMPARE(stack->widget(0), w);
        }
    }

    void projectSettingDecidesTheScrollAreas_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("scroll areas on") << scrollOn << true;
        // A width is given although the areas are off, which shows that a size alone does not
        // switch them on.
        QTest::newRow("scroll areas off") << "UseScrollArea=false\nScrollAreaSizeX=640\n" << false;
        QTest::newRow("no settings") << "" << false;
    }

    void projectSettingDecidesTheScrollAreas()
    {
        QFETCH(QString, settings);
        QFETCH(bool, wrapped);
        ScreenPlant plant(settings);
        VisTabs *tabs = plant.tabs;
        // Before the settings are read, the pages are tabs of their own.
        QVERIFY(tabs->scrollWrapper()->looked());
        // The INI file is already on disk at this point, but it has no effect until the project
        // starts. Adding the pages was enough to make the wrapper look.
        QVERIFY(!tabs->scrollWrapper()->useIt());
        QCOMPARE(tabs->tabWidget()->widget(0), plant.first->widget());

        plant.start();
        // Start is the moment the setting takes effect: the tabs that exist already are converted,
        // with their number, order and texts kept.
        QCOMPARE(tabs->scrollWrapper()->useIt(), wrapped);
        QCOMPARE(tabs->tabWidget()->count(), 2);
        QCOMPARE(tabTexts(tabs), QStringList({"Цех 1", "Цех 2"}));
        const QList<VisTabPage *> pages{plant.first, plant.second};
        for (int i = 0; i < 2; ++i) {
            auto *area = qobject_cast<QScrollArea *>(tabs->tabWidget()->widget(i));
            // One comparison serves both forms: the cast finds an area in the wrapped row and
            // gives null in the other two.
            QCOMPARE(area != nullptr, wrapped);
            QCOMPARE(shownPage(tabs, i), pages.at(i)->widget());
            if (!wrapped)
                continue;
            QCOMPARE(pages.at(i)->widget()->size(), QSize(640, 480));
            QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            // A resizable area would stretch the page to its viewport, and the configured 640 by
            // 480 would be lost.
            QVERIFY(!area->widgetResizable());
            QCOMPARE(area->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
            QCOMPARE(area->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        }

        // Showing a page and renaming it reach its tab in either form.
        plant.second->showMe();
        // In the wrapped form the tab widget holds the scroll area and not the page's widget, so
        // showMe() and setTitle() have to find the tab through the area.
        QCOMPARE(tabs->tabWidget()->currentIndex(), 1);
        QCOMPARE(tabs->currentPage(), 1);
        plant.first->showMe();
        QCOMPARE(tabs->tabWidget()->currentIndex(), 0);
        plant.second->setTitle("Склад");
        QCOMPARE(tabTexts(tabs), QStringList({"Цех 1", "Склад"}));
    }

    // A scroll area without a configured size shows the page as large as the page is.
    void scrollAreaWithoutASizeKeepsThePageSize_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QSize>("pageSize");
        const QString on = QStringLiteral("UseScrollArea=true\n");
        QTest::newRow("no size") << on << QSize(700, 500);
        // Zero counts as not configured, so the result equals that of the row without any size.
        QTest::newRow("zero size") << on + "ScrollAreaSizeX=0\nScrollAreaSizeY=0\n" << QSize(700, 500);
        // The two directions are decided separately: the width becomes 900 from the settings,
        // while the height keeps the page's own 500.
        QTest::newRow("width only") << on + "ScrollAreaSizeX=900\n" << QSize(900, 500);
        QTest::newRow("height only") << on + "ScrollAreaSizeY=800\n" << QSize(700, 800);
    }

    void scrollAreaWithoutASizeKeepsThePageSize()
    {
        QFETCH(QString, settings);
        QFETCH(QSize, pageSize);
        ScreenPlant plant(settings);
        // The pages get their size before the start, since the wrapping done there takes over the
        // size it finds.
        for (VisTabPage *page : {plant.first, plant.second})
            page->widget()->resize(700, 500);
        plant.start();
        QVERIFY(plant.tabs->scrollWrapper()->useIt());
        QCOMPARE(plant.first->widget()->size(), pageSize);
        QCOMPARE(plant.second->widget()->size(), pageSize);
    }

    void settingsWithoutChangeLeaveTheTabs()
    {
        ScreenPlant plant(scrollOn);
        plant.start();
        VisTabScrollWrapper *wrapper = plant.tabs->scrollWrapper();
        // The pointer is kept to recognise this very area later. If it were replaced and deleted,
        // the QPointer would be null and the last comparison would fail.
        QPointer<QWidget> area = plant.tabs->tabWidget()->widget(0);
        QVERIFY(qobject_cast<QScrollArea *>(area));
        // The spy is attached after the start, so the first application of the settings is not
        // counted and the expected number is zero.
        QSignalSpy applied(wrapper, &VisTabScrollWrapper::applySettings);

        // The operator saved the screen settings: they come again, unchanged.
        plant.screens->saveSettings();
        wrapper->checkIfUseIt(plant.screens);
        // A null project must be as quiet as an unchanged setting: no signal, and the areas stay.
        wrapper->checkIfUseIt(nullptr);
        QCOMPARE(applied.count(), 0);
        QCOMPARE(plant.tabs->tabWidget()->widget(0), area.data());
    }

    void stopForgetsTheSettingUntilTheNextPage()
    {
        ScreenPlant plant(scrollOn);
        VisTabs *tabs = plant.tabs;
        // The tab widget takes the focus only while the project runs: no focus before the start,
        // wheel focus after it, and none again after the stop.
        QCOMPARE(tabs->tabWidget()->focusPolicy(), Qt::NoFocus);
        plant.start();
        QCOMPARE(tabs->tabWidget()->focusPolicy(), Qt::WheelFocus);

        plant.stop();
        QCOMPARE(tabs->tabWidget()->focusPolicy(), Qt::NoFocus);
        // Stopping clears both what was found and the note that it was looked up. The existing
        // tabs are not converted back, so the flags and the visible form may differ until the next
        // lookup.
        QVERIFY(!tabs->scrollWrapper()->looked());
        QVERIFY(!tabs->scrollWrapper()->useIt());
        // The pages stay as they were.
        QVERIFY(qobject_cast<QScrollArea *>(tabs->tabWidget()->widget(0)));

        // The next page looks the setting up again.
        auto *third = newPage(tabs, "Third", "Цех 3");
        // The project is still stopped here. Adding the page alone triggers the lookup, which
        // finds the setting in the screens, so the third page is wrapped like the other two.
        QVERIFY(tabs->scrollWrapper()->looked());
        QVERIFY(tabs->scrollWrapper()->useIt());
        QCOMPARE(shownPage(tabs, 2), third->widget());
        QVERIFY(qobject_cast<QScrollArea *>(tabs->tabWidget()->widget(2)));
    }

    void useScrollWrapsWithoutAProject()
    {
        VisTabs tabs;
        // The tab set's own switch is set before the first page comes, so the areas are made on
        // insertion and no start is needed.
        tabs.setUseScroll(1);
        auto *page = new VisTabPage;
        page->widget()->resize(100, 50);
        added(&tabs, page, "page");
        auto *other = newPage(&tabs, "other", "Цех 2");

        // There is no project above the tab set to ask, so the lookup stays open although the
        // pages are already wrapped.
        QVERIFY(!tabs.scrollWrapper()->looked());
        auto *area = qobject_cast<QScrollArea *>(tabs.tabWidget()->widget(0));
        QVERIFY(area);
        QCOMPARE(area->widget(), page->widget());
        // No project, no size to give.
        QCOMPARE(page->widget()->size(), QSize(100, 50));

        other->showMe();
        QCOMPARE(tabs.tabWidget()->currentIndex(), 1);
        page->setTitle("Весовая");
        QCOMPARE(tabTexts(&tabs), QStringList({"Весовая", "Цех 2"}));
        // A tab set told to scroll keeps its areas when the project's setting is off.
        tabs.applyScrollOnWidgets(false);
        QVERIFY(qobject_cast<QScrollArea *>(tabs.tabWidget()->widget(0)));
        // The second page is checked as well, since switching the setting off goes over the whole
        // set.
        QCOMPARE(shownPage(&tabs, 1), other->widget());
    }

    void rewrappingGivesThePagesBack()
    {
        VisTabs tabs;
        auto *page = newPage(&tabs, "page", "Цех 1");
        auto *other = newPage(&tabs, "other", "Цех 2");
        tabs.widget()->show();

        tabs.applyScrollOnWidgets(true);
        QPointer<QScrollArea> firstArea = qobject_cast<QScrollArea *>(tabs.tabWidget()->widget(0));
        QVERIFY(firstArea);
        // Wrapping again with the same value builds new areas around the same page widgets. The
        // old area either still waits for its deletion or is gone, so the pointers below could be
        // equal only if it had been kept.
        tabs.applyScrollOnWidgets(true);
        QCOMPARE(shownPage(&tabs, 0), page->widget());
        QVERIFY(tabs.tabWidget()->widget(0) != firstArea.data());

        tabs.applyScrollOnWidgets(false);
        QCOMPARE(tabs.tabWidget()->widget(0), page->widget());
        QCOMPARE(tabs.tabWidget()->widget(1), other->widget());
        QCOMPARE(tabTexts(&tabs), QStringList({"Цех 1", "Цех 2"}));
        // A QScrollArea deletes the widget it holds, so the pages have to be taken out before
        // their areas go. The flush carries out the pending deletions, and the check on the page's
        // widget comes after it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!firstArea);
        QVERIFY(page->widget());
    }

    void hiddenPageLosesItsTabButStays_data()
    {
        // Both forms are tested, because the tab widget holds the page itself in one and its
        // scroll area in the other, and removing a tab has to work for each.
        QTest::addColumn<int>("useScroll");
        QTest::newRow("pages as tabs") << 0;
        QTest::newRow("pages in scroll areas") << 1;
    }

    void hiddenPageLosesItsTabButStays()
    {
        QFETCH(int, useScroll);
        VisTabs tabs;
        tabs.setUseScroll(useScroll);
        auto *hidden = newPage(&tabs, "hidden", "Цех 1");
        auto *element = added(hidden, new TestPlainVisual, "element");
        auto *shown = newPage(&tabs, "shown", "Цех 2");

        // Mode 1 takes the tab away and clears tabVisible(), but the page stays a child of the set
        // and keeps its own children.
        hidden->applyPlaceMode(1);
        QVERIFY(!hidden->tabVisible());
        QCOMPARE(tabs.tabWidget()->count(), 1);
        QCOMPARE(shownPage(&tabs, 0), shown->widget());
        // The two indexes differ from here on: indexOf() counts children, so the hidden page is
        // still 0, while tabOf() counts tabs and gives -1. Code that mixes them would reach the
        // wrong page once one is hidden.
        QCOMPARE(tabs.indexOf(hidden), 0);
        QCOMPARE(hidden->child(0), element);
        QCOMPARE(tabs.tabOf(hidden), -1);
        // Asking for the hidden page changes nothing.
        hidden->showMe();
        QCOMPARE(tabs.tabWidget()->currentIndex(), 0);
        hidden->setTitle("Другое");
        // The new title must not land on the tab at index 0, which now belongs to the other page.
        QCOMPARE(tabTexts(&tabs), QStringList({"Цех 2"}));
    }

    void pageOutsideATabSetIsHidden()
    {
        VisTabPage page;
        page.widget()->show();
        // Without a tab set there is no tab to remove, so the mode acts on the widget itself: 0
        // leaves it visible, 1 hides it. The page's tabVisible() keeps its value in both cases.
        page.applyPlaceMode(0);
        QVERIFY(page.widget()->isVisible());
        page.applyPlaceMode(1);
        QVERIFY(!page.widget()->isVisible());
        QVERIFY(page.tabVisible());
    }

    // The tab set drops a hidden page's tab when the project starts; the scroll areas
    // that the settings bring right after must not give it back.
    void storedHiddenPageStaysWithoutTab_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::newRow("scroll areas on") << scrollOn;
        QTest::newRow("scroll areas off") << "";
    }

    void storedHiddenPageStaysWithoutTab()
    {
        QFETCH(QString, settings);
        ScreenPlant plant(settings);
        // Setting the flag only records the wish, so both tabs are still there until the start.
        plant.first->setTabVisible(false);
        QCOMPARE(plant.tabs->tabWidget()->count(), 2);

        plant.start();
        QCOMPARE(plant.tabs->tabWidget()->count(), 1);
        QCOMPARE(shownPage(plant.tabs, 0), plant.second->widget());
        // Only the tab is gone. The hidden page remains a child, so the set has two children and
        // one tab.
        QCOMPARE(plant.tabs->childCount(), 2);
    }

    void leavingPageTakesItsTab_data()
    {
        QTest::addColumn<int>("useScroll");
        QTest::newRow("pages as tabs") << 0;
        QTest::newRow("pages in scroll areas") << 1;
    }

    void leavingPageTakesItsTab()
    {
        QFETCH(int, useScroll);
        VisTabs tabs;
        tabs.setUseScroll(useScroll);
        auto *cut = newPage(&tabs, "cut", "Цех 1");
        auto *deleted = newPage(&tabs, "deleted", "Цех 2");
        // A third page stays to the end, so the final check sees a remaining tab and not just an
        // empty set.
        newPage(&tabs, "kept", "Цех 3");

        // Detaching returns the former parent and hands the page to the caller, which is why the
        // test deletes it at the end.
        QCOMPARE(cut->detachFromParent(), &tabs);
        QCOMPARE(tabTexts(&tabs), QStringList({"Цех 2", "Цех 3"}));
        // Deleting a page that is still a child has to clean up its tab too, without a detach
        // before it.
        delete deleted;
        QCOMPARE(tabTexts(&tabs), QStringList({"Цех 3"}));
        delete cut;
    }

    void moveChildRebuildsTheTabsInTheNewOrder_data()
    {
        QTest::addColumn<int>("useScroll");
        QTest::newRow("pages as tabs") << 0;
        QTest::newRow("pages in scroll areas") << 1;
    }

    void moveChildRebuildsTheTabsInTheNewOrder()
    {
        QFETCH(int, useScroll);
        VisTabs tabs;
        tabs.setUseScroll(useScroll);
        QList<VisTabPage *> pages;
        for (int i = 1; i <= 3; ++i)
            pages << newPage(&tabs, QString("p%1").arg(i), QString("Цех %1").arg(i));

        // The first argument is the old place and the second the new one: 1, 2, 3 becomes 2, 3, 1.
        // The rebuilt tabs hold the pages directly even when useScroll is 1, so the move also
        // drops the areas.
        tabs.moveChild(0, 2);
        QCOMPARE(tabs.child(2), pages.at(0));
        QCOMPARE(tabTexts(&tabs), QStringList({"Цех 2", "Цех 3", "Цех 1"}));
        // The editor's order: plain tabs.
        QCOMPARE(tabs.tabWidget()->widget(0), pages.at(1)->widget());
        QCOMPARE(tabs.tabWidget()->widget(2), pages.at(0)->widget());
    }

    void pageBoxShowsOneChildAndKeepsItsOrder()
    {
        VisPageBox box;
        auto *first = added(&box, new VisLayoutPage, "first");
        auto *second = added(&box, new VisTabs, "second");
        box.widget()->show();
        // The first child becomes the current one by itself, and adding the second does not change
        // that.
        QCOMPARE(box.currentPage(), 0);

        second->showMe();
        QCOMPARE(box.stackedWidget()->currentWidget(), second->widget());
        QCOMPARE(box.currentPage(), 1);
        box.setCurrentPage(0);
        QCOMPARE(box.stackedWidget()->currentWidget(), first->widget());

        // Unlike a tab set, a page box ignores the request: the children and the stack both keep
        // the order in which they were added.
        box.moveChild(0, 1);
        QCOMPARE(box.child(0), first);
        QCOMPARE(box.stackedWidget()->widget(0), first->widget());
        // A title means nothing to a page box.
        first->setTitle("Цех");
        QCOMPARE(box.currentPage(), 0);
    }

    void newTabPageIsDarkCyanAndKeepsItsTab()
    {
        VisTabPage page;
        QVERIFY(page.tabVisible());
        QVERIFY(!page.isStructural());
        QCOMPARE(page.bgTabColor(), QColor(Qt::darkCyan));
        page.widget()->resize(40, 30);
        // The grab paints the page without a window on screen, and the point is the middle of the
        // 40 by 30 page. It shows that the colour is really painted and not just stored.
        QCOMPARE(page.widget()->grab().toImage().pixelColor(20, 15), QColor(Qt::darkCyan));

        page.setBgTabColor(QColor(200, 10, 20));
        QCOMPARE(page.bgTabColor(), QColor(200, 10, 20));
        // The colour has to be in every palette group. If it were set for the active one alone,
        // the page would change its look when its window loses the focus or the page is disabled.
        QCOMPARE(page.widget()->palette().brush(QPalette::Inactive, QPalette::Window).color(), QColor(200, 10, 20));
        QCOMPARE(page.widget()->palette().brush(QPalette::Disabled, QPalette::Window).color(), QColor(200, 10, 20));
        QCOMPARE(page.widget()->grab().toImage().pixelColor(20, 15), QColor(200, 10, 20));

        // The flag, the colour and the title differ from those of a new page, so a property left
        // out of the copy shows up at once.
        page.setTabVisible(false);
        page.setTitle("Цех");
        VisTabPage copy;
        page.copyContentTo(&copy);
        QVERIFY(!copy.tabVisible());
        QCOMPARE(copy.bgTabColor(), QColor(200, 10, 20));
        QCOMPARE(copy.title(), QString("Цех"));
    }

    void layoutPageLooksAndCopiesItsLook()
    {
        VisLayoutPage page;
        VisLayoutPageWidget *w = page.pageWidget();
        QCOMPARE(w->objectName(), QString("VisLayoutPage"));
        QCOMPARE(page.color(), QColor(Qt::gray));
        QVERIFY(w->autoFillBackground());
        QCOMPARE(w->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(w->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QVERIFY(page.isHorizontal());
        QCOMPARE(page.spacing(), 3);
        QCOMPARE(page.margin(), 0);
        QVERIFY(page.isStructural());

        // Direction, spacing, margin and colour are moved away from the defaults checked above, so
        // the copy cannot pass by merely being a new page.
        page.setIsHorizontal(false);
        QCOMPARE(w->boxLayout()->direction(), QBoxLayout::TopToBottom);
        page.setSpacing(7);
        page.setMargin(4);
        page.setColor(Qt::yellow);
        page.setPos(QPoint(5, 6));
        page.setMinimumSize(QSize(50, 40));
        page.setMaximumSize(QSize(500, 400));
        page.setSize(QSize(200, 100));
        added(&page, new TestPlainVisual, "element");

        VisLayoutPage copy;
        page.copyContentTo(&copy);
        QVERIFY(!copy.isHorizontal());
        QCOMPARE(copy.spacing(), 7);
        QCOMPARE(copy.margin(), 4);
        QCOMPARE(copy.color(), QColor(Qt::yellow));
        QCOMPARE(copy.pos(), QPoint(5, 6));
        QCOMPARE(copy.size(), QSize(200, 100));
        QCOMPARE(copy.minimumSize(), QSize(50, 40));
        QCOMPARE(copy.maximumSize(), QSize(500, 400));
        QCOMPARE(copy.childCount(), 1);
        auto *copied = qobject_cast<VisBase *>(copy.child(0));
        // Having the copied child in the list is not enough: its widget must also stand in the
        // copy's own box layout, or it would not be laid out there.
        QCOMPARE(copy.pageWidget()->boxLayout()->itemAt(0)->widget(), copied->widget());
    }

    void switchingOrClickingReportsActivated()
    {
        VisTabs tabs;
        auto *page = newPage(&tabs, "page", "Цех 1");
        auto *other = newPage(&tabs, "other", "Цех 2");
        auto *layout = added(&tabs, new VisLayoutPage, "layout");
        QSignalSpy tabsActivated(&tabs, &VisBase::activated);
        QSignalSpy pageActivated(page, &VisBase::activated);
        QSignalSpy otherActivated(other, &VisBase::activated);
        QSignalSpy layoutActivated(layout, &VisBase::activated);
        tabs.widget()->show();
        // The spies are connected before the set is shown, because showing it already reports the
        // current page as activated.
        QCOMPARE(pageActivated.count(), 1);

        tabs.setCurrentPage(1);
        QCOMPARE(tabsActivated.count(), 1);
        QCOMPARE(otherActivated.count(), 1);
        // The counts are running totals: switching to the page made it 1, and the click on its
        // widget makes it 2. The layout page goes through the same two steps.
        QTest::mouseClick(other->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(otherActivated.count(), 2);
        tabs.setCurrentPage(2);
        QCOMPARE(layoutActivated.count(), 1);
        QTest::mouseClick(layout->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(layoutActivated.count(), 2);
    }

    void destroyedTabSetReleasesItsScrollAreas()
    {
        auto *tabs = new VisTabs;
        tabs->setUseScroll(1);
        QPointer<VisTabPage> page = newPage(tabs, "page", "Цех 1");
        QPointer<QWidget> area = tabs->tabWidget()->widget(0);
        QPointer<QWidget> tabWidget = tabs->widget();
        QVERIFY(qobject_cast<QScrollArea *>(area));

        delete tabs;
        // The page dies together with the tab set. The scroll area and the tab widget are checked
        // only after the flush, since their deletion may be deferred.
        QVERIFY(!page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!area);
        QVERIFY(!tabWidget);
    }

    // A container goes only where it, with the containers it holds, nests no deeper than
    // the bound, whoever offers the place: the editor asks the same rules the readers meet.
    void containerNestsNoDeeperThanTheBound_data()
    {
        // The names are class names for createComponent(), so a further container is covered by
        // adding its name here.
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"VisTabs", "VisTabPage", "VisLayoutPage", "VisPageBox", "VisPanel", "WemToolsPanel",
                                 "WemInfoPanel"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void containerNestsNoDeeperThanTheBound()
    {
        QFETCH(QString, kind);
        // createComponent() finds a class by its name, so the classes are registered before the
        // first container is made.
        registerComponentClasses();
        const int bound = VisContainer::maxScreenNesting;
        // The container at that depth (the screens' being 1): layout pages, and a tab set
        // last where a tab page is to go.
        const auto chainTo = [&](VisualProject &screens, int depth) -> Component * {
            Component *parent = &screens;
            // The loop fills the levels between the screens and the last container. For depth 5 it
            // adds layout pages at levels 2, 3 and 4, and the return below adds the fifth. The
            // last container is added in any case, so the depth must be at least 2.
            for (int level = 2; level < depth; ++level)
                parent = added(parent, new VisLayoutPage, QStringLiteral("L%1").arg(level));
            if (kind == "VisTabPage")
                return added(parent, new VisTabs, QStringLiteral("T"));
            return added(parent, new VisLayoutPage, QStringLiteral("Last"));
        };
        const auto make = [&] { return std::unique_ptr<Component>(createComponent(kind.toLatin1().constData())); };
        // Both sides are asked, as either the parent or the child may refuse. addChild() is then
        // tried separately, so a rule that is asked but not enforced would show.
        const auto takes = [](Component *parent, Component *child) {
            return parent->canAddChild(child) && child->canBeChildOf(parent, 1);
        };

        // At the bound: nothing more.
        VisualProject full;
        Component *deepest = chainTo(full, bound);
        std::unique_ptr<Component> beyond = make();
        QVERIFY(beyond);
        QVERIFY(!takes(deepest, beyond.get()));
        // The refused container still belongs to its smart pointer, which deletes it when the test
        // ends.
        QVERIFY(!deepest->addChild(beyond.get()));

        // One above: the container alone, not with a container inside it.
        VisualProject room;
        Component *parent = chainTo(room, bound - 1);
        std::unique_ptr<Component> holding = make();
        auto inner = std::make_unique<VisLayoutPage>();
        // A kind that does not take a layout page skips this part, and its smart pointer keeps the
        // inner page. Otherwise ownership passes to the container. That container would stand
        // exactly at the bound and its inner page one level below, so the pair is refused.
        if (holding->addChild(inner.get())) {
            inner.release();
            QVERIFY(!takes(parent, holding.get()));
            QVERIFY(!parent->addChild(holding.get()));
        }
        std::unique_ptr<Component> alone = make();
        QVERIFY(takes(parent, alone.get()));
        // The same place takes the container when it is empty, so the refusal above came from what
        // it held. The parent owns it from here.
        QVERIFY(parent->addChild(alone.release()));
    }

    // Tab sets nested 400 deep started the station in 17 s (Qt sizes nested widgets in
    // time growing with the cube of the depth), 999 deep not in a minute; the readers take
    // 1000 levels. What lies beyond the bound is left out at load, with a warning that
    // names where, and the station starts at once.
    void screensNestedBeyondTheBoundAreLeftOutAtLoad_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("cut");
        QTest::newRow("tab sets 400 deep") << "VisTabs" << 400 << true;
        QTest::newRow("panels 999 deep") << "VisPanel" << 999 << true;
        QTest::newRow("layout pages 999 deep") << "VisLayoutPage" << 999 << true;
        // The screens themselves are level 1, so one level fewer than the bound reaches it exactly
        // and nothing is cut.
        QTest::newRow("tab sets to the bound") << "VisTabs" << VisContainer::maxScreenNesting - 1 << false;
    }

    void screensNestedBeyondTheBoundAreLeftOutAtLoad()
    {
        QFETCH(QString, kind);
        QFETCH(int, levels);
        QFETCH(bool, cut);
        registerComponentClasses();
        QByteArray nested;
        // The text grows from the inside out: for three levels the first pass writes N3, the next
        // puts N2 around it and the last N1. The outermost object is therefore N1, as the expected
        // warning path needs.
        for (int i = 0; i < levels; ++i)
            nested = "<object class=\"" + kind.toLatin1() + "\" name=\"N" + QByteArray::number(levels - i) + "\">" + nested
                     + "</object>";
        QFile file(QStringLiteral("nested.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"VisualProject\" name=\"Screens\">" + nested
                   + "</object>\n");
        // Closing writes out what is still buffered, so the reader opens a complete file.
        file.close();

        LogCapture log;
        VisualProject screens;
        ComponentFileXml reader;
        reader.setLogger(&log.logger);
        // Leaving containers out is not a failed load: the reader reports success in the cut rows
        // too, and the log is the place that tells.
        QVERIFY(reader.load(QStringLiteral("nested.xml"), &screens));
        int depth = 1;
        // Follows one container child per step and counts the screens as 1. The search is limited
        // to direct children, because a recursive one could skip levels and give a wrong depth.
        for (QObject *inner = &screens; (inner = inner->findChild<VisContainer *>(QString(), Qt::FindDirectChildrenOnly));)
            ++depth;
        QCOMPARE(depth, cut ? VisContainer::maxScreenNesting : levels + 1);
        const QString warning = QStringLiteral("Screens/N1/N2/");
        // The row without a cut also checks that the text is absent, so a warning at a depth that
        // is still allowed would fail.
        QCOMPARE(log.has(QStringLiteral("is not accepted there and left out")), cut);
        // The warning says it is the depth, and how deep the container would stand.
        const QString why = QStringLiteral("is not accepted there and left out: screens nest at most %1 levels deep, "
                                           "it would stand at level %2")
                                .arg(VisContainer::maxScreenNesting)
                                .arg(VisContainer::maxScreenNesting + 1);
        QVERIFY2(log.has(why) == cut, qPrintable(log.entries.join('\n')));
        if (cut)
            QVERIFY2(log.has(warning), qPrintable(log.entries.join('\n')));

        // Far below the seconds of the fault, on a machine busy twice over.
        QElapsedTimer clock;
        // The clock covers the start, the posted events and the first painting, which is where
        // nested widgets get their sizes. Loading is finished by then and does not count.
        clock.start();
        screens.start(nullptr);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!screens.projectWidget()->grab().isNull());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        screens.workStop();
    }
};

// The test class has Q_OBJECT inside a .cpp file, so the moc output must be included below it,
// where the class is already defined.
WEM_TEST_MAIN(TestVisContainers)
#include "tst_viscontainers.moc"
