/*
 * Runs an object inspector, and in some tests a property editor dialog, against one small
 * component tree and checks what the user would see and what reaches the components. A test builds
 * a Site, selects components through the shared selection model, then acts on the property rows,
 * the actions page or the slots viewer. Results are read back from three places: the components
 * themselves, the models behind the views, and the signals sent for the project and the tree. The
 * help folder and the two editor fonts are shared by the whole process, so a test that changes
 * them relies on them being put back before the next one.
 */
#include "app/mainwindow.h"
#include "core/filetext.h"
#include "core/wemaction.h"
#include "editor/actions/compsignalsmodel.h"
#include "editor/actions/compslotsmodel.h"
#include "editor/actions/wemslotsviewer.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/wemtreeview.h"
#include "propedit/editorfonts.h"
#include "propedit/propertyeditormodel.h"
#include "propedit/weminfohints.h"
#include "propedit/wemobjectinspector.h"
#include "propedit/wempropertyeditor.h"
#include "tests/support/actiontree.h"
#include "tests/support/modalscript.h"
#include "tests/support/propertyview.h"
#include "tests/support/screenfit.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>

namespace {

using actiontree::button;
using actiontree::rowOf;

// First line of the help pages the hint test writes, ahead of the anchors that name the
// properties.
const QString marker = QStringLiteral("<div class=\"description\">");

// Root
//   P1, P2, P3 (TestAllProperties)
//   T (TestComponent)
// under a component tree model and its selection model, with an inspector bound to them.
struct Site
{
    // Members are destroyed in reverse order of declaration: the inspector first, then the hints,
    // the selection and the model, and the root last. Moving the root below the model or the
    // inspector would leave them pointing at a dead tree during teardown.
    TestComponent root;
    TestAllProperties *p1;
    TestAllProperties *p2;
    TestAllProperties *p3;
    TestComponent *t;
    CompTreeModel model;
    // Takes the address of the model, so it has to stay declared after it.
    CompTreeSelectionModel selection{&model};
    WemInfoHints hints;
    WemObjectInspector inspector{nullptr, nullptr};

    Site()
    {
        root.setObjectName(QStringLiteral("Root"));
        p1 = add(new TestAllProperties, "P1");
        p2 = add(new TestAllProperties, "P2");
        p3 = add(new TestAllProperties, "P3");
        t = add(new TestComponent, "T");
        // The model gets its root after the four children are in place, so the tree is complete
        // before the inspector is bound below.
        model.setRoot(&root);
        inspector.setInfoHints(&hints);
        inspector.setProject(&root);
        inspector.setSelectionModel(&selection);
    }
    // Runs before any member is destroyed, so the model lets go of the root while both are still
    // whole.
    ~Site() { model.setRoot(nullptr); }

