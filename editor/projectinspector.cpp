/*
 * Runs the project inspector's main window: a tree of the project's components with its menus,
 * shortcuts and context menu, and the separate windows opened from it. Tree edits go to one
 * ProjectEditor, whose signals come back here to swap the tree's models or mark the project as
 * changed; the object inspector and the visual editor report changes into the same mark. That mark
 * decides whether a new project, a load from the menus or a close first asks to save. The helper
 * windows are made on demand, and those that show the project's components are closed before the
 * project is replaced, in that order, because they hold on to the old one.
 */
#include "editor/projectinspector.h"

#include "app/aboutwidget.h"
#include "app/mainwindow.h"
#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "app/wemproject.h"
#include "core/classlogger.h"
#include "core/component.h"
#include "core/recentfiles.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projectcheck.h"
#include "editor/projecteditor.h"
#include "editor/templates/templatedialog.h"
#include "editor/visualeditor.h"
#include "editor/wemtreeview.h"
#include "propedit/weminfohints.h"
#include "propedit/wemobjectinspector.h"
#include "reports/designer/reportinspector.h"
#include "visual/visbase.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

const QString group = QStringLiteral("ProjectInspector");
// Shared by the open and save dialogs, so both offer the same choice of files.
const QString fileFilter = QStringLiteral("VPR (*.vpr);;All (*)");
// The limit passed when the recent list is read back from the settings.
const int recentRead = 10;

// The tree's font, shared by the editor's trees; set from the settings.
QFont &treeFont()
{
    // A function-local static is built at the first call, which comes from the window and so after
    // the application object exists; a QFont at namespace scope would be built before it.
    static QFont font(QStringLiteral("Sans Serif"), 10);
    return font;
}

} // namespace

// Builds the window in dependent steps: the editor before the actions that connect to it, the
// actions before the menus that hold them, and the menus before the settings, which refill the
// recent submenu and size the window by the menu bar. A project is loaded last, when the label and
// the tree are ready to show it.
ProjectInspector::ProjectInspector(QWidget *parent, QSettings *settings, QString projectPath)
    : QMainWindow(parent)
    , m_settings(settings)
    , m_projectPath(projectPath)
    , m_infoHints(std::make_unique<WemInfoHints>())
{
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(3);
    auto *info = new QHBoxLayout;
    info->setSpacing(1);
    info->setContentsMargins(2, 2, 2, 2);
    auto *current = new QLabel(QStringLiteral("Текущий: "), frame);
    // Maximum keeps the caption no wider than its text, so spare width goes to the file name
    // beside it.
    current->setSizePolicy(QSizePolicy::Maximum, current->sizePolicy().verticalPolicy());
    m_infoLabel = new QLabel(frame);
    // Plain text shows a path exactly as it is, even if it contains characters that would read as
    // markup.
    m_infoLabel->setTextFormat(Qt::PlainText);
    m_infoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_infoLabel->setMinimumWidth(100);
    m_infoLabel->setSizePolicy(QSizePolicy::Minimum, m_infoLabel->sizePolicy().verticalPolicy());
    info->addWidget(current);
    info->addWidget(m_infoLabel);
    info->addStretch();
    layout->addLayout(info);
    m_treeView = new WemTreeView(frame);
    m_treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_treeView->setHeaderHidden(true);
    layout->addWidget(m_treeView);

    setCentralWidget(frame);
    setWindowTitle(QStringLiteral("Инспектор проекта"));

    m_editor = new ProjectEditor(this);
    connect(m_editor, &ProjectEditor::modelChanged, this, &ProjectInspector::setModel);
    connect(m_editor, &ProjectEditor::projectChanged, this, &ProjectInspector::projectChangedSet);
    // A modelChanged emitted inside the editor's constructor would come before the connection
    // above, so the first models are fetched directly.
    setModel(m_editor->model(), m_editor->selectionModel());

    createActions();
    createMenus();
    loadSettings();

    // A path given to the constructor wins over the most recent file; with neither, nothing is
    // loaded and the label shows "?" if the editor has no project.
    QString path = m_projectPath;
    if (path.isEmpty() && !m_recentFiles.isEmpty())
        path = m_recentFiles.first();
    if (!path.isEmpty())
        m_editor->loadProject(path);
    projectInfoRefresh();

    // Slots run in the order they are connected: a double click first opens the object inspector,
    // then brings up the screen of a visual component, whose window is activated last.
    connect(m_treeView, &QTreeView::doubleClicked, this, &ProjectInspector::openObjectInspector);
    connect(m_treeView, &QTreeView::doubleClicked, this, &ProjectInspector::showVisualComponent);
    connect(m_treeView, &WemTreeView::showEditor, this, &ProjectInspector::openObjectInspector);
    connect(m_treeView, &QWidget::customContextMenuRequested, this, &ProjectInspector::createPopUpMenu);
    connect(m_treeView, &WemTreeView::moveUp, m_editor, &ProjectEditor::componentMoveUp);
    connect(m_treeView, &WemTreeView::moveDown, m_editor, &ProjectEditor::componentMoveDown);
    // The equipment search has no menu entry here, so its two keys are shortcuts of the window
    // itself.
    m_equipmentFind = new QShortcut(QKeySequence(QStringLiteral("Alt+F")), this);
    connect(m_equipmentFind, &QShortcut::activated, m_editor, &ProjectEditor::equipmentFind);
    m_equipmentNext = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(m_equipmentNext, &QShortcut::activated, m_editor, &ProjectEditor::nextEquipmentFind);
    // Bound to the object inspector once it is made: nothing happens before.
    m_inspectorFocus = new QShortcut(QKeySequence(Qt::Key_F11), this);
}

