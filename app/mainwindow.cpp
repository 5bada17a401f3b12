/*
 * Runs the program from a splash window that decides what to open. The first show starts a
 * one-second timer; startup() then loads the settings, registers the component classes and opens
 * the report designer, runs a project or opens the project inspector. Running projects are kept in
 * m_projects, and the end of a project's controller leads to runEnded(), which emits nothingToShow
 * when no project or visible window is left. The settings store is shared with the inspector, the
 * designers and applicationSettings(), so it is loaded before they open.
 */
#include "app/mainwindow.h"

#include "admin/applicationsettingsdialog.h"
#include "app/wemglobaloptions.h"
#include "editor/projectinspector.h"
#include "app/wemimagebox.h"
#include "app/wemproject.h"
#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/settingsfile.h"
#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "core/wemsystemlogger.h"
#include "core/wemtimer.h"
#include "editor/projectbypages.h"
#include "reports/designer/reportinspector.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cerrno>
#include <sys/stat.h>

// These defaults hold until loadSettings() replaces them, with the same folders when the settings
// name no others.
QString helpPath = QStringLiteral("../wem-help/");
QString templatesPath = QStringLiteral("../wem-tmpl/");

namespace {

// Does not own the store: MainWindow does. The guarded pointer turns null when the store is
// deleted.
QPointer<QSettings> programSettings;

const int startupDelayMs = 1000;

// The folder part of a path up to and including its last separator of the platform;
// empty when it has none.
QString folderPart(const QString &path)
{
    const int at = path.lastIndexOf(QDir::separator());
    return at < 0 ? QString() : path.left(at + 1);
}

// Makes the folder with the folders above it that are missing; false with the system's
// reason in *why (a name in the way that is no folder says so).
bool makeFolderSayingWhy(const QString &folder, QString *why)
{
    // The path is made absolute and clean, so the search can start at index 1, past the leading
    // slash. For "/work/wem/temp" the loop makes "/work", "/work/wem" and then the whole path.
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    int from = 1;
    for (;;) {
        const int end = path.indexOf(QLatin1Char('/'), from);
        const QString part = end < 0 ? path : path.left(end);
        if (::mkdir(QFile::encodeName(part).constData(), 0777) != 0) {
            // Saved at once, because the QFileInfo check below may change errno.
            const int error = errno;
            // A folder that already exists is no failure, which also covers one made by another
            // program in the meantime. If a plain file has the name, ENOTDIR is reported, as "file
            // exists" would not tell what is wrong.
            if (error != EEXIST || !QFileInfo(part).isDir()) {
                *why = qt_error_string(error == EEXIST ? ENOTDIR : error);
                return false;
            }
        }
        if (end < 0)
            return true;
        from = end + 1;
    }
}

} // namespace

// Null until loadSettings() has run, and also when the store could not be opened; callers must
// check.
QSettings *applicationSettings()
{
    return programSettings;
}

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_picture(new QLabel(this))
    , m_status(new QLabel(this))
    , m_systemLogger(new WemSystemLogger(this))
    , m_startTimer(new WemTimer(this))
    , m_globalOptions(new WemGlobalOptions(this))
{
    WemGlobalOptions::setInstance(m_globalOptions);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    resize(800, 441);
    setAutoFillBackground(true);
    m_layout->setObjectName(QStringLiteral("verticalLayout_3"));
    m_layout->setSpacing(6);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_picture->setObjectName(QStringLiteral("label_3"));
    m_picture->setPixmap(QPixmap(QStringLiteral(":/images/splash.png")));
    m_status->setObjectName(QStringLiteral("lblInfo"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setText(QStringLiteral("..."));
    QPalette palette = m_status->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::black, Qt::SolidPattern));
    m_status->setPalette(palette);
    m_layout->addWidget(m_picture);
    m_layout->addWidget(m_status);
    setWindowTitle(QStringLiteral("MainWindow"));

    qApp->setWindowIcon(QIcon(QStringLiteral(":/images/appicon.ico")));
    // Russian texts are converted explicitly where 8-bit bytes are met (core/cp1251.h);
    // the program never changes the locale codec.
    connect(m_systemLogger, &WemSystemLogger::saveToLog, this, &MainWindow::showLogMessage);
    initClassLogger(QStringLiteral("./logs/"));
    setWindowFlags(Qt::SplashScreen);

    // Only prepared here; the first showEvent() starts it, so the splash is on screen before the
    // loading begins.
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(startupDelayMs);
    connect(m_startTimer, &WemTimer::timeout, this, &MainWindow::startup);
}

