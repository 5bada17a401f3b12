#ifndef WEM_TESTS_APP_FRAMEDWINDOWS_H
#define WEM_TESTS_APP_FRAMEDWINDOWS_H

// What the tests of windows framed by a real window manager share: the manager (openbox,
// started by the test before it connects, as a station's desktop runs before the program),
// the time it may take, and a plant whose main window is restored from its settings.

#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "app/wemproject.h"
#include "core/processcontroller.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace framed {

// How long a window manager on a loaded machine may take to start or to frame a window.
constexpr int managerMs = 60000;
// How long a framed window may take to come whole onto the screen: the fit follows the
// frame at once, one pass of the event loop and one request to the manager.
constexpr int refitMs = 10000;

inline QString inWorkDir(const QString &relative)
{
    return QDir(wemtest::workDir()).filePath(relative);
}

inline QMargins frameOf(const QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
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

// Starts openbox on the test's display and waits, by real time, until it says it manages
// the screen (its check window on the root); the process, or 0 when it does not come.
inline pid_t startWindowManager()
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

// Runs the test object on the xcb platform under openbox; the program's exit code.
template<class Test>
int runUnderWindowManager(int argc, char *argv[])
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
        Test tc;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&tc, argc, argv);
    }
    kill(manager, SIGTERM);
    waitpid(manager, nullptr, 0);
    return result;
}

} // namespace framed

#endif
