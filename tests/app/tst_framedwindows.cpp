// The windows of the station and of the report designer as a real window manager frames
// them on a station's smallest screen, 1024 x 768: restored, opened at their own sizes or
// at a project's, each whole on the screen with its title bar, by which it is moved.
// Runs on a virtual X server of its own (scripts/xserver.sh) under openbox, which the test
// starts before it connects, as a station's desktop runs before the program; the frame
// comes from the manager only after the window is shown.

#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "app/wemproject.h"
#include "core/processcontroller.h"
#include "messages/graphwdg.h"
#include "messages/tagslistwdg.h"
#include "reports/designer/reporteditor.h"
#include "reports/designer/reportinspector.h"
#include "reports/designer/reportvisualeditor.h"
#include "reports/page/visreportpagewdg.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QElapsedTimer>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include <functional>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long a window manager on a loaded machine may take to start or to frame a window.
constexpr int managerMs = 60000;
// How long a framed window may take to come whole onto the screen: the fit follows the
// frame at once, one pass of the event loop and one request to the manager.
constexpr int refitMs = 10000;

QString inWorkDir(const QString &relative)
{
    return QDir(wemtest::workDir()).filePath(relative);
}

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QMargins frameOf(const QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

QString describe(const QWidget *window)
{
    const QRect frame = window->windowHandle() ? window->windowHandle()->frameGeometry() : QRect();
    return QStringLiteral("'%1': frame %2,%3 %4x%5 on %6x%7")
        .arg(window->windowTitle())
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(screenArea().width())
        .arg(screenArea().height());
}

// Framed by the manager and whole on the screen, title bar and borders included.
bool framedOnTheScreen(const QWidget *window)
{
    return window->isVisible() && window->windowHandle() && !frameOf(window).isNull()
        && screenArea().contains(window->windowHandle()->frameGeometry());
}

// A project root "NewProject" with the screens "Screens" under it, its settings in
// "framed.project.ini" of the working folder, holding the given "group/key" values.
struct Plant
{
    QPointer<WemProject> root = new WemProject;
    VisualProject *screens = new VisualProject;
    QString ini = inWorkDir(QStringLiteral("framed.project.ini"));

    explicit Plant(const QVariantMap &iniValues = QVariantMap())
    {
        root->setFileName(inWorkDir(QStringLiteral("framed.xml")));
        screens->setObjectName(QStringLiteral("Screens"));
        root->addChild(screens);
        QFile::remove(ini);
        QSettings settings(ini, QSettings::IniFormat);
        for (auto it = iniValues.constBegin(); it != iniValues.constEnd(); ++it)
            settings.setValue(it.key(), it.value());
    }
    ~Plant()
    {
        if (root && root->controller()->isRunning())
            root->workStop();
        delete root;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVariant saved(const QString &key) const
    {
        QSettings settings(ini, QSettings::IniFormat);
        return settings.value(QStringLiteral("NewProject_Screens/") + key);
    }
};

using Opener = std::function<QWidget *(std::function<void()> &cleanUp)>;

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestFramedWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(screenArea().size(), QSize(1024, 768));
        // The manager frames windows.
        QWidget probe;
        probe.setWindowTitle(QStringLiteral("Проба"));
        probe.setGeometry(100, 100, 200, 100);
        probe.show();
        QTRY_VERIFY_WITH_TIMEOUT(!frameOf(&probe).isNull(), managerMs);
    }

    // The main window restored from the operator place's settings: its title bar on the
    // screen; one that lay on the screen keeps its size, and saves it at the end.
    void aRestoredMainWindowLiesOnTheScreenFramed_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("keepsItsSize");
        QTest::newRow("the whole screen") << QRect(0, 0, 1024, 768) << false;
        QTest::newRow("saved on a larger screen") << QRect(0, 0, 1280, 900) << false;
        QTest::newRow("against the top") << QRect(200, 0, 600, 400) << true;
        QTest::newRow("on the screen") << QRect(100, 100, 600, 400) << true;
    }
    void aRestoredMainWindowLiesOnTheScreenFramed()
    {
        QFETCH(QRect, stored);
        QFETCH(bool, keepsItsSize);
        Plant plant({{"NewProject_Screens/Geometry", stored}});
        plant.root->start(nullptr);
        QWidget *window = plant.screens->projectWidget();
        QTRY_VERIFY_WITH_TIMEOUT(!frameOf(window).isNull(), managerMs);
        QTRY_VERIFY2_WITH_TIMEOUT(framedOnTheScreen(window), qPrintable(describe(window)), refitMs);
        if (keepsItsSize)
            QCOMPARE(window->size(), stored.size());
        plant.root->workStop();
        if (keepsItsSize)
            QCOMPARE(plant.saved(QStringLiteral("Geometry")).toRect().size(), stored.size());
    }

    // A project whose own size is larger than the station's screen, at its first start
    // there (nothing restored): its window, "Выход" at its foot, on the screen; the project
    // keeps its size.
    void aProjectsOwnSizeIsFittedAtItsFirstStart()
    {
        Plant plant;
        plant.screens->setSize(QSize(1280, 900));
        plant.root->start(nullptr);
        QWidget *window = plant.screens->projectWidget();
        QTRY_VERIFY_WITH_TIMEOUT(!frameOf(window).isNull(), managerMs);
        QTRY_VERIFY2_WITH_TIMEOUT(framedOnTheScreen(window), qPrintable(describe(window)), refitMs);
        QCOMPARE(plant.screens->size(), QSize(1280, 900));
    }

    // The operator's trend and archive windows and the report designer's windows, opened
    // as the program opens them: each whole on the screen, title bar included.
    void eachWindowOpensFramedOnTheScreen_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("Графики") << Opener([](std::function<void()> &) { return new GraphWdg; });
        QTest::newRow("Архив") << Opener([](std::function<void()> &) { return new TagsListWdg; });
        QTest::newRow("Редактор отчёта at 840 x 768") << Opener([](std::function<void()> &cleanUp) {
            auto settings = std::make_shared<QSettings>(inWorkDir(QStringLiteral("visual.ini")), QSettings::IniFormat);
            settings->clear();
            settings->setValue(QStringLiteral("ReportVisualEditor/Geometry"), QRect(0, 0, 840, 768));
            auto editor = std::make_shared<ReportEditor>();
            editor->newReport();
            auto *visual = new ReportVisualEditor;
            visual->setEditor(editor.get(), settings.get());
            cleanUp = [editor, settings] {};
            return visual;
        });
        QTest::newRow("Редактор отчёта at its own size") << Opener([](std::function<void()> &cleanUp) {
            auto settings = std::make_shared<QSettings>(inWorkDir(QStringLiteral("visual.ini")), QSettings::IniFormat);
            settings->clear();
            auto editor = std::make_shared<ReportEditor>();
            editor->newReport();
            auto *visual = new ReportVisualEditor;
            visual->setEditor(editor.get(), settings.get());
            cleanUp = [editor, settings] {};
            return visual;
        });
        QTest::newRow("the report run by F5") << Opener([](std::function<void()> &cleanUp) {
            auto settings = std::make_shared<QSettings>(inWorkDir(QStringLiteral("designer.ini")), QSettings::IniFormat);
            settings->clear();
            auto inspector = std::make_shared<ReportInspector>(nullptr, settings.get(), QString());
            inspector->RunReport();
            QWidget *page = inspector->lastRunWindow();
            if (page)
                page->setAttribute(Qt::WA_DeleteOnClose, false);
            cleanUp = [inspector, settings] {};
            return page;
        });
    }
    void eachWindowOpensFramedOnTheScreen()
    {
        QFETCH(Opener, open);
        std::function<void()> cleanUp;
        std::unique_ptr<QWidget> window(open(cleanUp));
        QVERIFY(window);
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(!frameOf(window.get()).isNull(), managerMs);
        QTRY_VERIFY2_WITH_TIMEOUT(framedOnTheScreen(window.get()), qPrintable(describe(window.get())), refitMs);
        window.reset();
        cleanUp = nullptr;
    }
};