// Deletes the helper windows that were made without a parent and that Qt's ownership would
// therefore not reach. The order matters, as the notes between the steps say.
ProjectInspector::~ProjectInspector()
{
    // While the visual editor is open this window is kept above it as its child: it must
    // leave it before the editor goes, or the editor would take it along.
    if (m_visualEditor && parentWidget() == m_visualEditor)
        setParent(nullptr);
    // Before the editor it may float above, and while the project it writes the side
    // files of is still there.
    closeTemplateEditor();
    // Reading the guarded pointer gives null when the window was never made or is already gone,
    // and deleting null does nothing.
    delete m_visualEditor.data();
    delete m_projectCheck.data();
    // The designer outlives the close of this window, not the window itself: the main
    // window keeps this one until the program ends.
    delete m_designer.data();
}

WemProject *ProjectInspector::project() const
{
    // Null while no project is open; callers have to check.
    return m_editor->project();
}

WemObjectInspector *ProjectInspector::objectInspector() const
{
    return m_objectInspector;
}

QDockWidget *ProjectInspector::objectInspectorDock() const
{
    return m_objectInspectorDock;
}

// Finds an action by its exact text, mnemonic included: "&Новый" matches the first action of the
// file menu while "Новый" does not. The search covers nested children too, takes the first match
// and answers null when there is none.
QAction *ProjectInspector::action(const QString &text) const
{
    for (QAction *a : findChildren<QAction *>())
        if (a->text() == text)
            return a;
    return nullptr;
}

void ProjectInspector::setModel(QAbstractItemModel *model, QItemSelectionModel *selectionModel)
{
    // The model goes first: QTreeView makes a fresh selection model whenever its model is set,
    // which would displace one set earlier, and it accepts only a selection model that works on
    // its current model.
    m_treeView->setModel(model);
    if (selectionModel)
        m_treeView->setSelectionModel(selectionModel);
}

// Restores the geometry, the dock layout, the recent files and the fonts. Without a settings
// object the window only gets a default size and the recent list stays empty.
void ProjectInspector::loadSettings()
{
    if (!m_settings) {
        // expandedTo takes the larger value per dimension: a hint of 300x200 with a menu bar hint
        // of 500x25 gives 540x325, since the menu bar asks for 540x325 after the addition.
        resize(sizeHint().expandedTo(menuBar()->sizeHint() + QSize(40, 300)));
        return;
    }
    m_settings->beginGroup(group);
    // Without a stored geometry the window opens wide enough for its menus.
    if (m_settings->contains(QStringLiteral("Geometry")))
        placeOnScreen(this, m_settings->value(QStringLiteral("Geometry"), QRect(10, 10, 50, 100)).toRect());
    else
        resize(sizeHint().expandedTo(menuBar()->sizeHint() + QSize(40, 300)));
    // The object inspector's dock does not exist yet at this point. Qt keeps its saved place, and
    // restoreDockWidget applies it when the dock is made.
    restoreState(m_settings->value(QStringLiteral("windowState")).toByteArray());
    m_settings->endGroup();

    // The group is closed before this, so the "LastFiles" key is not looked up under it;
    // saveSettings writes the list outside the group as well, and the two must agree.
    m_recentFiles = RecentFiles::read(m_settings, QStringLiteral("LastFiles"), recentRead);
    updateRecentFilesMenu();
    applySettings();
}