MainWindow::~MainWindow()
{
    closeProjectInspector();
    // The designer's destroyed signal is tied to nothingToShow. It is cut first, or deleting the
    // designer here would emit that signal from a window in the middle of its own destruction.
    if (m_reportDesigner) {
        disconnect(m_reportDesigner, nullptr, this, nullptr);
        delete m_reportDesigner;
    }
}

ProjectInspector *MainWindow::inspector() const
{
    return m_inspector;
}

ReportInspector *MainWindow::reportDesigner() const
{
    return m_reportDesigner;
}

void MainWindow::setProjectFile(const QString &path)
{
    m_projectFile = path;
}

// Can turn the autorun on but not off: false leaves m_autorun as it is, and a zero there lets
// loadSettings() take the stored value.
void MainWindow::setAutorun(bool on)
{
    if (on)
        m_autorun = 1;
}

void MainWindow::setReportEditorOnly(bool on)
{
    m_reportEditorOnly = on;
}

// Later shows must not start the program a second time, so the flag lets just the first one
// through.
void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    centerWidgetOnDesktop(this, 0);
    m_startTimer->start();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    closeProjectInspector();
    QWidget::closeEvent(event);
}

// Takes the event without passing it on; the splash has no context menu.
void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    Q_UNUSED(event)
}

void MainWindow::showLogMessage(QString mess)
{
    // The system log is shown nowhere yet.
    Q_UNUSED(mess)
}

void MainWindow::loadSettings()
{
    m_status->setText(QStringLiteral("wem.ini"));
    // A repeated load replaces the store, so pointers to the old one kept elsewhere would no
    // longer be valid.
    delete m_settings;
    // Without the file's store (it may not be opened) the windows keep no settings.
    m_settings = settingsfile::open(QDir::current().absoluteFilePath(QStringLiteral("wem.ini")), WEM_SENDER).release();
    // release() gave up the ownership, so the window takes it over as parent.
    if (m_settings)
        m_settings->setParent(this);
    programSettings = m_settings;
    if (m_settings && m_settings->status() != QSettings::NoError)
        logWarning(QStringLiteral("Файл настроек %1 не прочитан, берутся значения по умолчанию").arg(m_settings->fileName()),
                   WEM_SENDER);
    // Reads a key of the "MainWindow" group, or gives the default when there is no store.
    auto stored = [this](const QString &key, const QVariant &defaultValue) {
        return m_settings ? m_settings->value(QStringLiteral("MainWindow/") + key, defaultValue) : defaultValue;
    };
    // A value set before startup wins over the stored one; the same holds for m_reportEditorOnly
    // below.
    if (m_autorun == 0)
        m_autorun = stored(QStringLiteral("Autorun"), 0).toInt();
    imagesPath = stored(QStringLiteral("ImagesPath"), QStringLiteral("../Images/")).toString();
    helpPath = stored(QStringLiteral("HelpPath"), QStringLiteral("../wem-help/")).toString();
    templatesPath = stored(QStringLiteral("TemplatesPath"), QStringLiteral("../wem-tmpl/")).toString();
    if (!m_reportEditorOnly)
        m_reportEditorOnly = stored(QStringLiteral("ReportEditorOnly"), false).toBool();
}

void MainWindow::startup()
{
    m_status->setText(QStringLiteral("Загрузка настроек программы..."));
    loadSettings();
    registerComponentClasses();

    QString lastProject;
    // The first entry of the recent files is the last project. It serves as the project when none
    // was set, and as the source of a folder below.
    if (m_settings) {
        m_settings->beginReadArray(QStringLiteral("LastFiles"));
        m_settings->setArrayIndex(0);
        lastProject = m_settings->value(QStringLiteral("Name"), QString()).toString();
        m_settings->endArray();
    }
    if (m_projectFile.isEmpty())
        m_projectFile = lastProject;
    // A bare file name is looked for beside the last project: "b.vpr" with "/work/a.vpr" as the
    // last one gives "/work/b.vpr". With neither known the path stays empty, which runFailed()
    // reports.
    if (!m_projectFile.contains(QDir::separator()))
        m_projectFile.prepend(folderPart(lastProject));

    // The report editor goes before the autorun when both are set.
    if (m_reportEditorOnly) {
        openReportDesigner();
        hide();
    } else if (m_autorun != 0) {
        if (!runProject(m_projectFile, nullptr))
            runFailed(m_projectFile);
        hide();
    } else {
        openProjectInspector();
    }
}

