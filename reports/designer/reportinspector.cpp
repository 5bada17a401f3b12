/*
 * Puts the report tree, the menus and two helper windows around a ReportEditor, which loads, saves
 * and edits the template. The window itself keeps the unsaved-changes flag, the recent files and
 * the lifetime of the object inspector and visual editor. Creating, opening and closing go through
 * askSave first and stop when it returns false. Modal dialogs run an event loop in which this
 * window may be destroyed, so code that goes on after them checks a QPointer to itself before
 * touching members. Settings are read in the constructor and written on close.
 */
#include "reports/designer/reportinspector.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/recentfiles.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "reports/designer/reporteditor.h"
#include "reports/designer/reportobjectinspector.h"
#include "reports/designer/reporttreemodel.h"
#include "reports/designer/reporttreeselectionmodel.h"
#include "reports/designer/reportvisualeditor.h"
#include "reports/page/visreportpagewdg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString designerGroup = QStringLiteral("ReportInspector");
const QString designerRecentArray = QStringLiteral("ReportLastFiles");
const QString designerTemplateFilter = QStringLiteral("VPR (*.xml);;All (*)");
const int designerRecentRead = 10;

// One font for the trees of all designer windows.
QFont &designerTreeFont()
{
    // Built at the first call, not at program start, because a QFont needs the application object.
    // It is returned by reference so that applySettings can change it for later callers.
    static QFont font(QStringLiteral("Sans Serif"), 10);
    return font;
}

} // namespace

ReportInspector::ReportInspector(QWidget *parent, QSettings *settings, const QString &fileName)
    : QMainWindow(parent), m_settings(settings), m_fileName(fileName)
{
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(3);
    auto *labels = new QHBoxLayout;
    labels->setSpacing(1);
    labels->setContentsMargins(2, 2, 2, 2);
    auto *current = new QLabel(QStringLiteral("Текущий: "), frame);
    current->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_fileLabel = new QLabel(frame);
    // Plain text keeps a file name containing < or & from being read as markup.
    m_fileLabel->setTextFormat(Qt::PlainText);
    m_fileLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fileLabel->setMinimumWidth(100);
    m_fileLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    labels->addWidget(current);
    labels->addWidget(m_fileLabel);
    layout->addLayout(labels);
    m_treeView = new QTreeView(frame);
    m_treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_treeView->setHeaderHidden(true);
    // This policy makes the view emit customContextMenuRequested, which brings up createPopUpMenu.
    m_treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_treeView);

    // Runs after the tree exists, because applySettings sets its font, and before the start file
    // is chosen, because that needs the recent list.
    loadSettings();
    setCentralWidget(frame);
    setWindowTitle(QStringLiteral("Инспектор отчёта"));

    m_editor = new ReportEditor(this);
    connect(m_editor, &ReportEditor::modelChanged, this, &ReportInspector::setModel);
    // The signal only announces later models, so the one the editor already has is set by hand.
    setModel(m_editor->treeModel(), m_editor->selectionModel());
    connect(m_editor, &ReportEditor::projectChanged, this, &ReportInspector::projectChangedSet);

    // A file name given by the caller wins over the most recent file. With an empty recent list
    // value(0) is an empty string, and nothing is loaded.
    const QString start = m_fileName.isEmpty() ? m_recentFiles.value(0) : m_fileName;
    if (!start.isEmpty() && !m_editor->loadReport(start)) {
        // Told once the event loop runs, so that the message stands over the shown window.
        QMetaObject::invokeMethod(this, [this, start] { loadFailed(start); }, Qt::QueuedConnection);
    }

    // The order matters: the actions connect to m_editor, and the menus are filled with the
    // actions.
    createActions();
    createMenus();
    projectInfoRefresh();

    // Slots run in the order they were connected, so a double click opens the object inspector
    // first and then the visual editor.
    connect(m_treeView, &QTreeView::doubleClicked, this, &ReportInspector::openObjectInspector);
    connect(m_treeView, &QTreeView::doubleClicked, this, &ReportInspector::showVisualComponent);
    connect(m_treeView, &QWidget::customContextMenuRequested, this, &ReportInspector::createPopUpMenu);
}

ReportInspector::~ReportInspector()
{
    // Both windows are created without this window as parent, so they are deleted here if closing
    // has not done so already.
    delete m_visualEditor;
    delete m_objectInspector;
}

ReportObjectInspector *ReportInspector::objectInspector() const
{
    return m_objectInspector;
}