// Writes what loadSettings reads. It has to run while the object inspector's dock is still part of
// the window, or saveState would lose its place.
void ProjectInspector::saveSettings()
{
    if (!m_settings)
        return;
    m_settings->beginGroup(group);
    m_settings->setValue(QStringLiteral("Geometry"), geometry());
    m_settings->setValue(QStringLiteral("windowState"), saveState());
    m_settings->endGroup();
    RecentFiles::write(m_settings, QStringLiteral("LastFiles"), m_recentFiles);
    // QSettings delays its writing, so the sync forces it now and lets status() report a failure
    // that would otherwise pass unnoticed.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        logWarning(QStringLiteral("Настройки инспектора проекта не записаны в %1").arg(m_settings->fileName()),
                   WEM_SENDER);
}

// Passes the settings on to the windows that are open and sets the tree's font. During
// construction none of them exists yet, so only the font is applied; windows made later receive
// the settings when they are created.
void ProjectInspector::applySettings()
{
    if (!m_settings)
        return;
    if (m_objectInspector)
        m_objectInspector->applyFontSettings(m_settings);
    if (m_visualEditor)
        m_visualEditor->loadSettings(m_settings);
    if (m_designer)
        m_designer->applySettings();
    // Opened only after the other windows have read their values, because an open group would
    // prefix the keys they look up.
    m_settings->beginGroup(group);
    treeFont().setFamily(m_settings->value(QStringLiteral("TreeFontName"), QStringLiteral("Sans Serif")).toString());
    treeFont().setPointSize(m_settings->value(QStringLiteral("TreeFontSize"), 10).toInt());
    m_settings->endGroup();
    // The view keeps its own copy of a font, so changing the shared one has no effect on it until
    // it is set again.
    m_treeView->setFont(treeFont());
}

