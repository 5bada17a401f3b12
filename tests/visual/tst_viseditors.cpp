/*
 * Checks how an editors group hands the components of a visual project to its panels, how a click
 * on a visual reaches those panels, and how a sub-panel records a user action. EditorsScreen
 * builds the tree, group->start() walks it, and RecordingEditor logs what it was offered, what it
 * took and how often it was closed. What a panel wants has to be set before start(), because the
 * offers are made during that call. The later tests use a ProcessController with FakeMessageStore
 * as its journal, and there the panel needs init() with a controller before writeUserAction()
 * leaves a record.
 */
#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/testvisuals.h"
#include "visual/visbaseeditor.h"
#include "visual/viseditorsgroup.h"
#include "visual/vissubuniteditor.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

#include <QDir>
#include <QPointer>
#include <memory>

namespace {

// A panel that records what the group offers it and takes the components named in
// `wanted`; it counts how often it is closed.
class RecordingEditor : public VisBaseEditor
{
    Q_OBJECT
public:
    explicit RecordingEditor(QObject *parent = nullptr)
        : VisBaseEditor(parent)
    {
    }

    // Compared by object name. Left empty, the panel refuses whatever it is offered, so the walk
    // goes on to the next panel and `offered` shows the whole order.
    QStringList wanted;
    // Filled in the order of the calls, refused components included, so a test can check the walk
    // itself and not just its outcome.
    QStringList offered;
    QStringList taken;
    int closed = 0;

    // Returning true claims the component: the group then does not offer it to the panels after
    // this one, which onlyTheFirstEditorGetsAComponentBothWant relies on.
    bool bindVisual(QObject *component) override
    {
        offered << component->objectName();
        if (!wanted.contains(component->objectName()))
            return false;
        taken << component->objectName();
        return true;
    }
    void closeEditor() override { ++closed; }
};

// The smallest concrete sub-panel: it only counts its refreshes.
class ProbeSubPanel : public VisSubUnitEditor
{
    Q_OBJECT
public:
    using VisSubUnitEditor::VisSubUnitEditor;
    int refreshes = 0;
    void refreshState() override { ++refreshes; }
};

// A screen tree under a project root: a tab set with a free page that holds a unit
// with two device pictures, a plain element, and the editors group with two panels.
struct EditorsScreen
{
    // The project is the root and owns the rest once the constructor has joined the tree. The
    // other pointers are plain shortcuts into it and must not be deleted on their own or used
    // after the screen is gone.
    VisualProject *project = new VisualProject;
    VisTabs *tabs = new VisTabs;
    VisTabPage *page = new VisTabPage;
    WemUnit *unit = new WemUnit;
    TestSubUnit *first = new TestSubUnit;
    TestSubUnit *second = new TestSubUnit;
    TestPlainVisual *plain = new TestPlainVisual;
    VisEditorsGroup *group = new VisEditorsGroup;
    RecordingEditor *editorA = new RecordingEditor;
    RecordingEditor *editorB = new RecordingEditor;