namespace {

// Starts openbox on the test's display and waits, by real time, until it says it manages
// the screen (its check window on the root); the process, or 0 when it does not come.
pid_t startWindowManager()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const pid_t manager = fork();
    if (manager == 0) {
        execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
        _exit(127);
    }
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    QElapsedTimer waited;
    waited.start();
    bool up = false;
    while (manager > 0 && !up && waited.elapsed() < managerMs && waitpid(manager, nullptr, WNOHANG) == 0) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &data)
                == Success
            && data) {
            up = count > 0;
            XFree(data);
        }
        if (!up)
            usleep(50 * 1000);
    }
    XCloseDisplay(display);
    if (manager > 0 && !up) {
        kill(manager, SIGTERM);
        waitpid(manager, nullptr, 0);
        return 0;
    }
    return manager;
}

} // namespace

int main(int argc, char *argv[])
{
    wemtest::initProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    const pid_t manager = startWindowManager();
    if (!manager) {
        fprintf(stderr, "openbox (scripts/common.sh) does not start\n");
        return 1;
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        wemtest::initApplication();
        TestFramedWindows tc;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&tc, argc, argv);
    }
    kill(manager, SIGTERM);
    waitpid(manager, nullptr, 0);
    return result;
}
#include "tst_framedwindows.moc"