    // Returns the concrete type, which lets tests read fields such as number and title from p1
    // without a cast. The name is set before the child joins the root.
    template <typename C>
    C *add(C *child, const char *name)
    {
        child->setObjectName(QString::fromLatin1(name));
        root.addChild(child);
        return child;
    }
    // Selects the components; the first is the current one.
    void select(const QList<Component *> &components)
    {
        // The first call drops the old selection and makes the first component current; the second
        // adds the others without moving the current one. So {p2, p1, p3} leaves P2 current with
        // three selected. The list must not be empty, because first() needs an element; tests that
        // want nothing selected call selection.clear().
        selection.setCurrentComponent(components.first(), QItemSelectionModel::ClearAndSelect);
        selection.selectComponents(components, QItemSelectionModel::Select);
    }
    // The cell of a property row (column 0 names it, column 1 holds the value).
    QModelIndex cell(const QString &name, int column = 1, const QModelIndex &parent = QModelIndex()) const
    {
        // Searches the inspector's own model by the text in column 0. A test of the dialog may
        // take the row number from the result, but has to build the index from the dialog's model.
        // Sub-rows are found by passing the column 0 cell of their property as parent, as in width
        // under size.
        const PropertyEditorModel *m = inspector.propertyModel();
        for (int row = 0; row < m->rowCount(parent); ++row)
            if (m->index(row, 0, parent).data().toString() == name)
                return m->index(row, column, parent);
        // A name that is not shown gives an invalid index, whose row() is -1.
        return QModelIndex();
    }
    // Chooses a property row as a click does.
    void click(const QModelIndex &index)
    {
        // Emitting clicked by hand does not move the current row as a real click would, so the row
        // is made current first.
        inspector.propertyView()->setCurrentIndex(index);
        emit inspector.propertyView()->clicked(index);
    }
    QString currentRowName() const
    {
        // Going to column 0 gives the row's name whichever cell is current. With no current row
        // the result is an empty string.
        return inspector.propertyView()->currentIndex().siblingAtColumn(0).data().toString();
    }
};




QString helpFolder(const QString &name)
{
    // The trailing slash is part of the result because writeHelp joins the folder and the class
    // name with nothing between them.
    const QString path = QDir(wemtest::workDir()).filePath(name) + QLatin1Char('/');
    QDir().mkpath(path);
    return path;
}

void writeHelp(const QString &folder, const QString &className, const QStringList &lines)
{
    // The class name is used as given, and the tests pass it in lower case. Truncate replaces an
    // existing page whole, so a second call for the same class leaves nothing of the first. The
    // file is closed when it goes out of scope, so the page is on disk on return. A failed QVERIFY
    // leaves just this helper: the failure is recorded, but the calling test goes on.
    QFile file(folder + className + QStringLiteral(".html"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
}

QString anchor(const QString &name)
{
    // One arg() call fills both places of %1, so the anchor and the visible heading carry the same
    // property name.
    return QStringLiteral("<h2><a name=\"%1\"></a>%1</h2>").arg(name);
}

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TstWemObjectInspector : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void editWritesEverySelectedComponent_data();
    void editWritesEverySelectedComponent();
    void openEditorIsCommittedBeforeOthersAreShown_data();
    void openEditorIsCommittedBeforeOthersAreShown();
    void pagesFollowSelectionAndCurrent();
    void actionsPageAddsAndRemovesActions();
    void actionsPageRefusesMisplacedButtons();
    void plusAfterTheProjectChangedShowsItAsItIs_data();
    void plusAfterTheProjectChangedShowsItAsItIs();
    void hintOfTheChosenPropertyAndRefresh();
    void f11ReturnsToThePropertyOfTheClass();
    void nameRowTakesAKeyOnlyForOneComponent_data();
    void nameRowTakesAKeyOnlyForOneComponent();
    void findSelectsTheLinksLiveTarget_data();
    void findSelectsTheLinksLiveTarget();
    void deletedComponentsAreForgotten();
    void defaultSizeFontsAndGeometry();
    void propertyEditorDialog();
};

void TstWemObjectInspector::cleanup()
{
    // Runs after each test and each data row, also when one has failed, so a help folder set by
    // the hint test does not leak into the next.
    helpPath = QStringLiteral("../wem-help/");
}

void TstWemObjectInspector::editWritesEverySelectedComponent_data()
{
    // The flag picks the window whose property model makes the edit; the rest of the body is the
    // same for both.
    QTest::addColumn<bool>("dialog");
    QTest::newRow("object inspector") << false;
    QTest::newRow("property editor dialog") << true;
}

void TstWemObjectInspector::editWritesEverySelectedComponent()
{
    QFETCH(bool, dialog);
    Site site;
    WemPropertyEditor editor(nullptr, nullptr);
    // The dialog and the site's inspector follow one selection model, so in both rows they show
    // the same objects.
    editor.setSelectionModel(&site.selection);
    PropertyEditorModel *model = dialog ? editor.propertyModel() : site.inspector.propertyModel();
    // P2 comes first to make the current component differ from the first one in the tree.
    site.select({site.p2, site.p1, site.p3});
    QCOMPARE(model->objects().size(), 3);
    QSignalSpy changed(&site.inspector, &WemObjectInspector::dataCahnged);
    QSignalSpy treeChanged(&site.model, &QAbstractItemModel::dataChanged);
    const QModelIndex number = site.cell("number");
    // The row number comes from the inspector's model and the index from the model under test,
    // since an index is valid just for the model that made it.
    QVERIFY(model->setData(model->index(number.row(), 1), 42));
    for (TestAllProperties *p : {site.p1, site.p2, site.p3})
        QCOMPARE(p->number, 42);
    // One edit of three components is one signal, not three. An edit made through the dialog is
    // not announced by the inspector, although it shows the same objects.
    QCOMPARE(changed.count(), dialog ? 0 : 1);
    // The tree's views hear of each edited component's own row.
    QSet<Component *> rows;
    // Argument 0 of dataChanged is the top left index of the change. Collecting components in a
    // set makes the check blind to order and repeats, while a component without a signal, or a
    // stranger with one, still fails it.
    for (const QList<QVariant> &signal : treeChanged) {
        const QModelIndex index = signal.at(0).value<QModelIndex>();
        QCOMPARE(index.model(), &site.model);
        rows.insert(CompTreeModel::componentOf(index));
    }
    QCOMPARE(rows, (QSet<Component *>{site.p1, site.p2, site.p3}));
}

void TstWemObjectInspector::openEditorIsCommittedBeforeOthersAreShown_data()
{
    // Both windows have to commit an open editor when the selection moves, so the body runs on
    // each.
    QTest::addColumn<bool>("dialog");
    QTest::newRow("object inspector") << false;
    QTest::newRow("property editor dialog") << true;
}

// A name typed in the open editor, with the focus still in it, when the tree selects
// another component (as a click in the visual editor does): the name is written into
// the component it was typed for.
void TstWemObjectInspector::openEditorIsCommittedBeforeOthersAreShown()
{
    QFETCH(bool, dialog);
    Site site;
    WemPropertyEditor editor(nullptr, nullptr);
    editor.setSelectionModel(&site.selection);
    QWidget *window = dialog ? static_cast<QWidget *>(&editor) : &site.inspector;
    QTreeView *view = dialog ? editor.propertyView() : site.inspector.propertyView();
    site.p1->title = QStringLiteral("old");
    site.select({site.p1});
    window->show();
    // Keyboard focus is given inside an active window, so the test waits for activation before it
    // opens the editor.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Built from the view's own model, because with the dialog the index found by cell() belongs
    // to the inspector's model.
    const QModelIndex title = view->model()->index(site.cell("title").row(), 1);
    auto *edit = qobject_cast<QLineEdit *>(editWithFocus(view, title));
    QVERIFY(edit);
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    // Selecting the whole text first makes the typing replace "old" instead of adding to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "typed");
    // No Enter is sent and the focus is not moved by hand: the change of selection alone has to
    // trigger the commit, and to do so while the view still stands for P1.
    site.select({site.p2});
    QCOMPARE(site.p1->title, QStringLiteral("typed"));
    // The typed text must not follow the view to the new component, neither in the object nor in
    // the cell now shown.
    QCOMPARE(site.p2->title, QString());
    QCOMPARE(view->model()->index(site.cell("title").row(), 1).data().toString(), QString());
}

void TstWemObjectInspector::pagesFollowSelectionAndCurrent()
{
    Site site;
    WemObjectInspector &inspector = site.inspector;
    QCOMPARE(inspector.windowTitle(), QStringLiteral("Инспектор объектов"));
    QCOMPARE(inspector.pages()->tabText(0), QStringLiteral("Свойства"));
    QCOMPARE(inspector.pages()->tabText(1), QStringLiteral("Действия"));
    QCOMPARE(inspector.helpLabel()->text(), QStringLiteral("по-русски"));
    // Nothing has been selected yet, so there is no object to name.
    QVERIFY(inspector.objectLabel()->text().isEmpty());

    site.select({site.p2, site.p1, site.p3});
    // Three are selected, and the label names the current one with its class in brackets.
    QCOMPARE(inspector.objectLabel()->text(), QStringLiteral("P2 (TestAllProperties)"));
    QCOMPARE(inspector.currentClassName(), QStringLiteral("TestAllProperties"));
    QCOMPARE(inspector.propertyModel()->currentObject(), site.p2);
    QCOMPARE(actiontree::rowTexts(inspector.actionsView()->model()), QStringList({"ping()", "valueChanged(int)", "textChanged(QString)"}));

    // The current component alone changes the label and the actions, not the properties.
    site.selection.setCurrentComponent(site.p3, QItemSelectionModel::NoUpdate);
    QCOMPARE(inspector.objectLabel()->text(), QStringLiteral("P3 (TestAllProperties)"));
    // NoUpdate moves the current component and leaves the selection alone, so the three objects
    // stay in the property page.
    QCOMPARE(inspector.propertyModel()->objects().size(), 3);

    // TestComponent shows a single property, so rows left from TestAllProperties would be noticed
    // here.
    site.select({site.t});
    QCOMPARE(actiontree::rowTexts(inspector.propertyModel()), QStringList({"objectName"}));
    QCOMPARE(inspector.objectLabel()->text(), QStringLiteral("T (TestComponent)"));
    site.selection.clear();
    QVERIFY(inspector.objectLabel()->text().isEmpty());
    QCOMPARE(inspector.propertyModel()->rowCount(), 0);
    QVERIFY(inspector.currentClassName().isEmpty());

    // A name of megabytes is shown cut, as a message quotes it: whole, it took the label
    // seconds to lay out.
    const QString longName(100000, QLatin1Char('n'));
    // Renamed before it is selected, so the label takes the long name at the moment of selection.
    site.t->setObjectName(longName);
    site.select({site.t});
    // The cut applies to the name alone; the class in brackets follows it whole.
    QCOMPARE(inspector.objectLabel()->text(), filetext::cut(longName) + QStringLiteral(" (TestComponent)"));
}

void TstWemObjectInspector::actionsPageAddsAndRemovesActions()
{
    Site site;
    WemObjectInspector &inspector = site.inspector;
    QVERIFY(ActionTree::store(site.p1, "ping()", site.p2, "onPing()"));
    site.select({site.p1});
    QAbstractItemModel *actions = inspector.actionsView()->model();
    // Actions are child rows of their signal. The receiver reads as a path from P1: up to its
    // parent, then down to P2, then the slot.
    QCOMPARE(actiontree::rowTexts(actions, rowOf(actions, "ping()")), QStringList({"/../P2/onPing()"}));

    // The spy lives through both edits below, so its count runs on: 1 after the action is added, 2
    // after one is removed.
    QSignalSpy changed(&inspector, &WemObjectInspector::dataCahnged);
    const QModelIndex value = rowOf(actions, "valueChanged(int)");
    // The signal row is made current before the double click is emitted, since the emitted signal
    // does not move the current row by itself.
    inspector.actionsView()->setCurrentIndex(value);
    emit inspector.actionsView()->doubleClicked(value);
    WemSlotsViewer *viewer = inspector.slotsViewer();
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Инспектор слотов"));
    viewer->receiverTree()->setCurrentIndex(componentIndex(&site.model, site.p3));
    // The list is not narrowed to the signal's arguments: setText(QString) is offered although
    // valueChanged carries an int.
    QCOMPARE(actiontree::rowTexts(viewer->slotsView()->model()), QStringList({"onPing()", "setValue(int)", "setText(QString)"}));
    viewer->slotsView()->setCurrentIndex(rowOf(viewer->slotsView()->model(), "setValue(int)"));
    button(viewer, "Ok")->click();
    QCOMPARE(site.p1->actionCount(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(actiontree::rowTexts(actions, rowOf(actions, "valueChanged(int)")), QStringList({"/../P3/setValue(int)"}));
    // The choice went into the action: a second Ok of nothing adds nothing.
    QVERIFY(viewer->slotSignature().isEmpty());

    // Row 0 under ping() is the action stored at the start. A signal row here would remove
    // nothing.
    inspector.actionsView()->setCurrentIndex(actions->index(0, 0, rowOf(actions, "ping()")));
    button(&inspector, "-")->click();
    QCOMPARE(site.p1->actionCount(), 1);
    // The action that is left is the one added through the viewer, which proves that the chosen
    // row went and not the last one.
    QCOMPARE(site.p1->action(0)->slot(), QStringLiteral("setValue(int)"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(actions->rowCount(rowOf(actions, "ping()")), 0);
}

void TstWemObjectInspector::actionsPageRefusesMisplacedButtons()
{
    Site site;
    WemObjectInspector &inspector = site.inspector;
    QVERIFY(ActionTree::store(site.p1, "ping()", site.p2, "onPing()"));
    site.select({site.p1});
    // Watches the three refused attempts together; the count is checked once after the last of
    // them and must still be 0.
    QSignalSpy changed(&inspector, &WemObjectInspector::dataCahnged);
    QAbstractItemModel *actions = inspector.actionsView()->model();

    // "-" on a signal row removes nothing.
    inspector.actionsView()->setCurrentIndex(rowOf(actions, "ping()"));
    button(&inspector, "-")->click();
    QCOMPARE(site.p1->actionCount(), 1);

    // "+" on an action row: the viewer opens, its Ok adds nothing.
    inspector.actionsView()->setCurrentIndex(actions->index(0, 0, rowOf(actions, "ping()")));
    button(&inspector, "+")->click();
    WemSlotsViewer *viewer = inspector.slotsViewer();
    QVERIFY(viewer->isVisible());
    viewer->receiverTree()->setCurrentIndex(componentIndex(&site.model, site.p3));
    viewer->slotsView()->setCurrentIndex(rowOf(viewer->slotsView()->model(), "onPing()"));
    button(viewer, "Ok")->click();
    QCOMPARE(site.p1->actionCount(), 1);

    // A duplicate of the stored action is refused by the component.
    inspector.actionsView()->setCurrentIndex(rowOf(actions, "ping()"));
    button(&inspector, "+")->click();
    // P2 and onPing() are exactly what was stored for ping() at the start, so this choice repeats
    // an existing action.
    viewer->receiverTree()->setCurrentIndex(componentIndex(&site.model, site.p2));
    viewer->slotsView()->setCurrentIndex(rowOf(viewer->slotsView()->model(), "onPing()"));
    button(viewer, "Ok")->click();
    QCOMPARE(site.p1->actionCount(), 1);
    QCOMPARE(changed.count(), 0);

    // clearSlots forgets the choice.
    viewer->show();
    button(viewer, "Ok")->click();
    // The receiver is still chosen after Ok, so clearSlots has something to forget.
    QCOMPARE(viewer->receiver(), site.p2);
    inspector.clearSlots();
    QVERIFY(!viewer->receiver());
}

void TstWemObjectInspector::plusAfterTheProjectChangedShowsItAsItIs_data()
{
    QTest::addColumn<bool>("deleteReceiver"); // else a component is added
    QTest::newRow("receiver deleted") << true;
    QTest::newRow("component added") << false;
}

// An action added through "+", the project changed, "+" again: the slots viewer shows the
// project's components as they are now, not rows of a deleted one.
void TstWemObjectInspector::plusAfterTheProjectChangedShowsItAsItIs()
{
    // One row takes a component out of the tree and the other puts one in; both make a list built
    // at the first "+" out of date.
    QFETCH(bool, deleteReceiver);
    Site site;
    WemObjectInspector &inspector = site.inspector;
    site.select({site.p1});
    QAbstractItemModel *actions = inspector.actionsView()->model();
    inspector.actionsView()->setCurrentIndex(rowOf(actions, "ping()"));
    button(&inspector, "+")->click();
    WemSlotsViewer *viewer = inspector.slotsViewer();
    QTreeView *receivers = viewer->receiverTree();
    QVERIFY(viewer->isVisible());
    // The index is taken from the receiver tree's own model, so the test does not depend on which
    // model the viewer shows.
    receivers->setCurrentIndex(componentIndex(receivers->model(), site.p2));
    viewer->slotsView()->setCurrentIndex(rowOf(viewer->slotsView()->model(), "onPing()"));
    button(viewer, "Ok")->click();
    QCOMPARE(site.p1->actionCount(), 1);

    // What is left once P2 is gone, in tree order; the other row replaces this list.
    QStringList shown{"Root", "P1", "P3", "T"};
    if (deleteReceiver) {
        // P1 keeps the action that points at P2, so the viewer opens next with its last receiver
        // deleted.
        QVERIFY(site.model.removeComponent(site.p2));
    } else {
        auto *added = new TestComponent;
        added->setObjectName(QStringLiteral("P4"));
        QVERIFY(site.model.addComponent(added, &site.root));
        // A component added to the root comes after its present children, so P4 stands last.
        shown = QStringList{"Root", "P1", "P2", "P3", "T", "P4"};
    }
    button(&inspector, "+")->click();
    QVERIFY(viewer->isVisible());
    QStringList laidOut;
    // Walks the rows as the view lays them out, not as the model stores them. A collapsed branch
    // or a stale row therefore shows up as a difference in the list.
    for (QModelIndex row = receivers->model()->index(0, 0); row.isValid(); row = receivers->indexBelow(row))
        laidOut << row.data().toString();
    QCOMPARE(laidOut, shown);
    // Grabbing the viewer paints it, so the rows are really drawn after the change.
    QVERIFY(!viewer->grab().isNull());
    // The row chosen is one of the project's, or none.
    Component *current = CompTreeModel::componentOf(receivers->currentIndex());
    if (current)
        QVERIFY(componentIndex(&site.model, current).isValid());
    // When P2 still exists, the earlier choice of receiver has to survive the reopening.
    if (!deleteReceiver)
        QCOMPARE(current, site.p2);
}

void TstWemObjectInspector::hintOfTheChosenPropertyAndRefresh()
{
    const QString folder = helpFolder("hints");
    writeHelp(folder, "testallproperties",
              {marker, anchor("number"), "<p>Число.</p>", anchor("size"), "<p>Размер.</p>"});
    writeHelp(folder, "testcomponent", {marker, anchor("objectName"), "<p>Имя.</p>"});
    // Set before the site is used, so that hints are looked up in the test's own folder.
    helpPath = folder;
    Site site;
    site.select({site.p1});
    site.click(site.cell("number", 0));
    QCOMPARE(site.inspector.helpLabel()->text(), QStringLiteral("<p>Число.</p>"));
    QCOMPARE(site.inspector.currentPropertyName(), QStringLiteral("number"));
    site.click(site.cell("title", 1));
    // The page has no anchor for title, and the label then says "none".
    QCOMPARE(site.inspector.helpLabel()->text(), QStringLiteral("none"));
    // A sub-row's hint is its property's.
    site.inspector.propertyView()->expandAll();
    site.click(site.cell("width", 1, site.cell("size", 0)));
    QCOMPARE(site.inspector.helpLabel()->text(), QStringLiteral("<p>Размер.</p>"));
    // The property's own name is reported, not the sub-row's: width gives size.
    QCOMPARE(site.inspector.currentPropertyName(), QStringLiteral("size"));

    // A changed page is read again after "Обновить" of the help label's menu.
    writeHelp(folder, "testallproperties", {marker, anchor("size"), "<p>Новый размер.</p>"});
    ModalScript modals;
    // The answer is prepared before the request because the menu opens and closes within the emit
    // below.
    modals.answerMenu(QStringLiteral("Обновить"));
    emit site.inspector.helpLabel()->customContextMenuRequested(QPoint(2, 2));
    QCOMPARE(modals.seenMenus().value(0), QStringList({"Обновить"}));
    QCOMPARE(site.inspector.helpLabel()->text(), QStringLiteral("<p>Новый размер.</p>"));
    // With no current row the label empties.
    site.inspector.propertyView()->setCurrentIndex(QModelIndex());
    // Must cope with a view that has no current row, which is what the line above leaves.
    site.inspector.refreshHelp();
    QVERIFY(site.inspector.helpLabel()->text().isEmpty());

    // Elsewhere the panel's menu is "find".
    QCOMPARE(site.inspector.contextMenuPolicy(), Qt::ActionsContextMenu);
    // With ActionsContextMenu Qt builds the menu from the widget's actions, so one action means a
    // menu of one item.
    QCOMPARE(site.inspector.actions().size(), 1);
    QCOMPARE(site.inspector.actions().first()->text(), QStringLiteral("find"));
}

void TstWemObjectInspector::f11ReturnsToThePropertyOfTheClass()
{
    Site site;
    // Nothing inspected: the view takes the focus, nothing fails.
    site.inspector.setFocusFromF11();
    // No class is known yet, so there is no row to return to.
    QVERIFY(!site.inspector.propertyView()->currentIndex().isValid());
    QVERIFY(site.inspector.currentPropertyName().isEmpty());

    site.select({site.p1});
    site.click(site.cell("number", 0));
    site.inspector.setFocusFromF11();
    // The first F11 on a class starts at its first row.
    QCOMPARE(site.currentRowName(), QStringLiteral("objectName"));
    site.click(site.cell("number", 0));
    site.select({site.p2});
    site.inspector.setFocusFromF11();
    // The row is remembered for the class and not for the object: it was chosen on P1 and is found
    // again on P2.
    QCOMPARE(site.currentRowName(), QStringLiteral("number"));
    // A sub-row is remembered as its property.
    site.inspector.propertyView()->expandAll();
    site.click(site.cell("width", 1, site.cell("size", 0)));
    site.select({site.p3});
    site.inspector.setFocusFromF11();
    // The click was on width under P2; on P3 the return goes to the parent row.
    QCOMPARE(site.currentRowName(), QStringLiteral("size"));
    QCOMPARE(site.inspector.currentPropertyName(), QStringLiteral("size"));

    site.select({site.t});
    site.inspector.setFocusFromF11();
    // T is of another class, so the size remembered for TestAllProperties does not apply and the
    // first row is taken.
    QCOMPARE(site.currentRowName(), QStringLiteral("objectName"));
}

void TstWemObjectInspector::nameRowTakesAKeyOnlyForOneComponent_data()
{
    QTest::addColumn<int>("selected");
    QTest::newRow("one component") << 1;
    QTest::newRow("two components") << 2;
    QTest::newRow("three components") << 3;
}

// F11 lands on the name row; the engineer steps to its value and types: the key opens the
// row's editor, and leaving the editor writes it.
void TstWemObjectInspector::nameRowTakesAKeyOnlyForOneComponent()
{
    QFETCH(int, selected);
    Site site;
    // mid(0, n) takes the first n, so P1 is the current component in each data row.
    site.select(QList<Component *>{site.p1, site.p2, site.p3}.mid(0, selected));
    site.inspector.setFocusFromF11();
    QCOMPARE(site.currentRowName(), QStringLiteral("objectName"));
    QTreeView *view = site.inspector.propertyView();
    // F11 chose the row; the value to type into is in column 1 of it.
    const QModelIndex value = site.cell("objectName");
    view->setCurrentIndex(value);
    QSignalSpy changed(&site.inspector, &WemObjectInspector::dataCahnged);
    // The key goes to the view and not to an editor, so an editor exists afterwards just when the
    // view agreed to open one.
    QTest::keyClick(view, Qt::Key_X);
    QWidget *editor = view->indexWidget(value);
    // One name written into several siblings would make them share it, so with two or three
    // selected no editor may open.
    QCOMPARE(editor != nullptr, selected == 1);
    if (editor) {
        // These are the signals a delegate sends when its editor is left. The commit comes first,
        // because closing gives up the editor that holds the text.
        emit view->itemDelegate()->commitData(editor);
        emit view->itemDelegate()->closeEditor(editor);
    }
    QStringList names;
    for (Component *c : {site.p1, site.p2, site.p3})
        names << c->objectName();
    if (selected == 1) {
        // The check is that the name has changed, not what it has become.
        QVERIFY(names.first() != QStringLiteral("P1"));
        QCOMPARE(changed.size(), 1);
    } else {
        QCOMPARE(names, (QStringList{"P1", "P2", "P3"}));
        QCOMPARE(changed.size(), 0);
    }
    // Whatever was written, no two siblings share a name.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 3);
}

void TstWemObjectInspector::findSelectsTheLinksLiveTarget_data()
{
    QTest::addColumn<QString>("row");
    // True where the selection has to move to T, false where it has to stay on P1.
    QTest::addColumn<bool>("moves");
    QTest::newRow("live link") << "link" << true;
    QTest::newRow("name cell of the link") << "link name" << true;
    QTest::newRow("dead link") << "dead" << false;
    QTest::newRow("plain value") << "number" << false;
    QTest::newRow("no current row") << "" << false;
}

void TstWemObjectInspector::findSelectsTheLinksLiveTarget()
{
    QFETCH(QString, row);
    QFETCH(bool, moves);
    Site site;
    WemPropertyEditor editor(nullptr, nullptr);
    editor.setSelectionModel(&site.selection);
    auto *gone = new TestComponent;
    // The link is set while its target is alive. In the "dead" row the target is then deleted
    // under it; in the others the link goes to T and the deletion has no bearing on it.
    site.p1->setLink(WemLink(row == QLatin1String("dead") ? gone : site.t));
    delete gone;
    for (int host = 0; host < 2; ++host) {
        // Selected anew for each window, because a successful find in the first one has already
        // moved the shared selection to T.
        site.select({site.p1});
        QTreeView *view = host == 0 ? site.inspector.propertyView() : editor.propertyView();
        // "number" is its own row, while the live and dead cases both use the value cell of link
        // and "link name" uses column 0. An empty string chooses no cell.
        if (!row.isEmpty())
            view->setCurrentIndex(site.cell(row == QLatin1String("number") ? "number" : "link",
                                            row == QLatin1String("link name") ? 0 : 1));
        if (host == 0)
            site.inspector.findLinkedComponent();
        else
            editor.findLinkedComponent();
        QCOMPARE(site.selection.currentComponent(), moves ? site.t : site.p1);
        // The target replaces P1 in the selection and is not added to it.
        QCOMPARE(site.selection.selectedComponents(), QList<Component *>{moves ? site.t : site.p1});
    }
}

void TstWemObjectInspector::deletedComponentsAreForgotten()
{
    Site site;
    QVERIFY(ActionTree::store(site.p1, "ping()", site.p2, "onPing()"));
    site.select({site.p1});
    // A receiver deleted: the action reads "/slot".
    site.model.removeComponent(site.p2);
    QAbstractItemModel *actions = site.inspector.actionsView()->model();
    QCOMPARE(actiontree::rowTexts(actions, rowOf(actions, "ping()")), QStringList({"/onPing()"}));

    // The inspected component deleted while the tree says nothing.
    {
        // With the selection model's signals blocked, the inspector gets no word of a new
        // selection and has to notice the deletion by other means.
        QSignalBlocker quiet(&site.selection);
        site.model.removeComponent(site.p1);
    }
    QVERIFY(!site.inspector.inspectedComponent());
    QVERIFY(site.inspector.objectLabel()->text().isEmpty());
    // The same model object, fetched while P1 was still there, has to be empty now.
    QCOMPARE(actions->rowCount(), 0);
    QCOMPARE(site.inspector.propertyModel()->rowCount(), 0);
    // Nothing is inspected any more; these three calls have to return without touching the deleted
    // component.
    site.inspector.setFocusFromF11();
    site.inspector.refreshHelp();
    site.inspector.findLinkedComponent();
}

void TstWemObjectInspector::defaultSizeFontsAndGeometry()
{
    // Without settings: the size the captions need and the starting fonts.
    {
        // The scope ends this site and its inspector before others are built with settings.
        Site site;
        site.select({site.p1});
        QVERIFY(site.inspector.width() > 50 && site.inspector.height() > 100);
        QVERIFY(screenfit::fits(&site.inspector));
        const QStringList cut = screenfit::cutCaptions(&site.inspector);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        QCOMPARE(site.inspector.propertyView()->font().family(), QStringLiteral("Sans Serif"));
        QCOMPARE(site.inspector.propertyView()->font().pointSize(), 10);
        QCOMPARE(textEditorFont().family(), QStringLiteral("Courier"));
    }

    const QString path = QDir(wemtest::workDir()).filePath("inspector.ini");
    // A file left by an earlier run would bring a saved geometry and spoil the check of the
    // default position.
    QFile::remove(path);
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue("ObjectInspector/TreeFontName", "DejaVu Serif");
    settings.setValue("ObjectInspector/TreeFontSize", 13);
    settings.setValue("ObjectInspector/TextEditorFontName", "DejaVu Sans Mono");
    settings.setValue("ObjectInspector/TextEditorFontSize", 11);
    {
        WemObjectInspector inspector(nullptr, &settings);
        // The slots viewer takes the tree font as well, not just the two pages.
        for (QWidget *w : QList<QWidget *>{inspector.propertyView(), inspector.actionsView(), inspector.slotsViewer()}) {
            QCOMPARE(w->font().family(), QStringLiteral("DejaVu Serif"));
            QCOMPARE(w->font().pointSize(), 13);
        }
        // These fonts are read through free functions and not from the inspector: building it with
        // settings has changed them for the whole process.
        QCOMPARE(propertyTreeFont().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(textEditorFont().family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(textEditorFont().pointSize(), 11);
        // A later change of the options is read again.
        settings.setValue("ObjectInspector/TreeFontSize", 9);
        inspector.applyFontSettings(&settings);
        QCOMPARE(inspector.propertyView()->font().pointSize(), 9);
        // Null settings leave the fonts as they are and do not go back to the starting ones, so
        // the size stays 9.
        inspector.applyFontSettings(nullptr);
        QCOMPARE(inspector.propertyView()->font().pointSize(), 9);

        // Where the window opens when the settings hold no position.
        QCOMPARE(inspector.pos(), QPoint(50, 100));
        inspector.show();
        inspector.setGeometry(QRect(30, 40, 400, 500));
        inspector.close();
    }
    // Read after the inspector has been closed and destroyed, so whatever it saves on the way out
    // is already in the settings.
    QCOMPARE(settings.value("ObjectInspector/Geometry").toRect(), QRect(30, 40, 400, 500));
    WemObjectInspector again(nullptr, &settings);
    QCOMPARE(again.size(), QSize(400, 500));
    // Compared with the stored position and not with 30, 40: setGeometry places the area inside
    // the frame, while pos() counts from the frame's corner.
    QCOMPARE(again.pos(), settings.value("ObjectInspector/Position").toPoint());
    // Puts the starting fonts back, since the settings above changed them for the tests that
    // follow.
    setPropertyTreeFont(QFont(QStringLiteral("Sans Serif"), 10));
    setTextEditorFont(QFont(QStringLiteral("Courier"), 10));
}

void TstWemObjectInspector::propertyEditorDialog()
{
    Site site;
    // Selected before the dialog exists, so binding the selection model has to show what is
    // already chosen and not wait for the next change.
    site.select({site.p1});
    {
        WemPropertyEditor editor(nullptr, nullptr);
        QCOMPARE(editor.windowTitle(), QStringLiteral("Редактор свойств"));
        editor.setSelectionModel(&site.selection);
        QCOMPARE(editor.propertyModel()->currentObject(), site.p1);
        // The dialog also follows a selection made after it was bound.
        site.select({site.p2, site.p3});
        QCOMPARE(editor.propertyModel()->objects().size(), 2);
        QVERIFY(screenfit::fits(&editor));
        const QStringList cut = screenfit::cutCaptions(&editor);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        QCOMPARE(editor.actions().value(0)->text(), QStringLiteral("find"));
        ModalScript modals;
        // The answer is set first, because the menu is opened and finished inside showContextMenu.
        modals.answerMenu(QStringLiteral("123"));
        editor.showContextMenu(QPoint(1, 1));
        QCOMPARE(modals.seenMenus().value(0), QStringList({"123", "-"}));
    }

    const QString path = QDir(wemtest::workDir()).filePath("editor.ini");
    QFile::remove(path);
    // Starts from an empty file, so what the second dialog restores can come just from the first.
    QSettings settings(path, QSettings::IniFormat);
    {
        WemPropertyEditor editor(nullptr, &settings);
        editor.show();
        editor.setGeometry(QRect(20, 30, 300, 500));
        editor.close();
    }
    QCOMPARE(settings.value("PropertyEditor/Geometry").toRect(), QRect(20, 30, 300, 500));
    WemPropertyEditor again(nullptr, &settings);
    // The whole rectangle comes back here, position included, unlike the inspector, which is
    // checked by size and by a position of its own.
    QCOMPARE(again.geometry(), QRect(20, 30, 300, 500));
}

WEM_TEST_MAIN(TstWemObjectInspector)
#include "tst_wemobjectinspector.moc"