    EditorsScreen()
    {
        project->setObjectName("Screens");
        tabs->setObjectName("Tabs");
        page->setObjectName("Page");
        unit->setObjectName("Unit");
        first->setObjectName("First");
        second->setObjectName("Second");
        plain->setObjectName("Plain");
        group->setObjectName("Editors");
        editorA->setObjectName("EditorA");
        editorB->setObjectName("EditorB");
        // Parents are joined before their children, and && stops at the first refusal. The order
        // of these calls is also the order of siblings in the walk, so changing it changes the
        // list expected in childrenAreOfferedBeforeTheirParentAndTheProjectLast.
        const bool placed = project->addChild(tabs) && tabs->addChild(page) && page->addChild(unit)
            && unit->addChild(first) && unit->addChild(second) && page->addChild(plain) && project->addChild(group)
            && group->addChild(editorA) && group->addChild(editorB);
        // Ends the whole run, since a test on a half-joined tree would fail for reasons that have
        // nothing to do with what it checks.
        if (!placed)
            qFatal("EditorsScreen: the tree does not fit together");
    }
    ~EditorsScreen()
    {
        delete project;
        // Objects released with deleteLater() would otherwise wait for an event loop and could
        // outlive this test. A null receiver means that such pending deletions are carried out for
        // whatever object they belong to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

class TestVisEditors : public QObject
{
    Q_OBJECT

private slots:
    void placementOfGroupAndPanels()
    {
        VisualProject project;
        VisTabPage page;
        VisEditorsGroup group;
        RecordingEditor editor;
        // The group fits directly under a project and nowhere else tried here: neither a page nor
        // a missing parent will do. A panel in turn accepts the group but not the project.
        QVERIFY(group.canBeChildOf(&project, 0));
        QVERIFY(!group.canBeChildOf(&page, 0));
        QVERIFY(!group.canBeChildOf(nullptr, 1));
        QVERIFY(editor.canBeChildOf(&group, 0));
        QVERIFY(!editor.canBeChildOf(&project, 0));
        // The group takes anything; the child decides whether it stays.
        QVERIFY(group.canAddChild(&page));
        QVERIFY(group.widget() == nullptr);
    }

    void childrenAreOfferedBeforeTheirParentAndTheProjectLast()
    {
        EditorsScreen screen;
        screen.group->start(nullptr);
        // A depth-first walk that names a component after its children: First and Second come
        // before Unit, Unit and Plain before Page, Page before Tabs. The panels and the group
        // itself are offered too, and the root closes the list. Neither panel wants anything here,
        // so both see the same ten names.
        const QStringList expected{"First", "Second", "Unit", "Plain", "Page", "Tabs",
                                   "EditorA", "EditorB", "Editors", "Screens"};
        QCOMPARE(screen.editorA->offered, expected);
        QCOMPARE(screen.editorB->offered, expected);
    }

    void onlyTheFirstEditorGetsAComponentBothWant()
    {
        EditorsScreen screen;
        // Both panels want First, but editorA was added to the group earlier and is asked first.
        // Its claim ends the offer, so First does not even appear in what editorB was offered,
        // while Second, refused by editorA, goes on to editorB.
        screen.editorA->wanted = QStringList{"First"};
        screen.editorB->wanted = QStringList{"First", "Second"};
        screen.group->start(nullptr);
        QCOMPARE(screen.editorA->taken, QStringList{"First"});
        QCOMPARE(screen.editorB->taken, QStringList{"Second"});
        QVERIFY(!screen.editorB->offered.contains("First"));
    }

    void clicks_data()
    {
        QTest::addColumn<QString>("clicked");
        // The count holds for both panels alike: a click on an untaken visual closes the panel
        // that took other components as well as the one that took none.
        QTest::addColumn<int>("closesExpected");
        // A visual nobody took closes every panel; a taken one closes none.
        QTest::newRow("plain element") << "Plain" << 1;
        QTest::newRow("unit visual no editor takes") << "Unit" << 1;
        QTest::newRow("page") << "Page" << 1;
        QTest::newRow("taken device picture") << "First" << 0;
    }

    void clicks()
    {
        QFETCH(QString, clicked);
        QFETCH(int, closesExpected);
        EditorsScreen screen;
        // Has to precede start(). With First and Second claimed by editorA, the visuals Unit, Page
        // and Plain remain untaken, which is what the rows of clicks_data count on.
        screen.editorA->wanted = QStringList{"First", "Second"};
        screen.group->start(nullptr);
        // Searches the whole tree below the project by object name, so the names given in
        // EditorsScreen must stay unique and equal to those in the rows.
        auto *visual = screen.project->findChild<VisBase *>(clicked);
        QVERIFY(visual);
        // Raises the signal of a click directly, so no window has to be shown and no mouse event
        // sent.
        emit visual->activated();
        QCOMPARE(screen.editorA->closed, closesExpected);
        QCOMPARE(screen.editorB->closed, closesExpected);
    }

    void groupOutsideAProjectBindsNothing()
    {
        VisTabPage page;
        TestPlainVisual *plain = new TestPlainVisual;
        QVERIFY(page.addChild(plain));
        // Placed by hand where the editor would not let it go.
        auto *group = new VisEditorsGroup(&page);
        auto *editor = new RecordingEditor;
        QVERIFY(group->addChild(editor));
        // With no project among its ancestors the group has no tree to walk: nothing is offered,
        // and the visuals are not connected, so the click below closes nothing.
        group->start(nullptr);
        QVERIFY(editor->offered.isEmpty());
        emit plain->activated();
        QCOMPARE(editor->closed, 0);
        // Goes before the page leaves scope. A deleted QObject removes itself from its parent, so
        // the page does not delete it a second time.
        delete group;
    }

    void stopClosesEveryPanelAndCutsTheClicks()
    {
        EditorsScreen screen;
        screen.group->start(nullptr);
        // Stopping the group closes both panels once, whatever they hold. The count of 1 is then
        // the base line: a click that still got through would raise it to 2.
        screen.group->workStop();
        QCOMPARE(screen.editorA->closed, 1);
        QCOMPARE(screen.editorB->closed, 1);
        // The visuals' own stop cuts the connections.
        screen.plain->workStop();
        emit screen.plain->activated();
        QCOMPARE(screen.editorA->closed, 1);
    }

    void groupDeletesItsPanels()
    {
        auto *group = new VisEditorsGroup;
        // QPointer turns null when its object is destroyed, so it can be asked after the delete
        // without touching freed memory.
        QPointer<RecordingEditor> editor = new RecordingEditor;
        QVERIFY(group->addChild(editor));
        delete group;
        QVERIFY(editor.isNull());
    }

    void visualProjectClimb()
    {
        EditorsScreen screen;
        // The panel finds its project by climbing from parent to parent, here through the group,
        // and takes the current user from the project it finds. Without a project both answers are
        // null.
        QCOMPARE(screen.editorA->visualProject(), screen.project);
        QCOMPARE(screen.editorA->currentUser(), screen.project->user());

        // No project above.
        VisEditorsGroup lonely;
        auto *orphan = new RecordingEditor;
        QVERIFY(lonely.addChild(orphan));
        QVERIFY(orphan->visualProject() == nullptr);
        QVERIFY(orphan->currentUser() == nullptr);

        // A plain object in the chain ends the climb.
        VisualProject project;
        QObject *between = new QObject(&project);
        // The chain is cut, between, project. The climb stops at the plain QObject although a
        // project stands right above it. The panel is declared last and so destroyed first, before
        // its parents.
        RecordingEditor cut(between);
        QVERIFY(cut.visualProject() == nullptr);
    }

    void writeUserActionRecord_data()
    {
        QTest::addColumn<bool>("withController");
        QTest::addColumn<bool>("withStore");
        QTest::addColumn<bool>("withProject");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("placeId");
        // With a controller and a store one record is written. The user id 7 and the place id 4
        // come from the project, so without a project the record is still written but carries -1
        // for both. In the rows with no record the ids are not compared.
        QTest::newRow("logged-in user at a work place") << true << true << true << 1 << 7 << 4;
        QTest::newRow("no visual project") << true << true << false << 1 << -1 << -1;
        QTest::newRow("no message store") << true << false << true << 0 << 0 << 0;
        QTest::newRow("never given a controller") << false << true << true << 0 << 0 << 0;
    }

    void writeUserActionRecord()
    {
        QFETCH(bool, withController);
        QFETCH(bool, withStore);
        QFETCH(bool, withProject);
        QFETCH(int, records);
        QFETCH(int, userId);
        QFETCH(int, placeId);

        FakeMessageStore store;
        // Gives the place name the id 4, which the project is expected to look up by that name
        // through the store linked as its user info provider.
        store.places.insert(QStringLiteral("Пульт 1"), 4);
        ProcessController controller;
        const QDir dir(wemtest::workDir());
        controller.setUp(dir.filePath("wua.project.ini"), dir.filePath("wua.admin.ini"), withStore ? &store : nullptr);

        VisualProject project;
        project.setUserInfoProvider(WemLink(&store));
        project.setPlace(QStringLiteral("Пульт 1"));
        // Starts at a value that differs from the expected 4, so the comparison shows that the
        // call by name really delivered a result.
        int looked = -1;
        QVERIFY(QMetaObject::invokeMethod(&project, "getPlaceId", Q_RETURN_ARG(int, looked)));
        QCOMPARE(looked, 4);
        project.user()->setClassic(QStringLiteral("Иванов"), 7, {});
        // Drops whatever the set-up and the login may have saved, so that the count below covers
        // writeUserAction alone.
        store.savedTexts.clear();

        ProbeSubPanel panel;
        if (withController || withProject)
            panel.init(withController ? &controller : nullptr, withProject ? &project : nullptr);
        panel.writeUserAction(ModeChangeAction, QStringLiteral("Нория 1 Н-1"), QStringLiteral("Автомат"));

        QCOMPARE(store.savedTexts.size(), records);
        // The list is empty in these rows, and first() on an empty list is not allowed.
        if (!records)
            return;
        const FakeMessageStore::SavedText &saved = store.savedTexts.first();
        // The text and the colours follow from ModeChangeAction, whereas the object name and the
        // data are the two strings passed to writeUserAction.
        QCOMPARE(saved.messageText, QStringLiteral("Изменение режима работы"));
        QCOMPARE(saved.textColor, 8454016);
        QCOMPARE(saved.backColor, 0);
        QCOMPARE(saved.objectName, QStringLiteral("Нория 1 Н-1"));
        QCOMPARE(saved.data, QStringLiteral("Автомат"));
        QCOMPARE(saved.userId, userId);
        QCOMPARE(saved.placeId, placeId);
    }

    void subPanelForgetsAControllerThatIsGone()
    {
        FakeMessageStore store;
        auto *controller = new ProcessController;
        const QDir dir(wemtest::workDir());
        controller->setUp(dir.filePath("gone.project.ini"), dir.filePath("gone.admin.ini"), &store);
        ProbeSubPanel panel;
        panel.init(controller, nullptr);
        // The panel outlives its controller here. It must notice the deletion and answer null from
        // processController(), because a plain kept pointer would dangle and the next
        // writeUserAction would use freed memory.
        delete controller;
        panel.writeUserAction(ModeChangeAction, QStringLiteral("M"), QStringLiteral("Автомат"));
        QVERIFY(store.savedTexts.isEmpty());
        QVERIFY(panel.processController() == nullptr);
    }
};

WEM_TEST_MAIN(TestVisEditors)
#include "tst_viseditors.moc"