// Makes the actions once as children of this window, so the menu bar, the context menu and the
// visual editor share the same objects. It must run before createMenus and after the editor is
// made, as many actions connect straight to the editor.
void ProjectInspector::createActions()
{
    // For actions handled by this window. An empty key, as the project check passes, leaves the
    // action without a shortcut.
    auto own = [this](const QString &text, const QString &tip, const QKeySequence &key, auto slot) {
        auto *a = new QAction(text, this);
        a->setStatusTip(tip);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // For editing operations: the number picks the action in ProjectEditor::createAction, and the
    // receiver is the editor itself or this window where more than a plain call to the editor is
    // needed. A wrong number would give an action whose text does not match its slot.
    auto edit = [this](int kind, auto receiver, auto slot) {
        QAction *a = ProjectEditor::createAction(kind, this);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, receiver, slot);
        return a;
    };
    m_new = own(QStringLiteral("&Новый"), QStringLiteral("Create a new file"), QKeySequence::New,
                &ProjectInspector::actNewProject);
    m_open = own(QStringLiteral("Открыть"), QStringLiteral("Open a file"), QKeySequence::Open,
                 &ProjectInspector::actLoadProjectWithSelect);
    m_save = own(QStringLiteral("Сохранить"), QStringLiteral("Save a file"), QKeySequence::Save,
                 &ProjectInspector::actSaveProject);
    m_saveAs = own(QStringLiteral("Сохранить как..."), QStringLiteral("Save a file as..."), QKeySequence::SaveAs,
                   &ProjectInspector::actSaveProjectAs);
    m_template = edit(12, this, &ProjectInspector::openTemplateEditor);
    m_add = edit(0, this, &ProjectInspector::componentAdd);
    m_delete = edit(1, m_editor, &ProjectEditor::componentDelete);
    m_cut = edit(3, m_editor, &ProjectEditor::componentCut);
    m_copy = edit(4, m_editor, &ProjectEditor::componentCopy);
    m_paste = edit(5, m_editor, &ProjectEditor::componentPaste);
    m_copyToClipboard = edit(6, m_editor, &ProjectEditor::componentCopyToClipboard);
    m_pasteFromClipboard = edit(7, m_editor, &ProjectEditor::componentPasteFromClipboard);
    m_up = edit(8, m_editor, &ProjectEditor::componentMoveUp);
    m_down = edit(9, m_editor, &ProjectEditor::componentMoveDown);
    m_toFront = edit(10, m_editor, &ProjectEditor::componentMoveToFront);
    m_toBack = edit(11, m_editor, &ProjectEditor::componentMoveToBack);
    m_properties = edit(2, this, &ProjectInspector::openObjectInspector);
    m_show = own(QStringLiteral("Отобразить"), QStringLiteral("Отобразить"), QKeySequence(),
                 &ProjectInspector::showVisualComponent);
    m_run = own(QStringLiteral("Запуск проекта"), QStringLiteral("Run"), QKeySequence(Qt::Key_F5),
                &ProjectInspector::runProject);
    m_reportDesigner = own(QStringLiteral("Редактор отчётов"), QStringLiteral("Редактор отчётов"),
                           QKeySequence(Qt::Key_F7), &ProjectInspector::runReportEditor);
    m_check = own(QStringLiteral("Проверка проекта"), QStringLiteral("Project check"), QKeySequence(),
                  &ProjectInspector::checkProject);
    m_settingsAction = own(QStringLiteral("Параметры..."), QStringLiteral("Application settings"), QKeySequence(),
                           &ProjectInspector::editAppSettings);
    m_help = own(QStringLiteral("Контекстная справка"), QStringLiteral("Context help"), QKeySequence(Qt::Key_F1),
                 &ProjectInspector::showHelp);
    m_about = own(QStringLiteral("О программе..."), QStringLiteral("About..."), QKeySequence(),
                  &ProjectInspector::showAboutWdg);
    m_find = own(QStringLiteral("Поиск"), QStringLiteral("Find"), QKeySequence(QStringLiteral("Ctrl+F")),
                 &ProjectInspector::findVisualComponent);
    m_findNext = own(QStringLiteral("Продолжить поиск"), QStringLiteral("Find next"), QKeySequence(Qt::Key_F3),
                     &ProjectInspector::findNextVisualComponent);
    // No menu of the bar holds these two, and a key reaches only an action some widget of
    // the window holds: the window itself does.
    addActions({m_copyToClipboard, m_pasteFromClipboard});
}

// Places the shared actions in the menu bar. The recent submenu is kept in a member because its
// content is refilled whenever the list changes.
void ProjectInspector::createMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->addActions({m_new, m_open, m_save, m_saveAs});
    file->addSeparator();
    m_recentMenu = file->addMenu(QStringLiteral("&Недавние"));
    QMenu *edit = menuBar()->addMenu(QStringLiteral("Правка"));
    edit->addActions({m_add, m_template});
    edit->addSeparator();
    edit->addActions({m_cut, m_copy, m_paste});
    edit->addSeparator();
    edit->addAction(m_delete);
    edit->addSeparator();
    edit->addActions({m_toFront, m_toBack, m_up, m_down});
    edit->addSeparator();
    edit->addAction(m_properties);
    edit->addSeparator();
    edit->addActions({m_find, m_findNext});
    QMenu *run = menuBar()->addMenu(QStringLiteral("Запуск"));
    run->addActions({m_run, m_reportDesigner});
    menuBar()->addMenu(QStringLiteral("Сервис"))->addAction(m_check);
    menuBar()->addMenu(QStringLiteral("Настройки"))->addAction(m_settingsAction);
    menuBar()->addMenu(QStringLiteral("Справка"))->addActions({m_help, m_about});
    updateRecentFilesMenu();
}

// Builds the tree's context menu afresh for each request, so its entries can follow the current
// component. The menu only refers to the actions; they belong to this window and outlive it.
void ProjectInspector::createPopUpMenu(QPoint pos)
{
    QMenu menu;
    menu.addActions({m_add, m_template});
    menu.addSeparator();
    menu.addActions({m_cut, m_copy, m_paste});
    menu.addSeparator();
    menu.addActions({m_copyToClipboard, m_pasteFromClipboard});
    menu.addSeparator();
    menu.addAction(m_delete);
    menu.addSeparator();
    menu.addAction(m_properties);
    // Only a visual component has a screen to show, so the entry is left out for others.
    if (qobject_cast<VisBase *>(m_editor->currentComponent())) {
        menu.addSeparator();
        menu.addAction(m_show);
    }
    menu.addSeparator();
    menu.addActions({m_toFront, m_up, m_down, m_toBack});
    // For a scroll area the requested position is in viewport coordinates, so it is mapped through
    // the viewport and not the tree view, which would be off by the frame. The call blocks, which
    // keeps the local menu alive while it is open.
    WemModal::execMenu(&menu, m_treeView->viewport()->mapToGlobal(pos));
}

