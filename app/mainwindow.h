#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class ProjectInspector;
class QLabel;
class ReportInspector;
class QSettings;
class QVBoxLayout;
class WemGlobalOptions;
class WemProject;
class WemSystemLogger;
class WemTimer;

// The program-wide settings "wem.ini" in the working folder; null until the main
// window's start-up step has opened it, and when it may not be opened (no regular file).
// Dialogs keep their geometry there.
QSettings *applicationSettings();
// Program-wide folders, read from "wem.ini" at start-up (the images folder is
// imagesPath, app/wemimagebox.h).
extern QString helpPath;
extern QString templatesPath;

// The first window of the program. It shows the splash, and one second after it was
// first shown reads "wem.ini", fills the class registry and hands over to the report
// designer, a project run at once, or the project inspector; from then on it stays
// hidden, runs projects and holds the program settings. It registers the program's
// global options, whose project is the one it started last. Started as the report
// designer alone, the program ends when the designer's window closes; a run that ends
// with no window of the program left, or an auto-run that fails to load, ends it too.
//
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void setProjectFile(const QString &path);
    QString projectFile() const { return m_projectFile; }
    // Only switches auto-run on; the settings may still switch it on later.
    void setAutorun(bool on);
    int autorun() const { return m_autorun; }
    void setReportEditorOnly(bool on);
    bool reportEditorOnly() const { return m_reportEditorOnly; }

    // Runs a project: the file at path, or, when edited is given, a temporary copy of the
    // project being edited. The started project runs on its own and ends itself; null
    // when it could not be loaded (the loader has told the user why).
    WemProject *runProject(const QString &path, WemProject *edited);
    // Saves the edited project by pages to "editproject.vpr" in the temporary folder and
    // loads that copy into project, which keeps the edited project's file name.
    bool loadTemporaryCopy(WemProject *edited, WemProject *project);
    // "temp" in the working folder of "wem.ini": the program's own folder may be
    // read-only.
    QString temporaryFolder() const;

    // Null as applicationSettings() is.
    QSettings *settings() const { return m_settings; }
    WemSystemLogger *systemLogger() const { return m_systemLogger; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *pictureLabel() const { return m_picture; }
    // The project inspector once opened; null before.
    ProjectInspector *inspector() const;
    // The report designer of the designer-only start; null otherwise and once closed.
    ReportInspector *reportDesigner() const;

public slots:
    // The program is told to end (a signal from the system): every running project ends
    // without asking, its users logged out and its settings saved, windows left open
    // end as closed, and the event loop quits: with code 1 after a failed auto-run, so
    // that whoever started the station can tell it from a run that ended well; else 0.
    void endWork();

signals:
    // No window of the program is left to show: the auto-run failed to load, the designer
    // of the designer-only start was closed, or a run ended and no other runs or windows
    // are left. The program is to end as when told by the system (endWork).
    void nothingToShow();
    // A project was loaded and started by runProject.
    void projectStarted(WemProject *project);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void showLogMessage(QString mess);
    void startup();
    void openProjectInspector();
    void closeProjectInspector();
    void openReportDesigner();
    void showApplicationSettings();
    void editWorkedProject();
    // Runs a copy of the project being edited (saved by pages under temporaryFolder()).
    void runCurrentProject();

private:
    void loadSettings();
    void runFailed(const QString &path);
    // A project started here has gone.
    void runEnded();

    QVBoxLayout *m_layout;
    QLabel *m_picture;
    QLabel *m_status;
    QSettings *m_settings = nullptr;
    int m_autorun = 0;
    bool m_firstShow = true;
    bool m_reportEditorOnly = false;
    // What the event loop ends with.
    int m_exitCode = 0;
    QPointer<ProjectInspector> m_inspector;
    QPointer<ReportInspector> m_reportDesigner;
    QList<QPointer<WemProject>> m_projects; // the runs started here
    WemSystemLogger *m_systemLogger;
    WemTimer *m_startTimer;
    WemGlobalOptions *m_globalOptions;
    QString m_projectFile;
};