QDockWidget *ReportInspector::objectInspectorDock() const
{
    return m_dock;
}

ReportVisualEditor *ReportInspector::visualEditor() const
{
    return m_visualEditor;
}

VisReportPageWdg *ReportInspector::lastRunWindow() const
{
    return m_lastRun;
}

QAction *ReportInspector::action(const QString &text) const
{
    // The search covers nested children too, and the first match wins. The text must match
    // exactly, mnemonic mark included: "&Новый" is found, "Новый" is not.
    for (QAction *a : findChildren<QAction *>()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

void ReportInspector::loadSettings()
{
    if (!m_settings) {
        resize(420, 600);
        return;
    }
    m_settings->beginGroup(designerGroup);
    // A stored geometry wins; the first time the window opens whole on the screen.
    if (m_settings->contains(QStringLiteral("Geometry")))
        placeOnScreen(this, m_settings->value(QStringLiteral("Geometry")).toRect());
    else
        placeOnScreen(this, QRect(10, 40, 420, 600));
    // Only docks that exist by now are placed. The object inspector's dock is created later and
    // gets its place through restoreDockWidget. The version 0 must equal the one given to
    // saveState, or the state is refused; an empty array changes nothing.
    restoreState(m_settings->value(QStringLiteral("windowState")).toByteArray(), 0);
    m_settings->endGroup();

    // Read after endGroup, as saveSettings writes it after endGroup: moving just one of them into
    // the group would lose the list.
    m_recentFiles = RecentFiles::read(m_settings, designerRecentArray, designerRecentRead);
    applySettings();
}

void ReportInspector::saveSettings()
{
    if (!m_settings)
        return;
    m_settings->beginGroup(designerGroup);
    m_settings->setValue(QStringLiteral("Geometry"), geometry());
    m_settings->setValue(QStringLiteral("windowState"), saveState(0));
    m_settings->endGroup();
    RecentFiles::write(m_settings, designerRecentArray, m_recentFiles);
    // Forces the write now, so that the status checked next covers errors in writing the file.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        logWarning(QStringLiteral("Настройки редактора отчётов не записаны в %1").arg(m_settings->fileName()),
                   WEM_SENDER);
}

void ReportInspector::applySettings()
{
    if (!m_settings)
        return;
    m_settings->beginGroup(designerGroup);
    // This changes the font shared by the designer windows, but only this window's tree takes it
    // here; a tree already open elsewhere keeps its font until its own applySettings.
    designerTreeFont().setFamily(m_settings->value(QStringLiteral("TreeFontName"), QStringLiteral("Sans Serif")).toString());
    designerTreeFont().setPointSize(m_settings->value(QStringLiteral("TreeFontSize"), 10).toInt());
    m_settings->endGroup();
    m_treeView->setFont(designerTreeFont());
    if (m_objectInspector)
        m_objectInspector->applyFontSettings(m_settings);
}

void ReportInspector::createActions()
{
    // Makes an action handled by this window; the generic slot parameter accepts any of its member
    // functions.
    auto own = [this](const QString &text, const QString &tip, const QKeySequence &key, auto slot) {
        auto *a = new QAction(text, this);
        a->setStatusTip(tip);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Makes an action that goes straight to the editor, past this window. The window learns of a
    // resulting change only through projectChanged.
    auto command = [this](ReportEditor::Command kind, void (ReportEditor::*slot)()) {
        QAction *a = ReportEditor::createAction(kind, this);
        connect(a, &QAction::triggered, m_editor, slot);
        return a;
    };
    m_new = own(QStringLiteral("&Новый"), tr("Create a new file"), QKeySequence::New, &ReportInspector::actNewProject);
    m_open = own(QStringLiteral("Открыть"), tr("Open a file"), QKeySequence::Open,
                 &ReportInspector::actLoadProjectWithSelect);
    m_save = own(QStringLiteral("Сохранить"), tr("Save a file"), QKeySequence::Save, &ReportInspector::actSaveProject);
    m_saveAs = own(QStringLiteral("Сохранить как..."), tr("Save a file as..."), QKeySequence::SaveAs,
                   &ReportInspector::actSaveProjectAs);
    m_add = command(ReportEditor::Add, &ReportEditor::componentAdd);
    m_delete = command(ReportEditor::Delete, &ReportEditor::componentDelete);
    m_cut = command(ReportEditor::Cut, &ReportEditor::componentCut);
    m_copy = command(ReportEditor::Copy, &ReportEditor::componentCopy);
    m_paste = command(ReportEditor::Paste, &ReportEditor::componentPaste);
    m_up = command(ReportEditor::MoveUp, &ReportEditor::componentMoveUp);
    m_down = command(ReportEditor::MoveDown, &ReportEditor::componentMoveDown);
    m_run = own(QStringLiteral("Запуск проекта"), tr("Run"), QKeySequence(Qt::Key_F5), &ReportInspector::RunReport);
    m_find = own(QStringLiteral("Поиск"), tr("Find"), QKeySequence(tr("Ctrl+F")), &ReportInspector::findVisualComponent);
    m_findNext = own(QStringLiteral("Продолжить поиск"), tr("Find next"), QKeySequence(Qt::Key_F3),
                     &ReportInspector::findNextVisualComponent);
}

void ReportInspector::createMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->addActions({m_new, m_open, m_save, m_saveAs});
    file->addSeparator();
    m_recentMenu = file->addMenu(QStringLiteral("&Недавние"));
    QMenu *edit = menuBar()->addMenu(QStringLiteral("Правка"));
    edit->addAction(m_add);
    edit->addSeparator();
    edit->addActions({m_cut, m_copy, m_paste});
    edit->addSeparator();
    edit->addActions({m_up, m_down});
    edit->addSeparator();
    // Delete has no menu entry of its own: its key works in the window and the tree's
    // context menu offers it.
    addAction(m_delete);
    menuBar()->addMenu(QStringLiteral("Запуск"))->addAction(m_run);
    // The search actions have no menu entry here either; adding them to the window is what makes
    // their shortcuts work.
    addActions({m_find, m_findNext});
    rebuildRecentMenu();
}

void ReportInspector::rebuildRecentMenu()
{
    // The slot finds its file through the data of the action that sent the signal, so one slot
    // serves every entry.
    for (QAction *a : RecentFiles::fillMenu(m_recentMenu, m_recentFiles))
        connect(a, &QAction::triggered, this, &ReportInspector::actLoadProjectOnHistory);
}

void ReportInspector::addRecentFile(const QString &name)
{
    // The list changes in memory only; saveSettings writes it when the window closes.
    RecentFiles::putFirst(m_recentFiles, name);
    rebuildRecentMenu();
}

void ReportInspector::setModel(QAbstractItemModel *model, QItemSelectionModel *selectionModel)
{
    // The view creates a fresh selection model whenever its model is set, so the shared one has to
    // be put in afterwards. It must belong to the same model, or the view refuses it.
    m_treeView->setModel(model);
    if (selectionModel)
        m_treeView->setSelectionModel(selectionModel);
}

void ReportInspector::projectChangedSet()
{
    m_changed = true;
    projectInfoRefresh();
}

void ReportInspector::projectChangedReset()
{
    m_changed = false;
    projectInfoRefresh();
}

void ReportInspector::projectInfoRefresh()
{
    m_fileLabel->setText(m_editor->fileName());
    QFont font = m_fileLabel->font();
    // The file name is set in a heavier weight while there are unsaved changes.
    font.setWeight(m_changed ? 75 : 50);
    m_fileLabel->setFont(font);
}

void ReportInspector::saveFailed()
{
    WemModal::messageBox(this, QMessageBox::Critical, QStringLiteral("Сохранение отчёта"),
                         QStringLiteral("Шаблон отчёта не сохранён: %1").arg(m_editor->errorString()));
}

void ReportInspector::loadFailed(const QString &name)
{
    WemModal::messageBox(
        this, QMessageBox::Critical, QStringLiteral("Загрузка проекта"),
        QStringLiteral("Шаблон отчёта %1 не загружен: %2").arg(filetext::cut(name), m_editor->errorString()));
}

bool ReportInspector::saveAs()
{
    // False tells askSave that nothing was saved, so the action that asked is stopped.
    if (!m_editor->report())
        return false;
    QPointer<ReportInspector> self(this);
    const QString name = WemModal::getSaveFileName(this, QStringLiteral("Сохранить проект"), QString(), designerTemplateFilter);
    // The window may be gone once the dialog returns, so self is tested before anything else; an
    // empty name means the user cancelled.
    if (!self || name.isEmpty())
        return false;
    if (!m_editor->saveReportAs(name)) {
        saveFailed();
        return false;
    }
    // Tested again after saving, because the recent list and the change flag are members.
    if (!self)
        return false;
    addRecentFile(name);
    projectChangedReset();
    return true;
}

bool ReportInspector::saveCurrent()
{
    if (!m_editor->report())
        return false;
    // A template without a file name has nowhere to be written yet, so the user is asked for one.
    if (m_editor->fileName().isEmpty())
        return saveAs();
    if (!m_editor->saveReport()) {
        saveFailed();
        return false;
    }
    projectChangedReset();
    return true;
}

bool ReportInspector::askSave(const QString &title)
{
    // Returns true when the caller may go on. With no changes or no report that is so without a
    // question.
    if (!m_changed || !m_editor->report())
        return true;
    QPointer<ReportInspector> self(this);
    const QMessageBox::StandardButton answer =
        WemModal::messageBox(this, QMessageBox::Question, title, QStringLiteral("Сохранить текущие изменения?"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (!self)
        return false;
    // Yes goes on only if the save succeeds, so a cancelled file dialog or a write error also
    // stops the caller. No goes on and gives up the changes; Cancel stops.
    if (answer == QMessageBox::Yes)
        return saveCurrent();
    return answer == QMessageBox::No;
}

void ReportInspector::actNewProject()
{
    if (!askSave(QStringLiteral("Создание нового проекта")))
        return;
    // Both windows are closed before the template is replaced, so neither is left showing objects
    // of the old one.
    closeObjectInspector();
    closeVisualEditor();
    m_editor->newReport();
    // A new template counts as changed from the start, so leaving it brings up the save question.
    projectChangedSet();
}

void ReportInspector::openFile(const QString &name)
{
    QPointer<ReportInspector> self(this);
    // A failed load ends here, with both helper windows still open and the recent list and change
    // flag not touched by this method.
    if (!m_editor->loadReport(name)) {
        loadFailed(name);
        return;
    }
    if (!self)
        return;
    closeVisualEditor();
    closeObjectInspector();
    addRecentFile(name);
    // Comes last, so that a projectChanged sent while loading or closing the windows does not
    // leave the freshly opened file marked as changed.
    projectChangedReset();
}

void ReportInspector::actLoadProjectWithSelect()
{
    QPointer<ReportInspector> self(this);
    if (!askSave(QStringLiteral("Загрузка проекта")) || !self)
        return;
    const QString name = WemModal::getOpenFileName(this, QStringLiteral("Открыть проект"), QString(), designerTemplateFilter);
    // Cancelled: the open template stays as it is.
    if (!self || name.isEmpty())
        return;
    openFile(name);
}

void ReportInspector::actLoadProjectOnHistory()
{
    // The name is copied out before askSave: saving under a new name refills the recent menu, to
    // which this action belongs. sender() gives the action only while the slot is called by its
    // signal, so a direct call ends with an empty name.
    auto *source = qobject_cast<QAction *>(sender());
    const QString name = source ? source->data().toString() : QString();
    QPointer<ReportInspector> self(this);
    if (name.isEmpty() || !askSave(QStringLiteral("Загрузка проекта")) || !self)
        return;
    openFile(name);
}

void ReportInspector::actSaveProject()
{
    saveCurrent();
}

void ReportInspector::actSaveProjectAs()
{
    saveAs();
}

void ReportInspector::RunReport()
{
    // The run window has no parent and deletes itself when closed.
    auto *page = new VisReportPageWdg;
    page->setAttribute(Qt::WA_DeleteOnClose);
    // A page's proportions, on the designer's screen and within it, frame included.
    placeOnScreen(page, QRect(screenAreaOf(this).topLeft(), QSize(600, 800)));
    // The template is passed by its file name, not as the object open in the editor.
    page->addReport(QStringLiteral("test=") + m_editor->fileName());
    page->addReport(QStringLiteral("0="));
    page->show();
    m_lastRun = page;
}

void ReportInspector::createPopUpMenu(QPoint pos)
{
    QMenu menu(this);
    menu.addAction(m_add);
    menu.addSeparator();
    menu.addAction(m_delete);
    menu.addSeparator();
    menu.addActions({m_cut, m_copy, m_paste});
    menu.addSeparator();
    menu.addActions({m_up, m_down});
    // An item view reports the position in viewport coordinates, so the viewport has to map it;
    // mapping through the view itself would ignore its frame.
    WemModal::execMenu(&menu, m_treeView->viewport()->mapToGlobal(pos));
}

void ReportInspector::openObjectInspector()
{
    // An inspector that is already open is left as it is, so repeated double clicks do not create
    // a second one.
    if (m_objectInspector)
        return;
    m_objectInspector = new ReportObjectInspector(nullptr, m_settings);
    // Edits made in the inspector mark the project as changed, just like those announced by the
    // editor.
    connect(m_objectInspector, &ReportObjectInspector::dataCahnged, this, &ReportInspector::projectChangedSet);
    m_objectInspector->setSelectionModel(m_editor->selectionModel());
    m_objectInspector->show();
    m_dock = new QDockWidget(m_objectInspector->windowTitle(), this);
    // saveState and restoreDockWidget recognise the dock by this name, so changing it would lose
    // the stored place.
    m_dock->setObjectName(QStringLiteral("dockObjectInspector"));
    // Closable is left out, so the dock has no close button of its own.
    m_dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_dock->setWidget(m_objectInspector);
    // False means that the state restored earlier holds no place for this dock; it then goes to
    // the top.
    if (!restoreDockWidget(m_dock))
        addDockWidget(Qt::TopDockWidgetArea, m_dock);
    // The restored state may say hidden, but the user has just asked for the inspector.
    if (m_dock->isHidden())
        m_dock->show();
}

void ReportInspector::closeObjectInspector()
{
    if (!m_objectInspector)
        return;
    if (m_dock) {
        removeDockWidget(m_dock);
        // The inspector is taken out and deleted before the dock, so that the dock has no
        // inspector left to delete as its child.
        m_dock->setWidget(nullptr);
    }
    m_objectInspector->close();
    delete m_objectInspector;
    delete m_dock;
}

void ReportInspector::openVisualEditor()
{
    if (m_visualEditor) {
        m_visualEditor->show();
        return;
    }
    // Without a parent it is a window of its own, which closeVisualEditor or the destructor must
    // delete.
    m_visualEditor = new ReportVisualEditor;
    // It works on the same editor as the tree, so both windows show one template.
    m_visualEditor->setEditor(m_editor, m_settings);
    // A shortcut works only in windows that hold its action, so the visual editor gets the actions
    // as well.
    shareActions(m_visualEditor);
    m_visualEditor->show();
}

void ReportInspector::showVisualComponent()
{
    if (!m_visualEditor)
        openVisualEditor();
    else if (m_visualEditor->isHidden())
        m_visualEditor->show();
}

void ReportInspector::closeVisualEditor()
{
    if (!m_visualEditor)
        return;
    m_visualEditor->close();
    delete m_visualEditor;
}

void ReportInspector::shareActions(QWidget *widget)
{
    // The same action objects are added, not copies; the editing commands, such as cut and paste,
    // are not among them.
    if (widget)
        widget->addActions({m_new, m_open, m_save, m_saveAs, m_run, m_find, m_findNext});
}

void ReportInspector::backgroundEditorActivate(QWidget *win)
{
    // Makes the designer a child of the given window.
    changeParentWidget(this, win, false);
}

void ReportInspector::backgroundEditorClose(QWidget *win)
{
    // Releases the designer before the given window goes, since a parent deletes its children
    // along with itself.
    changeParentWidget(this, win, true);
}

void ReportInspector::changeParentWidget(QWidget *win, QWidget *parent, bool parentClose)
{
    if (!win)
        return;
    // setParent hides the widget, so its visibility is noted first and restored at the end.
    const bool wasVisible = win->isVisible();
    if (parentClose) {
        // Only the present parent can release the window: if A attached it and then B did, a close
        // from A changes nothing.
        if (win->parentWidget() != parent)
            return;
        // Swaps the type part of the flags for a plain window and keeps the other hints.
        win->setParent(nullptr, (win->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    } else {
        if (win->parentWidget() == parent)
            return;
        win->setParent(parent, windowFlags() | Qt::Dialog);
    }
    if (wasVisible)
        win->show();
}

void ReportInspector::closeEvent(QCloseEvent *event)
{
    QPointer<ReportInspector> self(this);
    if (!askSave(QStringLiteral("Закрытие проекта"))) {
        // askSave also returns false when the window is gone; the event is then left alone.
        // Otherwise ignoring it keeps the window open.
        if (self)
            event->ignore();
        return;
    }
    // Saved while the object inspector's dock still exists, so that its place goes into the window
    // state.
    saveSettings();
    closeVisualEditor();
    closeObjectInspector();
    event->accept();
}