// Loads a project from path or, when edited is given, from a temporary copy of it; path is then
// not used. Returns null on a failed load, after deleting the half-loaded project.
WemProject *MainWindow::runProject(const QString &path, WemProject *edited)
{
    m_systemLogger->toLog(QStringLiteral("start work...") + WemClock::now().toString(), WemClock::now(), InfoMessage,
                          QStringLiteral("main"));
    auto *project = new WemProject;
    const bool loaded = edited ? loadTemporaryCopy(edited, project) : loadProjectByPages(path, project, m_systemLogger);
    if (!loaded) {
        logWarning(QStringLiteral("Проект не запущен: %1").arg(edited ? edited->fileName() : path), WEM_SENDER);
        delete project;
        return nullptr;
    }
    // Connected before start(), so that a request the project makes while starting is not lost.
    connect(project, &WemProject::showApplicationSettings, this, &MainWindow::showApplicationSettings);
    connect(project, &WemProject::runEditor, this, &MainWindow::editWorkedProject);
    // The project's root carries its name; a project that goes takes "[ProjectName]" back to "???".
    m_globalOptions->projectRoot = project;
    project->start(nullptr);
    // Entries of deleted projects have turned null and are dropped before the new one joins the
    // list.
    m_projects.removeAll(nullptr);
    m_projects.append(project);
    // The project cuts its own connections when it stops; its controller goes with it.
    // Looked at once back in the event loop: the project's windows go after its root.
    connect(project->controller(), &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(this, &MainWindow::runEnded, Qt::QueuedConnection);
    });
    logInfo(QStringLiteral("Проект запущен: %1").arg(project->fileName()), WEM_SENDER);
    emit projectStarted(project);
    return project;
}

// Lies beside the settings file: "/work/wem.ini" gives "/work/temp". Without a store the current
// folder is the base.
QString MainWindow::temporaryFolder() const
{
    const QString base = m_settings ? QFileInfo(m_settings->fileName()).absolutePath() : QDir::currentPath();
    return base + QStringLiteral("/temp");
}

// Writes the edited project to a file and reads it back into the other object, so the run takes in
// unsaved edits and works on objects apart from those being edited. On failure the caller still
// owns project and deletes it.
bool MainWindow::loadTemporaryCopy(WemProject *edited, WemProject *project)
{
    if (!edited || !project)
        return false;
    const QString folder = temporaryFolder();
    QString folderWhy;
    if (!makeFolderSayingWhy(folder, &folderWhy)) {
        logError(QStringLiteral("Папка временной копии %1 не создана: %2").arg(folder, folderWhy), WEM_SENDER);
        WemModal::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("Ошибка"),
                             QStringLiteral("Не удалось создать папку ") + folder + QLatin1Char('\n') + folderWhy);
        return false;
    }
    const QString copy = folder + QStringLiteral("/editproject.vpr");
    QString why;
    if (!saveProjectByPages(copy, edited, m_systemLogger, &why)) {
        logError(QStringLiteral("Временная копия %1 не записана").arg(copy), WEM_SENDER);
        WemModal::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("Ошибка"),
                             QStringLiteral("Не удалось записать временную копию проекта ") + copy
                                 + QLatin1Char('\n') + why);
        return false;
    }
    if (!loadProjectByPages(copy, project, m_systemLogger))
        return false;
    // The run then goes under the name of the edited project's own file, not that of the temporary
    // copy.
    project->setFileName(edited->fileName());
    return true;
}

// Makes the inspector on first use and afterwards brings the same one forward; the project file is
// handed over only when it is made. The splash hides last, once the inspector is shown.
void MainWindow::openProjectInspector()
{
    if (!m_inspector) {
        m_inspector = new ProjectInspector(nullptr, m_settings, m_projectFile);
        connect(m_inspector, &ProjectInspector::runProject, this, &MainWindow::runCurrentProject);
        connect(m_inspector, &ProjectInspector::editAppSettings, this, &MainWindow::showApplicationSettings);
    }
    m_inspector->show();
    m_inspector->raise();
    hide();
}

