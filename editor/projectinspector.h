#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class Component;
class ProjectCheck;
class ProjectEditor;
class QDockWidget;
class QAbstractItemModel;
class QAction;
class QItemSelectionModel;
class QLabel;
class QMenu;
class QSettings;
class QShortcut;
class ReportInspector;
class TemplateDialog;
class WemInfoHints;
class WemObjectInspector;
class VisualEditor;
class WemProject;
class WemTreeView;

// "Инспектор проекта", the main window of the project editor: the tree of the project
// being edited, the menus, the tree's context menu and the shortcuts of the editing
// operations, the recently opened files and the mark of unsaved changes (the file name
// in bold). The editing itself is the ProjectEditor's, which the window owns.
//
// No work is lost silently: a save that fails says why and keeps the mark, and it cancels
// the New, Load or close that asked for it; a project without a file name is saved
// through "Сохранить как...".
class ProjectInspector : public QMainWindow
{
    Q_OBJECT
public:
    ProjectInspector(QWidget *parent, QSettings *settings, QString projectPath);
    ~ProjectInspector() override;

    // The editor's project; null when there is none.
    WemProject *project() const;
    ProjectEditor *editor() const { return m_editor; }
    WemTreeView *treeView() const { return m_treeView; }
    QLabel *infoLabel() const { return m_infoLabel; }
    QMenu *recentMenu() const { return m_recentMenu; }
    bool isChanged() const { return m_changed; }
    QStringList recentFiles() const { return m_recentFiles; }
    // The window's action of that text (as the menus show it); null when none.
    QAction *action(const QString &text) const;
    // The object inspector and its dock; null until first opened and after New, a load or
    // the close of the window.
    WemObjectInspector *objectInspector() const;
    QDockWidget *objectInspectorDock() const;
    WemInfoHints *infoHints() const { return m_infoHints.get(); }

    // Re-reads the settings (the tree font, the object inspector's fonts, the visual
    // editor's grid).
    void applySettings();

    // The companion windows; null until first used.
    VisualEditor *visualEditor() const;
    ProjectCheck *projectCheck() const;
    // The report designer: made by the first F7, then only shown again; it stays open
    // when this window closes.
    ReportInspector *reportDesigner() const;
    // "Шаблон": made by its first use, deleted when this window closes.
    TemplateDialog *templateDialog() const;

signals:
    void runProject();
    void editAppSettings();

public slots:
    void setModel(QAbstractItemModel *model, QItemSelectionModel *selectionModel);
    // Opens the project without the save question.
    void openProject(QString strPath);

private slots:
    void actNewProject();
    void actLoadProjectWithSelect();
    void actLoadProjectOnHistory();
    void actSaveProject();
    void actSaveProjectAs();
    void projectChangedSet();
    void projectChangedReset();
    void projectInfoRefresh();
    void componentAdd();
    void createPopUpMenu(QPoint pos);

    // The visual editor, the search on its screens and the project check.
    void showVisualComponent();
    QWidget *searchScope();
    void findVisualComponent();
    void findNextVisualComponent();
    void openVisualEditor(Component *root);
    void closeVisualEditor();
    void objectDataChange();
    void backgroundEditorActivate(QWidget *win);
    void backgroundEditorClose(QWidget *win);
    void changeParentWidget(QWidget *win, QWidget *parent, bool parentClose);
    void checkProject();
    void closeProjectCheckWdg();

    // The help, the about box, the object inspector, the template dialog and the report
    // designer.
    void showHelp();
    void showAboutWdg();
    void openObjectInspector();
    void closeObjectInspector();
    void openTemplateEditor();
    void closeTemplateEditor();
    void runReportEditor();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void loadSettings();
    void saveSettings();
    void createActions();
    void createMenus();
    void addRecentFile(const QString &path);
    void updateRecentFilesMenu();
    // False when the user cancelled or the save failed: what asked must not go on.
    bool maybeSave(const QString &title);
    // The save question of a load, then the companion windows closed; false to stop.
    bool readyToLoad();
    // Saves under the project's name, or asks for one; false when nothing was saved.
    bool saveCurrent();
    bool saveAs();
    void saveFailed();
    void loadAndRemember(const QString &path);
    // The window's file, run and search actions also work while the visual editor is active.
    void addEditorActions(QWidget *window);

    QSettings *m_settings;
    QString m_projectPath;
    ProjectEditor *m_editor = nullptr;
    bool m_changed = false;
    QStringList m_recentFiles;
    WemTreeView *m_treeView = nullptr;
    QLabel *m_infoLabel = nullptr;
    QMenu *m_recentMenu = nullptr;

    QAction *m_new = nullptr;
    QAction *m_open = nullptr;
    QAction *m_save = nullptr;
    QAction *m_saveAs = nullptr;
    QAction *m_template = nullptr;
    QAction *m_add = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_cut = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QAction *m_copyToClipboard = nullptr;
    QAction *m_pasteFromClipboard = nullptr;
    QAction *m_up = nullptr;
    QAction *m_down = nullptr;
    QAction *m_toFront = nullptr;
    QAction *m_toBack = nullptr;
    QAction *m_properties = nullptr;
    QAction *m_show = nullptr;
    QAction *m_run = nullptr;
    QAction *m_reportDesigner = nullptr;
    QAction *m_check = nullptr;
    QAction *m_settingsAction = nullptr;
    QAction *m_help = nullptr;
    QAction *m_about = nullptr;
    QAction *m_find = nullptr;
    QAction *m_findNext = nullptr;
    QShortcut *m_equipmentFind = nullptr;
    QShortcut *m_equipmentNext = nullptr;
    QShortcut *m_inspectorFocus = nullptr;
    std::unique_ptr<WemInfoHints> m_infoHints;
    QPointer<WemObjectInspector> m_objectInspector;
    QPointer<QDockWidget> m_objectInspectorDock;

    QPointer<VisualEditor> m_visualEditor;
    QPointer<ProjectCheck> m_projectCheck;
    QPointer<ReportInspector> m_designer;
    QPointer<TemplateDialog> m_templateDialog;
};
