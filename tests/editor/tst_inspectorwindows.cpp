/*
 * Drives a ProjectInspector through its menu actions and checks the windows it opens: the visual
 * editor, object inspector, project check, report designer and template dialog. The cases look at
 * when such a window is made, reused, hidden or deleted, and at whose child it is meanwhile. A
 * typical case loads plant.vpr, finds a component by its path with unitplant::at() and opens the
 * visual editor through show(). Cases that save the project or write beside it work on a copy in
 * the work folder, so the source project stays as it is. Settings, where used, are declared before
 * the inspector and so outlive it.
 */
#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "app/wemproject.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projectcheck.h"
#include "editor/projecteditor.h"
#include "editor/projectinspector.h"
#include "editor/templates/templatedialog.h"
#include "editor/visedtsizecontrol.h"
#include "editor/visualeditor.h"
#include "editor/visualeditoroptionswdg.h"
#include "editor/wemtreeview.h"
#include "editor/actions/wemslotsviewer.h"
#include "propedit/wemobjectinspector.h"
#include "reports/designer/reporteditor.h"
#include "reports/designer/reportinspector.h"
#include "tests/editor/unitplant.h"
#include "tests/support/modalscript.h"
#include "tests/support/mousesteps.h"
#include "tests/support/wemtest.h"
#include "visual/vistabs.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The path of a component, not a caption. It starts at Screens, so in a project without screens
// the lookup finds nothing.
const QString label = QStringLiteral("Screens/Tabs/Page1/vu_M12_3/lbl_M12_3");