void ProjectInspector::addRecentFile(const QString &path)
{
    RecentFiles::putFirst(m_recentFiles, path);
    updateRecentFilesMenu();
}

// Refills the submenu and connects the actions it returns; each carries its path as data, which
// actLoadProjectOnHistory reads.
void ProjectInspector::updateRecentFilesMenu()
{
    for (QAction *a : RecentFiles::fillMenu(m_recentMenu, m_recentFiles))
        connect(a, &QAction::triggered, this, &ProjectInspector::actLoadProjectOnHistory);
}

void ProjectInspector::projectInfoRefresh()
{
    WemProject *project = m_editor->project();
    m_infoLabel->setText(project ? project->fileName() : QStringLiteral("?"));
    QFont font = m_infoLabel->font();
    // 75 is QFont::Bold and 50 QFont::Normal, so a bold file name marks unsaved changes.
    font.setWeight(m_changed ? 75 : 50);
    m_infoLabel->setFont(font);
}

// The one place where the changed mark is raised for edits; the editor, the object inspector and
// the visual editor all lead here.
void ProjectInspector::projectChangedSet()
{
    m_changed = true;
    projectInfoRefresh();
}

void ProjectInspector::projectChangedReset()
{
    m_changed = false;
    projectInfoRefresh();
}

void ProjectInspector::saveFailed()
{
    // The editor's reason is preferred; the general text stands in when it gave none.
    const QString why = m_editor->lastSaveError();
    WemModal::messageBox(this, QMessageBox::Critical, QStringLiteral("Сохранение проекта"),
                         why.isEmpty() ? QStringLiteral("Проект не сохранён.") : why);
}

// Asks for a path and saves there. True only after a successful save; a cancelled dialog counts as
// not saved, which makes maybeSave stop the operation that asked.
bool ProjectInspector::saveAs()
{
    // A modal dialog runs its own event loop, in which this window can be destroyed. The guarded
    // pointer turns null then, and no member may be touched afterwards.
    QPointer<ProjectInspector> self(this);
    const QString path = WemModal::getSaveFileName(this, QStringLiteral("Сохранить проект"), QString(), fileFilter);
    if (!self || path.isEmpty())
        return false;
    if (!m_editor->saveProjectAs(path)) {
        saveFailed();
        return false;
    }
    if (!self)
        return false;
    // Reached only after a successful write, so a failed save neither enters the recent list nor
    // clears the changed mark.
    addRecentFile(path);
    projectChangedReset();
    return true;
}

// Saves under the known name, or asks for one when the project has none yet. False without a
// project.
bool ProjectInspector::saveCurrent()
{
    if (!m_editor->project())
        return false;
    if (m_editor->fileName().isEmpty())
        return saveAs();
    if (!m_editor->saveProject()) {
        saveFailed();
        return false;
    }
    projectChangedReset();
    return true;
}