void MainWindow::openReportDesigner()
{
    auto *designer = new ReportInspector(nullptr, m_settings, QString());
    // Alone, the designer is the program: when its window closes (after its save
    // question), the program ends.
    designer->setAttribute(Qt::WA_DeleteOnClose);
    connect(designer, &QObject::destroyed, this, &MainWindow::nothingToShow);
    m_reportDesigner = designer;
    designer->show();
}

// The inspector has no parent to delete it, so the window does. close() comes first to let it
// handle its close event while still whole.
void MainWindow::closeProjectInspector()
{
    if (!m_inspector)
        return;
    m_inspector->close();
    delete m_inspector;
}

void MainWindow::endWork()
{
    // Nobody is there to answer any more: every window ends as if closed.
    WemModal::setAnswerer([](QDialog *) { return 0; });
    // Rejecting the open dialogs lets the modal loops waiting on them return before the projects
    // are ended.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *dialog = qobject_cast<QDialog *>(window);
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
    // Told to end, the designers keep their windows' places and recent files: the one of
    // the stand-alone report editor and the one the project inspector opened.
    if (m_reportDesigner)
        m_reportDesigner->saveSettings();
    if (m_inspector && m_inspector->reportDesigner())
        m_inspector->reportDesigner()->saveSettings();
    // Works on a copy, since ending a project may change m_projects. An entry is checked at its
    // turn, because the end of one project may have deleted another.
    const QList<QPointer<WemProject>> projects = m_projects;
    for (const QPointer<WemProject> &project : projects) {
        if (project)
            project->endWork();
    }
    // The code is 1 after a failed autorun, set in runFailed().
    QCoreApplication::exit(m_exitCode);
}

void MainWindow::runCurrentProject()
{
    if (!m_inspector || !m_inspector->project())
        return;
    // The path stays empty, as the inspector's project itself is the source.
    if (!runProject(QString(), m_inspector->project()))
        logWarning(QStringLiteral("Редактируемый проект не запущен"), WEM_SENDER);
}

void MainWindow::runFailed(const QString &path)
{
    // A named file that did not load has had its box from the loader, which says what and
    // where; a second box, or the inspector reading the same file again, tells nothing new.
    if (path.isEmpty())
        WemModal::messageBox(nullptr, QMessageBox::Critical, QStringLiteral("Ошибка"),
                             QStringLiteral("Проект не запущен: файл проекта не задан"));
    logWarning(QStringLiteral("Автозапуск не состоялся, программа завершается"), WEM_SENDER);
    // Set before the signal, so that a listener that ends the program through endWork() already
    // exits with it.
    m_exitCode = 1;
    emit nothingToShow();
}

// Runs once per ended controller, so with two projects the first end finds the other still in the
// list and returns.
void MainWindow::runEnded()
{
    m_projects.removeAll(nullptr);
    if (!m_projects.isEmpty())
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        const Qt::WindowType type = window->windowType();
        // Tooltips and popups do not count: they pass by themselves and would keep the program
        // running with nothing to work in.
        if (window->isVisible() && type != Qt::ToolTip && type != Qt::Popup)
            return;
    }
    logInfo(QStringLiteral("Работа проекта окончена, окон программы не осталось: программа завершается"), WEM_SENDER);
    emit nothingToShow();
}

void MainWindow::showApplicationSettings()
{
    auto *dialog = new ApplicationSettingsDialog(nullptr);
    dialog->setSettings(m_settings);
    dialog->setModal(true);
    // Other events run while the dialog is open and may delete this window; members are touched
    // afterwards only if it still lives.
    QPointer<MainWindow> self(this);
    const int result = WemModal::exec(dialog);
    delete dialog;
    if (self && result == QDialog::Accepted && m_inspector)
        m_inspector->applySettings();
}

void MainWindow::editWorkedProject()
{
    // Acts only as a slot of a project's signal: called directly, sender() is null and nothing
    // opens.
    if (qobject_cast<WemProject *>(sender()))
        openProjectInspector();
}