// The old file is removed first, so a case sees no keys but its own. The inspector gets the bare
// pointer and the caller keeps the ownership.
std::unique_ptr<QSettings> settingsFile(const QString &name)
{
    const QString path = QDir(wemtest::workDir()).filePath(name);
    QFile::remove(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

using mousesteps::drag;

// Shows the component in the visual editor as "Отобразить" in the tree's menu does.
VisualEditor *show(ProjectInspector &inspector, Component *component)
{
    // The action works on the current component, so the selection comes first. What is returned is
    // whatever editor the inspector has: null if none was made, but also an editor from an earlier
    // call, so a non-null result alone does not prove that this component was shown.
    inspector.editor()->selectComponent(component);
    inspector.action(QStringLiteral("Отобразить"))->trigger();
    return inspector.visualEditor();
}

// Null for a component that is not a visual, and for a null component, since qobject_cast passes
// null through.
QWidget *widgetOf(Component *component)
{
    auto *visual = qobject_cast<VisBase *>(component);
    return visual ? visual->widget() : nullptr;
}

QStringList lines(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty list, while an empty file gives one empty string. A caller
    // can thus tell a missing file by isEmpty().
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots in the order declared here. Each case builds its own inspector on
// the stack, so the windows of one case are not handed on to the next.
class TstInspectorWindows : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots, so the component classes are registered
    // before a project is loaded.
    void initTestCase() { registerComponentClasses(); }
    void showOpensTheDemoScreensWithTheConveyorMarked();
    void doubleClickOnAVisualOpensTheInspectorAndTheScreens();
    void deletedScreensMakeWayForNewOnes();
    void showWantsAVisualOnTheScreens();
    void movesMarkTheProjectAndSaveOnlyTheGeometry();
    void appliedSettingsReachTheNextDrag();
    void windowsFloatAboveTheEditorAndAreReleased();
    void newAndLoadCloseTheEditor();
    void searchGoesToTheShownScreens();
    void checkFollowsTheProject();
    void reportDesignerIsOneAndOutlivesTheClose();
    void templateDialogFloatsAboveTheEditorAndGoesAtClose();
    void templateDialogMadeOverTheEditorFloatsAtOnce();
    void aboutBoxIsModalOverTheInspector();
    void loadsCloseTheInspectorAndTheEditor_data();
    void loadsCloseTheInspectorAndTheEditor();
};

void TstInspectorWindows::showOpensTheDemoScreensWithTheConveyorMarked()
{
    ProjectInspector inspector(nullptr, nullptr, QStringLiteral(WEM_DEMO_DIR) + QStringLiteral("/elevator.vpr"));
    QVERIFY(inspector.project());
    // Either of two conveyors will do; the second path is tried if the demo project lacks the
    // first.
    Component *conveyor = unitplant::at(inspector.project(), QStringLiteral("Screens/Tabs/Trans/UK2/K2"));
    if (!conveyor)
        conveyor = unitplant::at(inspector.project(), QStringLiteral("Screens/Tabs/Priem/UK1/K1"));
    QVERIFY(conveyor);
    auto *screens = qobject_cast<VisualProject *>(unitplant::at(inspector.project(), QStringLiteral("Screens")));
    auto *tabs = qobject_cast<VisTabs *>(unitplant::at(inspector.project(), QStringLiteral("Screens/Tabs")));
    VisualEditor *editor = show(inspector, conveyor);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    // The editor takes the whole screens component as its root, although the conveyor deep inside
    // it was selected. The conveyor itself is only marked, by the handle set.
    QCOMPARE(editor->root(), screens);
    QCOMPARE(editor->rootWidget(), static_cast<QWidget *>(screens->projectWidget()));
    // The count is checked before first() is called, which must not be used on an empty list.
    QCOMPARE(editor->handleSets().size(), 1);
    QCOMPARE(editor->handleSets().first()->target(), widgetOf(conveyor));
    // The page that holds the conveyor is brought to the front.
    QVERIFY(tabs->tabWidget()->currentWidget()->isAncestorOf(widgetOf(conveyor)));
    // A picture is written only when the variable names a folder; otherwise this step is skipped
    // and the result of the case is the same.
    if (!qEnvironmentVariableIsEmpty("WEM_SCREENSHOT_DIR"))
        editor->grab().save(QDir(qEnvironmentVariable("WEM_SCREENSHOT_DIR")).filePath("visualeditor.png"));
    // Shown again, the editor keeps its root and marks the new current visual.
    Component *other = unitplant::at(inspector.project(), QStringLiteral("Screens/Tabs/Priem/UK1"));
    QCOMPARE(show(inspector, other), editor);
    QCOMPARE(editor->root(), screens);
    QCOMPARE(editor->handleSets().first()->target(), widgetOf(other));
}

void TstInspectorWindows::doubleClickOnAVisualOpensTheInspectorAndTheScreens()
{
    ProjectInspector inspector(nullptr, nullptr, unitplant::sourceFolder() + QStringLiteral("/plant.vpr"));
    inspector.show();
    // Emits the view's signal instead of sending mouse events, so the row need not be expanded or
    // scrolled into view. The index is made current first, as a real double click would do, and
    // the result tells whether the model knows the component at all.
    auto doubleClick = [&inspector](Component *component) {
        const QModelIndex index = componentIndex(inspector.treeView()->model(), component);
        inspector.treeView()->setCurrentIndex(index);
        emit inspector.treeView()->doubleClicked(index);
        return index.isValid();
    };
    // Equipment: the object inspector only.
    Component *equipment = unitplant::at(inspector.project(), QStringLiteral("Equipment/Line1/eq_M12_3"));
    QVERIFY(doubleClick(equipment));
    QVERIFY(inspector.objectInspector());
    QCOMPARE(inspector.objectInspector()->inspectedComponent(), equipment);
    // Checked before the visual is clicked, so the editor found later must come from that second
    // double click.
    QVERIFY(!inspector.visualEditor());

    // A visual: the inspector shows it, and the visual editor opens on its screens with it
    // marked.
    Component *visual = unitplant::at(inspector.project(), label);
    auto *screens = qobject_cast<VisualProject *>(unitplant::at(inspector.project(), QStringLiteral("Screens")));
    QVERIFY(visual && screens);
    QVERIFY(doubleClick(visual));
    QCOMPARE(inspector.objectInspector()->inspectedComponent(), visual);
    VisualEditor *editor = inspector.visualEditor();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->root(), screens);
    QCOMPARE(editor->handleSets().size(), 1);
    QCOMPARE(editor->handleSets().first()->target(), widgetOf(visual));
    // The window of the label's widget is the editor, so the editor shows the project's real
    // widgets and not a copy of them.
    QCOMPARE(widgetOf(visual)->window(), static_cast<QWidget *>(editor));
}

void TstInspectorWindows::deletedScreensMakeWayForNewOnes()
{
    ProjectInspector inspector(nullptr, nullptr, unitplant::sourceFolder() + QStringLiteral("/plant.vpr"));
    VisualEditor *editor = show(inspector, unitplant::at(inspector.project(), label));
    QVERIFY(editor);
    // Removed through the model while the editor is showing it. The editor must drop its root at
    // once, or it would keep a pointer to a component that is gone.
    inspector.editor()->model()->removeComponent(unitplant::at(inspector.project(), QStringLiteral("Screens")));
    QVERIFY(!editor->root());
    auto *screens = new VisualProject;
    // A name other than the old one shows that the editor takes the new screens by what they are,
    // not by the name Screens.
    screens->setObjectName(QStringLiteral("Screens2"));
    QVERIFY(inspector.editor()->model()->addComponent(screens, inspector.project()));
    // The emptied editor is used again: the same object gets the new root.
    QCOMPARE(show(inspector, screens), editor);
    QCOMPARE(editor->root(), screens);
}

void TstInspectorWindows::showWantsAVisualOnTheScreens()
{
    ProjectInspector inspector(nullptr, nullptr, unitplant::sourceFolder() + QStringLiteral("/plant.vpr"));
    // Equipment, and the project root itself, show nothing.
    QVERIFY(!show(inspector, unitplant::at(inspector.project(), QStringLiteral("Equipment/Line1/eq_M12_3"))));
    QVERIFY(!show(inspector, inspector.project()));
    // Selecting components and asking to show them is no edit, so the project is still unchanged
    // before the resize below.
    QVERIFY(!inspector.isChanged());
    Component *shown = unitplant::at(inspector.project(), QStringLiteral("Screens/Tabs"));
    QVERIFY(show(inspector, shown));
    // A resize in the visual editor marks the project changed as a move does.
    const QSize before = widgetOf(shown)->size();
    QKeyEvent taller(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    // The key goes to the component's own widget, not to the editor window. Shift with Down makes
    // it one pixel taller and leaves the width, hence the added QSize(0, 1).
    QApplication::sendEvent(widgetOf(shown), &taller);
    QCOMPARE(widgetOf(shown)->size(), before + QSize(0, 1));
    QVERIFY(inspector.isChanged());
}

void TstInspectorWindows::movesMarkTheProjectAndSaveOnlyTheGeometry()
{
    // The case saves the project twice, so it needs a copy.
    const QString path = unitplant::copyTo(QDir(wemtest::workDir()).filePath(QStringLiteral("moved")));
    const QString screensFile = QFileInfo(path).dir().filePath(QStringLiteral("plant.Screens.vpg"));
    const QString equipmentFile = QFileInfo(path).dir().filePath(QStringLiteral("plant.Equipment.vpg"));
    ProjectInspector inspector(nullptr, nullptr, path);
    // The files as this build writes them, before anything moved.
    inspector.action(QStringLiteral("Сохранить"))->trigger();
    const QStringList screensBefore = lines(screensFile);
    const QStringList equipmentBefore = lines(equipmentFile);
    // Guards the comparison below: two unreadable files would both give empty lists and compare as
    // equal.
    QVERIFY(!screensBefore.isEmpty());
    QVERIFY(!inspector.isChanged());

    Component *moved = unitplant::at(inspector.project(), label);
    QVERIFY(show(inspector, moved));
    const QPoint before = widgetOf(moved)->pos();
    drag(widgetOf(moved), QPoint(9, 5));
    // With no settings the grid step is 4, so the drag by (9, 5) is cut to whole steps: 9 gives 8
    // and 5 gives 4.
    QCOMPARE(widgetOf(moved)->pos(), before + QPoint(8, 4));
    QVERIFY(inspector.isChanged());
    inspector.action(QStringLiteral("Сохранить"))->trigger();
    QVERIFY(!inspector.isChanged());

    const QStringList screensAfter = lines(screensFile);
    // Equal length is required first. It keeps at(i) within both lists in the loop below and means
    // that no line was added or dropped.
    QCOMPARE(screensAfter.size(), screensBefore.size());
    QStringList changed;
    for (int i = 0; i < screensAfter.size(); ++i)
        if (screensAfter.at(i) != screensBefore.at(i))
            changed << screensAfter.at(i).trimmed();
    // Only the label's position, its x and y lines.
    QCOMPARE(changed, (QStringList{QStringLiteral("<x>%1</x>").arg(before.x() + 8),
                                   QStringLiteral("<y>%1</y>").arg(before.y() + 4)}));
    // The equipment lies in a file of its own, and moving a visual must leave it the same line for
    // line.
    QCOMPARE(lines(equipmentFile), equipmentBefore);
}

void TstInspectorWindows::appliedSettingsReachTheNextDrag()
{
    auto settings = settingsFile(QStringLiteral("applied.ini"));
    ProjectInspector inspector(nullptr, settings.get(), unitplant::sourceFolder() + QStringLiteral("/plant.vpr"));
    Component *moved = unitplant::at(inspector.project(), label);
    VisualEditor *editor = show(inspector, moved);
    QVERIFY(editor);
    // The new settings file holds no step, so the editor starts with 4.
    QCOMPARE(editor->gridStepX(), 4);

    VisualEditorOptionsWdg page;
    // The page and the inspector share one QSettings object, so the saved step is there for
    // applySettings() to read without a sync().
    page.setSettings(settings.get());
    page.stepX()->setValue(8);
    page.save();
    // Saved but not applied yet: the drag still snaps to 4.
    const QPoint start = widgetOf(moved)->pos();
    drag(widgetOf(moved), QPoint(13, 0));
    // 13 holds three whole steps of 4, which makes 12.
    QCOMPARE(widgetOf(moved)->pos(), start + QPoint(12, 0));
    inspector.applySettings();
    QCOMPARE(editor->gridStepX(), 8);
    drag(widgetOf(moved), QPoint(13, 0));
    // Now 13 holds one whole step of 8. Added to the 12 from the first drag this gives 20 from the
    // start.
    QCOMPARE(widgetOf(moved)->pos(), start + QPoint(20, 0));
}

void TstInspectorWindows::windowsFloatAboveTheEditorAndAreReleased()
{
    ProjectInspector inspector(nullptr, nullptr, unitplant::sourceFolder() + QStringLiteral("/plant.vpr"));
    inspector.show();
    VisualEditor *editor = show(inspector, unitplant::at(inspector.project(), label));
    QVERIFY(editor);
    // Sent by hand, so the case does not depend on the window system giving the editor the focus.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(editor, &activate);
    QCOMPARE(inspector.parentWidget(), editor);
    // A widget with a parent is normally drawn inside it. The inspector has to keep its window
    // flag when it becomes the editor's child.
    QVERIFY(inspector.isWindow());
    // QWidget::setParent() hides the widget, so the inspector must be shown again after the change
    // of parent.
    QVERIFY(inspector.isVisible());
    // A second activation, with the inspector already a child, must change nothing.
    QApplication::sendEvent(editor, &activate);
    QCOMPARE(inspector.parentWidget(), editor);
    // The user closes the editor: it only hides, and lets the inspector go.
    editor->close();
    QVERIFY(!inspector.parentWidget());
    QVERIFY(inspector.isVisible());
    // Hidden is not deleted: the inspector still holds the editor, which the next show() brings
    // back.
    QCOMPARE(inspector.visualEditor(), editor);
    // Shown again, it is the same editor.
    QCOMPARE(show(inspector, unitplant::at(inspector.project(), label)), editor);
    QVERIFY(editor->isVisible());
}

void TstInspectorWindows::newAndLoadCloseTheEditor()
{
    // The editor goes while the inspector floats above it as its child: the inspector
    // is let go first and lives on.
    ProjectInspector inspector(nullptr, nullptr, unitplant::sourceFolder() + QStringLiteral("/plant.vpr"));
    inspector.show();
    // QPointer turns null when its object is destroyed, so the checks below can tell a deleted
    // editor from a hidden one.
    QPointer<VisualEditor> editor = show(inspector, unitplant::at(inspector.project(), label));
    QPointer<QWidget> screens = widgetOf(unitplant::at(inspector.project(), QStringLiteral("Screens")));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(editor, &activate);
    QCOMPARE(inspector.parentWidget(), editor.data());
    ModalScript modals;
    inspector.action(QStringLiteral("&Новый"))->trigger();
    // Null as soon as the action returns, before any deferred deletion is handled. A Qt parent
    // deletes its children, so an inspector still attached here would have gone with the editor.
    QVERIFY(!editor);
    QVERIFY(!inspector.visualEditor());
    QVERIFY(!inspector.parentWidget());
    QVERIFY(inspector.isVisible());
    // The old screens' widget went with the old project.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!screens);

    editor = show(inspector, unitplant::at(inspector.project(), label));
    QVERIFY(!editor); // a new project has no screens
    inspector.openProject(unitplant::sourceFolder() + QStringLiteral("/plant.vpr"));
    editor = show(inspector, unitplant::at(inspector.project(), label));
    QVERIFY(editor);
    modals.answer(QMessageBox::No);
    inspector.projectCheck(); // none yet
    // Called by name through the meta-object. Both sides are in one thread, so the slot has
    // finished when the editor is checked.
    QMetaObject::invokeMethod(&inspector, "actNewProject");
    QVERIFY(!editor);
}

void TstInspectorWindows::searchGoesToTheShownScreens()
{
    ProjectInspector inspector(nullptr, nullptr, unitplant::sourceFolder() + QStringLiteral("/plant.vpr"));
    auto *screens = qobject_cast<VisualProject *>(unitplant::at(inspector.project(), QStringLiteral("Screens")));
    // The spies sit on the widget of the project's own screens. They count search requests that
    // arrive there, not what a search finds.
    QSignalSpy find(screens->projectWidget(), &VisualProjectWidget::findVisComp);
    QSignalSpy next(screens->projectWidget(), &VisualProjectWidget::findNextVisComp);
    // No visual editor: nothing to search in.
    inspector.action(QStringLiteral("Поиск"))->trigger();
    QCOMPARE(find.count(), 0);
    QVERIFY(show(inspector, unitplant::at(inspector.project(), label)));
    inspector.action(QStringLiteral("Поиск"))->trigger();
    inspector.action(QStringLiteral("Продолжить поиск"))->trigger();
    QCOMPARE(find.count(), 1);
    QCOMPARE(next.count(), 1);
    // The screens of a running project, when theirs is the active window, come first.
    VisualProjectWidget running;
    QSignalSpy runningFind(&running, &VisualProjectWidget::findVisComp);
    QSignalSpy runningNext(&running, &VisualProjectWidget::findNextVisComp);
    running.show();
    // Makes the window active for Qt right away, so the choice between the two screens does not
    // wait for the window system.
    QApplication::setActiveWindow(&running);
    QCOMPARE(QApplication::activeWindow(), &running);
    inspector.action(QStringLiteral("Поиск"))->trigger();
    inspector.action(QStringLiteral("Продолжить поиск"))->trigger();
    QCOMPARE(runningFind.count(), 1);
    QCOMPARE(runningNext.count(), 1);
    // Still 1, as before: the request went to the running screens instead of the edited ones, not
    // to both.
    QCOMPARE(find.count(), 1);
    QCOMPARE(next.count(), 1);
}

void TstInspectorWindows::checkFollowsTheProject()
{
    auto settings = settingsFile(QStringLiteral("check.ini"));
    ProjectInspector inspector(nullptr, settings.get(), unitplant::sourceFolder() + QStringLiteral("/plant.vpr"));
    QVERIFY(!inspector.projectCheck());
    inspector.action(QStringLiteral("Проверка проекта"))->trigger();
    QPointer<ProjectCheck> check = inspector.projectCheck();
    QVERIFY(check && check->isVisible());
    QVERIFY(check->equipmentTree()->topLevelItemCount() > 0);
    inspector.action(QStringLiteral("Проверка проекта"))->trigger();
    // The second use of the action finds the window made by the first and makes no other.
    QCOMPARE(inspector.projectCheck(), check.data());
    // A new project: the check shows its (empty) tree.
    ModalScript modals;
    inspector.action(QStringLiteral("&Новый"))->trigger();
    QCOMPARE(check->equipmentTree()->topLevelItemCount(), 0);
    // The answer has to be queued before close(), since a modal question would otherwise block the
    // case.
    modals.answer(QMessageBox::No);
    inspector.close();
    // Closing the inspector hides the check without deleting it, and the window's geometry is in
    // the settings by then.
    QVERIFY(check);
    QVERIFY(!check->isVisible());
    QVERIFY(settings->contains(QStringLiteral("ProjectCheck/Geometry")));
}

void TstInspectorWindows::reportDesignerIsOneAndOutlivesTheClose()
{
    auto settings = settingsFile(QStringLiteral("designer.ini"));
    const QString journal = QStringLiteral(WEM_DEMO_DIR) + QStringLiteral("/reports/journal.xml");
    // Prepares a list of recent reports with one entry. QSettings counts from 0 in
    // setArrayIndex(), and endArray() must follow to leave the group before other keys are used.
    settings->beginWriteArray(QStringLiteral("ReportLastFiles"), 1);
    settings->setArrayIndex(0);
    settings->setValue(QStringLiteral("Name"), journal);
    settings->endArray();
    // Declared outside the block, so that it can still be asked after the inspector's destructor
    // has run.
    QPointer<ReportInspector> designer;
    {
        ProjectInspector inspector(nullptr, settings.get(), unitplant::sourceFolder() + QStringLiteral("/plant.vpr"));
        inspector.show();
        QVERIFY(!inspector.reportDesigner());
        QAction *f7 = inspector.action(QStringLiteral("Редактор отчётов"));
        QCOMPARE(f7->shortcut(), QKeySequence(Qt::Key_F7));
        f7->trigger();
        designer = inspector.reportDesigner();
        QVERIFY(designer);
        QVERIFY(designer->isVisible());
        // The designer has no parent, so Qt's parent ownership will not delete it. That it still
        // goes at the end of the block is up to the inspector.
        QVERIFY(!designer->parentWidget());
        QCOMPARE(designer->windowTitle(), QStringLiteral("Инспектор отчёта"));
        // Made with no file name, it opened its own last report.
        QCOMPARE(designer->controller()->fileName(), journal);

        // Closed by the user, it only hides: F7, also from the visual editor, shows it again.
        designer->close();
        QVERIFY(!designer->isVisible());
        VisualEditor *editor = show(inspector, unitplant::at(inspector.project(), label));
        QVERIFY(editor);
        // A shortcut works in the windows its action was added to, so the editor must hold the
        // very same F7 action.
        QVERIFY(editor->actions().contains(f7));
        f7->trigger();
        QCOMPARE(inspector.reportDesigner(), designer.data());
        QVERIFY(designer->isVisible());

        // New options reach the open designer.
        settings->setValue(QStringLiteral("ReportInspector/TreeFontSize"), 13);
        inspector.applySettings();
        QCOMPARE(designer->treeView()->font().pointSize(), 13);

        // The inspector closes; the designer stays open.
        inspector.close();
        QVERIFY(!inspector.isVisible());
        // The pointer and the visibility are checked apart, since a hidden designer would still
        // pass the first check.
        QVERIFY(designer);
        QVERIFY(designer->isVisible());
    }
    // The inspector lives as long as the program: at its end the designer goes too.
    QVERIFY(!designer);
}

void TstInspectorWindows::templateDialogFloatsAboveTheEditorAndGoesAtClose()
{
    // A copy: the dialog writes the project's side files beside it.
    const QString path = unitplant::copyTo(QDir(wemtest::workDir()).filePath(QStringLiteral("templateDialogFloatsAboveTheEditorAndGoesAtClose")));
    ProjectInspector inspector(nullptr, nullptr, path);
    inspector.show();
    QVERIFY(!inspector.templateDialog());
    inspector.action(QStringLiteral("Шаблон"))->trigger();
    QPointer<TemplateDialog> dialog = inspector.templateDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The visual editor does not exist yet, so there is nothing to float above and the dialog
    // starts as a free window.
    QVERIFY(!dialog->parentWidget());
    // "Отмена" only hides it: the next use shows the same dialog.
    dialog->cancelButton()->click();
    QVERIFY(!dialog->isVisible());
    inspector.action(QStringLiteral("Шаблон"))->trigger();
    QCOMPARE(inspector.templateDialog(), dialog.data());
    QVERIFY(dialog->isVisible());

    // The visual editor becomes the active window: the dialog floats above it with the
    // inspector, both still shown.
    VisualEditor *editor = show(inspector, unitplant::at(inspector.project(), label));
    QVERIFY(editor);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(editor, &activate);
    // One activation of the editor takes both windows along, the dialog and the inspector. Each
    // must remain a window and be visible after the change of parent.
    QCOMPARE(dialog->parentWidget(), editor);
    QVERIFY(dialog->isWindow());
    QVERIFY(dialog->isVisible());
    QCOMPARE(inspector.parentWidget(), editor);
    // The editor closes: both are free windows again.
    editor->close();
    QVERIFY(!dialog->parentWidget());
    QVERIFY(dialog->isVisible());
    QVERIFY(!inspector.parentWidget());

    // The inspector closes: the dialog goes.
    inspector.close();
    // Unlike the project check and the report designer, the dialog is deleted when the inspector
    // closes, and already by the time close() returns.
    QVERIFY(!dialog);
    QVERIFY(!inspector.templateDialog());
}

void TstInspectorWindows::templateDialogMadeOverTheEditorFloatsAtOnce()
{
    // A copy: the dialog writes the project's side files beside it.
    const QString path = unitplant::copyTo(QDir(wemtest::workDir()).filePath(QStringLiteral("templateDialogMadeOverTheEditorFloatsAtOnce")));
    ProjectInspector inspector(nullptr, nullptr, path);
    inspector.show();
    QPointer<VisualEditor> editor = show(inspector, unitplant::at(inspector.project(), label));
    QVERIFY(editor);
    // "Шаблон" of the visual editor's menu.
    emit editor->execTemplateEditor();
    QPointer<TemplateDialog> dialog = inspector.templateDialog();
    QVERIFY(dialog);
    // No activation event was sent here: the dialog gets the editor as its parent when it is made,
    // not at the next activation.
    QCOMPARE(dialog->parentWidget(), editor.data());
    QVERIFY(dialog->isWindow());
    QVERIFY(dialog->isVisible());
    // New deletes the visual editor: the dialog is let go first and lives on.
    ModalScript modals;
    inspector.action(QStringLiteral("&Новый"))->trigger();
    QVERIFY(!editor);
    QVERIFY(dialog);
    // The editor is already deleted at this point. A dialog still parented to it would have been
    // deleted too, and the QPointer would be null.
    QVERIFY(!dialog->parentWidget());
    QVERIFY(dialog->isVisible());
    QCOMPARE(inspector.templateDialog(), dialog.data());
}

void TstInspectorWindows::aboutBoxIsModalOverTheInspector()
{
    ProjectInspector inspector(nullptr, nullptr, QString());
    ModalScript modals;
    QWidget *parent = nullptr;
    // The parent is read while the dialog is open, because the dialog may no longer exist once
    // trigger() returns.
    modals.answer([&parent](QDialog *dialog) {
        parent = dialog->parentWidget();
        return 0;
    });
    inspector.action(QStringLiteral("О программе..."))->trigger();
    // One modal window and no more; this also makes the call of first() below valid.
    QCOMPARE(modals.seen().size(), 1);
    QCOMPARE(modals.seen().first().className, QStringLiteral("AboutWidget"));
    QCOMPARE(parent, &inspector);
}

void TstInspectorWindows::loadsCloseTheInspectorAndTheEditor_data()
{
    // The three rows are three ways to load a project. They must all end in the same state, so the
    // row carries only the name of the way.
    QTest::addColumn<QString>("route");
    QTest::newRow("open") << QStringLiteral("open");
    QTest::newRow("recent") << QStringLiteral("recent");
    QTest::newRow("openProject") << QStringLiteral("openProject");
}

void TstInspectorWindows::loadsCloseTheInspectorAndTheEditor()
{
    QFETCH(QString, route);
    const QString plant = unitplant::sourceFolder() + QStringLiteral("/plant.vpr");
    // The row's name is part of the folder, so the three rows do not write their copies over each
    // other.
    const QString other = unitplant::copyTo(QDir(wemtest::workDir()).filePath(QStringLiteral("loaded-") + route));
    auto settings = settingsFile(QStringLiteral("loads.ini"));
    // The order of the two entries counts: the first is the project opened at the start, the
    // second is the one the recent menu loads.
    settings->beginWriteArray(QStringLiteral("LastFiles"), 2);
    settings->setArrayIndex(0);
    settings->setValue(QStringLiteral("Name"), plant);
    settings->setArrayIndex(1);
    settings->setValue(QStringLiteral("Name"), other);
    settings->endArray();
    ProjectInspector inspector(nullptr, settings.get(), QString());
    // The inspector got an empty path and opened the first recent file instead.
    QCOMPARE(inspector.editor()->fileName(), plant);
    inspector.action(QStringLiteral("Свойства"))->trigger();
    QPointer<WemObjectInspector> objects = inspector.objectInspector();
    QPointer<VisualEditor> editor = show(inspector, unitplant::at(inspector.project(), label));
    QVERIFY(objects && editor);

    ModalScript modals;
    if (route == QLatin1String("open")) {
        // The file dialog is modal, so its answer has to be ready before the action opens it.
        modals.answerFile(other);
        inspector.action(QStringLiteral("Открыть"))->trigger();
    } else if (route == QLatin1String("recent")) {
        // Index 1 is the second entry written above, the copy; index 0 would load the project that
        // is already open.
        inspector.recentMenu()->actions().at(1)->trigger();
    } else {
        inspector.openProject(other);
    }
    QCOMPARE(inspector.editor()->fileName(), other);
    // Both windows show components of the old project, so every way of loading must delete them
    // and not just hide them.
    QVERIFY(!objects);
    QVERIFY(!editor);
    QVERIFY(!inspector.objectInspector());
    QVERIFY(!inspector.visualEditor());
    // Opened again, the inspector offers the loaded project's components.
    inspector.action(QStringLiteral("Свойства"))->trigger();
    QVERIFY(inspector.objectInspector());
    inspector.objectInspector()->getSlots();
    QAbstractItemModel *receivers = inspector.objectInspector()->slotsViewer()->receiverTree()->model();
    // The first row of the receivers is the project itself. Comparing it with the loaded project
    // shows that the tree was not built from the old one.
    QCOMPARE(CompTreeModel::componentOf(receivers->index(0, 0)), static_cast<Component *>(inspector.project()));
    inspector.objectInspector()->slotsViewer()->close();
    // The copy has the same component paths, so the same label is found again, and a new editor is
    // made for it.
    QVERIFY(show(inspector, unitplant::at(inspector.project(), label)));
}

QTEST_MAIN(TstInspectorWindows)
#include "tst_inspectorwindows.moc"