// Answers whether the caller may go on and drop the current project. True at once when nothing has
// changed or no project is open; otherwise Yes goes on only if the save succeeds, No goes on
// without saving, and Cancel stops.
bool ProjectInspector::maybeSave(const QString &title)
{
    if (!m_changed || !m_editor->project())
        return true;
    QPointer<ProjectInspector> self(this);
    const QMessageBox::StandardButton answer =
        WemModal::messageBox(this, QMessageBox::Question, title, QStringLiteral("Сохранить текущие изменения?"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (!self)
        return false;
    if (answer == QMessageBox::Yes)
        return saveCurrent();
    return answer == QMessageBox::No;
}

void ProjectInspector::loadAndRemember(const QString &path)
{
    m_editor->loadProject(path);
    if (!path.isEmpty())
        addRecentFile(path);
    // Cleared last, so a projectChanged signal raised during the load cannot leave the fresh
    // project marked as changed.
    projectChangedReset();
}

void ProjectInspector::actNewProject()
{
    if (!maybeSave(QStringLiteral("Создание нового проекта")))
        return;
    closeObjectInspector();
    closeVisualEditor();
    m_editor->newProject();
    // A new project exists in memory only, so it counts as changed from the start and the next
    // load or close will ask about it.
    projectChangedSet();
}

// The common start of the loads from the menus: ask about unsaved changes, then close the windows
// that show the old project. After a No the changed mark stays set, so if the file dialog is then
// cancelled, the next attempt asks again.
bool ProjectInspector::readyToLoad()
{
    QPointer<ProjectInspector> self(this);
    if (!maybeSave(QStringLiteral("Загрузка проекта")) || !self)
        return false;
    closeVisualEditor();
    closeObjectInspector();
    return true;
}

void ProjectInspector::actLoadProjectWithSelect()
{
    if (!readyToLoad())
        return;
    QPointer<ProjectInspector> self(this);
    const QString path = WemModal::getOpenFileName(this, QStringLiteral("Открыть проект"), QString(), fileFilter);
    // Cancelled: the project being edited stays as it is.
    if (!self || path.isEmpty())
        return;
    loadAndRemember(path);
}

void ProjectInspector::actLoadProjectOnHistory()
{
    auto *source = qobject_cast<QAction *>(sender());
    // The path is copied before readyToLoad, because saving an unnamed project there adds it to
    // the recent list and refills the menu this action came from. Afterwards the action is only
    // compared with null, not used.
    const QString path = source ? source->data().toString() : QString();
    if (readyToLoad() && source)
        loadAndRemember(path);
}

void ProjectInspector::openProject(QString strPath)
{
    // A load as the others, without the question: an inspector left open would keep the
    // old project's receivers, an editor its screens.
    closeVisualEditor();
    closeObjectInspector();
    loadAndRemember(strPath);
}

void ProjectInspector::actSaveProject()
{
    saveCurrent();
}

void ProjectInspector::actSaveProjectAs()
{
    if (m_editor->project())
        saveAs();
}

void ProjectInspector::componentAdd()
{
    m_editor->addComponent();
}

// Asks first and lets the close be refused; once past the question, everything that shows the
// project is closed before the project itself. The window object survives, so its members are left
// in a state from which it can be used again.
void ProjectInspector::closeEvent(QCloseEvent *event)
{
    QPointer<ProjectInspector> self(this);
    if (!maybeSave(QStringLiteral("Закрытие проекта"))) {
        if (self)
            event->ignore();
        return;
    }
    // Before the windows close: closeObjectInspector removes the dock, and its place would then be
    // missing from the saved state.
    saveSettings();
    closeProjectCheckWdg();
    closeVisualEditor();
    closeObjectInspector();
    closeTemplateEditor();
    m_editor->closeProject();
    // Reset after the project is closed, so that closing the window a second time asks nothing.
    m_changed = false;
    projectInfoRefresh();
    event->accept();
}

// Help for the property selected in the object inspector when there is one, otherwise for the
// class of the current component. With neither, both names are empty.
void ProjectInspector::showHelp()
{
    if (m_objectInspector) {
        showClassHelp(m_objectInspector->currentClassName(), m_objectInspector->currentPropertyName());
        return;
    }
    Component *current = m_editor->currentComponent();
    showClassHelp(current ? QString::fromLatin1(current->metaObject()->className()) : QString(), QString());
}

void ProjectInspector::showAboutWdg()
{
    AboutWidget about(this);
    WemModal::exec(&about);
}

// Makes the object inspector and its dock at the first call and afterwards only brings a hidden
// dock back. The inspector is bound to the project and selection model of the moment it is made,
// which is why loads close it.
void ProjectInspector::openObjectInspector()
{
    if (!m_objectInspector) {
        m_objectInspector = new WemObjectInspector(nullptr, m_settings);
        connect(m_inspectorFocus, &QShortcut::activated, m_objectInspector, &WemObjectInspector::setFocusFromF11);
        connect(m_objectInspector, &WemObjectInspector::dataCahnged, this, &ProjectInspector::projectChangedSet);
        m_objectInspector->setInfoHints(m_infoHints.get());
        m_objectInspector->setProject(m_editor->project());
        m_objectInspector->setSelectionModel(m_editor->selectionModel());
        m_objectInspector->show();
        m_objectInspectorDock = new QDockWidget(m_objectInspector->windowTitle(), this);
        // Qt finds a dock in the saved window state by its object name; changing it would lose the
        // place users have stored.
        m_objectInspectorDock->setObjectName(QStringLiteral("dockObjectInspector"));
        // DockWidgetClosable is left out, so the dock shows no close button.
        m_objectInspectorDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        m_objectInspectorDock->setAllowedAreas(Qt::AllDockWidgetAreas);
        m_objectInspectorDock->setWidget(m_objectInspector);
        // False when the restored state holds no place for this dock; it then goes to the top
        // area.
        if (!restoreDockWidget(m_objectInspectorDock))
            addDockWidget(Qt::TopDockWidgetArea, m_objectInspectorDock);
    }
    if (!m_objectInspectorDock->isVisible()) {
        m_objectInspectorDock->show();
        m_objectInspectorDock->setFloating(false);
    }
}

void ProjectInspector::closeObjectInspector()
{
    if (!m_objectInspector)
        return;
    // This takes the dock out of the layout and hides it but does not delete it.
    removeDockWidget(m_objectInspectorDock);
    m_objectInspector->close();
    // The inspector goes before the dock: setWidget made it the dock's child, so deleting the dock
    // first would destroy it as well.
    delete m_objectInspector;
    delete m_objectInspectorDock;
}

// Makes the template dialog once, working on the same editor as the tree, and shows it again on
// later calls.
void ProjectInspector::openTemplateEditor()
{
    if (!m_templateDialog) {
        m_templateDialog = new TemplateDialog(nullptr);
        m_templateDialog->setProjectEditor(m_editor);
        // Made while the visual editor is open, it floats above it as this window does.
        if (m_visualEditor)
            backgroundEditorActivate(m_visualEditor);
    }
    m_templateDialog->show();
}

void ProjectInspector::closeTemplateEditor()
{
    delete m_templateDialog.data();
}

TemplateDialog *ProjectInspector::templateDialog() const
{
    return m_templateDialog;
}

// One designer is kept and shown again, with whatever it has open, independently of the project
// being edited.
void ProjectInspector::runReportEditor()
{
    // An empty file name: the designer opens its own most recent report.
    if (!m_designer)
        m_designer = new ReportInspector(nullptr, m_settings, QString());
    m_designer->show();
}

ReportInspector *ProjectInspector::reportDesigner() const
{
    return m_designer;
}

VisualEditor *ProjectInspector::visualEditor() const
{
    return m_visualEditor;
}

ProjectCheck *ProjectInspector::projectCheck() const
{
    return m_projectCheck;
}

// These shortcuts work per window, so a key such as F5 reaches its action only in a window that
// holds it. Adding the shared actions here makes them work in the visual editor too.
void ProjectInspector::addEditorActions(QWidget *window)
{
    window->addActions({m_new, m_open, m_save, m_saveAs, m_run, m_reportDesigner, m_help, m_find, m_findNext});
}

// Shows the given component in the visual editor, making and connecting the editor only when there
// is none. An existing one just gets the new root, so its signals are not connected twice. A null
// root does nothing.
void ProjectInspector::openVisualEditor(Component *root)
{
    if (!root)
        return;
    if (!m_visualEditor) {
        m_visualEditor = new VisualEditor(nullptr);
        m_visualEditor->init(m_editor, m_settings);
        addEditorActions(m_visualEditor);
        connect(m_visualEditor, &VisualEditor::winActivate, this, &ProjectInspector::backgroundEditorActivate);
        connect(m_visualEditor, &VisualEditor::winClose, this, &ProjectInspector::backgroundEditorClose);
        connect(m_visualEditor, &VisualEditor::dataChanged, this, &ProjectInspector::objectDataChange);
        connect(m_visualEditor, &VisualEditor::execObjectEditor, this, &ProjectInspector::openObjectInspector);
        connect(m_visualEditor, &VisualEditor::execTemplateEditor, this, &ProjectInspector::openTemplateEditor);
    }
    m_visualEditor->setRoot(root);
    m_visualEditor->show();
}

void ProjectInspector::closeVisualEditor()
{
    if (!m_visualEditor)
        return;
    VisualEditor *editor = m_visualEditor;
    // Cleared before the release and the close, so code that runs during them already finds no
    // visual editor. Should the close emit winClose, the second release changes nothing, because
    // the windows no longer have this parent.
    m_visualEditor = nullptr;
    // Released first: a window kept above the editor is its child, and would go with it.
    backgroundEditorClose(editor);
    editor->close();
    delete editor;
}

// Brings the current component's screen to the front, opening the visual editor if needed. Does
// nothing for a component that is not visual or has no project widget behind it, so it can be
// connected to every double click in the tree.
void ProjectInspector::showVisualComponent()
{
    auto *visual = qobject_cast<VisBase *>(m_editor->currentComponent());
    VisualProject *screens = visual ? visual->visualProject() : nullptr;
    if (!screens || !screens->projectWidget())
        return;
    // An editor whose screens went (deleted in the tree) takes the new ones.
    if (!m_visualEditor || !m_visualEditor->root())
        openVisualEditor(screens);
    if (!m_visualEditor)
        return;
    if (m_visualEditor->isHidden())
        m_visualEditor->show();
    // The component's widget sits somewhere inside a screen, so the window around it is the one to
    // activate.
    if (QWidget *w = visual->widget())
        w->window()->activateWindow();
}

void ProjectInspector::objectDataChange()
{
    projectChangedSet();
    // A move or a resize on the screens shows in the inspected rows at once.
    if (m_objectInspector)
        m_objectInspector->refreshData();
}

// Puts this window and the template dialog above the activated one by making them its children,
// since a window system keeps a child dialog over its parent.
void ProjectInspector::backgroundEditorActivate(QWidget *win)
{
    changeParentWidget(this, win, false);
    changeParentWidget(m_templateDialog, win, false);
}

void ProjectInspector::backgroundEditorClose(QWidget *win)
{
    changeParentWidget(this, win, true);
    changeParentWidget(m_templateDialog, win, true);
}

// Moves a window under a new parent, or with parentClose releases it from that parent. A null
// window is ignored, which covers a template dialog that was never made.
void ProjectInspector::changeParentWidget(QWidget *win, QWidget *parent, bool parentClose)
{
    if (!win)
        return;
    // QWidget::setParent hides the widget, so its visibility is noted here and restored at the
    // end.
    const bool wasVisible = win->isVisible();
    if (parentClose) {
        // Releases only from the parent that is closing: if the window has since moved above B,
        // the closing of A leaves it there.
        if (win->parentWidget() != parent)
            return;
        win->setParent(nullptr);
    } else {
        // A window cannot be kept above itself or above one of its own children.
        if (!parent || win->parentWidget() == parent || win == parent || win->isAncestorOf(parent))
            return;
        // Qt::Dialog keeps it a window of its own; without a window flag it would be embedded
        // inside the parent.
        win->setParent(parent, windowFlags() | Qt::Dialog);
    }
    if (wasVisible)
        win->show();
}

// Chooses where a search runs: the active window if it is a screens window, otherwise the visual
// editor's root widget, or null without an editor.
QWidget *ProjectInspector::searchScope()
{
    if (auto *active = qobject_cast<VisualProjectWidget *>(QApplication::activeWindow()))
        return active;
    return m_visualEditor ? m_visualEditor->rootWidget() : nullptr;
}

void ProjectInspector::findVisualComponent()
{
    // The search is started by emitting the screens' own signal. The cast gives null for a null
    // scope or a root of another kind, and then nothing happens.
    if (auto *screens = qobject_cast<VisualProjectWidget *>(searchScope()))
        emit screens->findVisComp();
}

void ProjectInspector::findNextVisualComponent()
{
    if (auto *screens = qobject_cast<VisualProjectWidget *>(searchScope()))
        emit screens->findNextVisComp();
}

void ProjectInspector::checkProject()
{
    if (!m_projectCheck)
        m_projectCheck = new ProjectCheck(nullptr, m_settings);
    // Set at each call, since the editor may have replaced its selection model since the check
    // window was last shown.
    m_projectCheck->setSelectionModel(m_editor->selectionModel());
    m_projectCheck->show();
}

void ProjectInspector::closeProjectCheckWdg()
{
    // Only closes the window; the pointer is kept, so the next check can reuse the object if the
    // close did not delete it.
    if (m_projectCheck)
        m_projectCheck->close();
}
