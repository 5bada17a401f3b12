#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QAction;
class QDockWidget;
class QItemSelectionModel;
class QLabel;
class QMenu;
class QSettings;
class QTreeView;
class ReportEditor;
class ReportObjectInspector;
class ReportVisualEditor;
class VisReportPageWdg;

// "Инспектор отчёта", the report designer's main window: the tree of the template being
// edited under the name of its file (bold while it has unsaved changes), the file, edit
// and run menus, the recent files, and on demand the object inspector (in a dock) and
// the visual editor. The editing itself is its controller's.
//
// No work is lost silently: a save that fails says why and keeps the mark, and it
// cancels the New, Open or close that asked for it; a template without a file name is
// saved through "Сохранить как...". An Open that fails says why and keeps the open
// template.
class ReportInspector : public QMainWindow
{
    Q_OBJECT
public:
    ReportInspector(QWidget *parent, QSettings *settings, const QString &fileName);
    ~ReportInspector() override;

    ReportEditor *controller() const { return m_editor; }
    QTreeView *treeView() const { return m_treeView; }
    QLabel *fileLabel() const { return m_fileLabel; }
    QMenu *recentMenu() const { return m_recentMenu; }
    QStringList recentFiles() const { return m_recentFiles; }
    bool isChanged() const { return m_changed; }
    ReportObjectInspector *objectInspector() const;
    QDockWidget *objectInspectorDock() const;
    ReportVisualEditor *visualEditor() const;
    // The page window of the last run; null before a run or once it was closed.
    VisReportPageWdg *lastRunWindow() const;
    // The window's action of that text; null when none.
    QAction *action(const QString &text) const;
    QObject *searchScope() const { return nullptr; }

    void loadSettings();
    void saveSettings();
    void applySettings();
    void addRecentFile(const QString &name);
    // True when what asked may go on: nothing to save, saved, or the user said No.
    bool askSave(const QString &title);
    void shareActions(QWidget *widget);

public slots:
    void setModel(QAbstractItemModel *model, QItemSelectionModel *selectionModel);
    void actNewProject();
    void actLoadProjectWithSelect();
    void actLoadProjectOnHistory();
    void actSaveProject();
    void actSaveProjectAs();
    void RunReport();
    void createPopUpMenu(QPoint pos);
    void projectChangedSet();
    void projectChangedReset();
    void projectInfoRefresh();
    void openObjectInspector();
    void closeObjectInspector();
    void openVisualEditor();
    void closeVisualEditor();
    void showVisualComponent();
    void backgroundEditorActivate(QWidget *win);
    void backgroundEditorClose(QWidget *win);
    void changeParentWidget(QWidget *win, QWidget *parent, bool parentClose);
    // What these should do is not decided: they do nothing.
    void findVisualComponent() {}
    void findNextVisualComponent() {}
    void showAboutWdg() {}
    void objectDataChange() {}

signals:
    // No host connects these yet.
    void runProject();
    void editAppSettings();
    void findInProject();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void rebuildRecentMenu();
    bool saveCurrent();
    bool saveAs();
    void saveFailed();
    // Tells why the template was not loaded, naming the file.
    void loadFailed(const QString &name);
    // Opens the file; on success the companion windows close, the file goes first in the
    // recent files and the mark is cleared; a failure says why.
    void openFile(const QString &name);

    bool m_changed = false;
    ReportEditor *m_editor = nullptr;
    QPointer<ReportObjectInspector> m_objectInspector;
    QPointer<QDockWidget> m_dock;
    QPointer<ReportVisualEditor> m_visualEditor;
    QPointer<VisReportPageWdg> m_lastRun;
    QSettings *m_settings;
    QStringList m_recentFiles;
    QLabel *m_fileLabel = nullptr;
    QTreeView *m_treeView = nullptr;
    QMenu *m_recentMenu = nullptr;
    QString m_fileName;

    QAction *m_new = nullptr;
    QAction *m_open = nullptr;
    QAction *m_save = nullptr;
    QAction *m_saveAs = nullptr;
    QAction *m_add = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_cut = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QAction *m_up = nullptr;
    QAction *m_down = nullptr;
    QAction *m_run = nullptr;
    QAction *m_find = nullptr;
    QAction *m_findNext = nullptr;
};
