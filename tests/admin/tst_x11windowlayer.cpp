#include "tests/support/wemtest.h"

#include "admin/processes/winprocess.h"
#include "admin/processes/x11windowlayer.h"

#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Runs on a virtual X server of its own (scripts/xserver.sh) against windows the test
// opens. No window manager runs there: the test plays its part where it needs one (an
// iconified window).
namespace {

const QString title = QStringLiteral("Справка wem");

struct XDisplay
{
    Display *display = XOpenDisplay(nullptr);
    ~XDisplay()
    {
        if (display)
            XCloseDisplay(display);
    }
    bool viewable(Window window)
    {
        XWindowAttributes attributes;
        XSync(display, False);
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }
    // What a window manager does to iconify a window: unmap it and say so in WM_STATE.
    void iconify(Window window)
    {
        const Atom wmState = XInternAtom(display, "WM_STATE", False);
        long state[2] = {IconicState, None};
        XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(state), 2);
        XUnmapWindow(display, window);
        XSync(display, False);
    }
};

} // namespace

class TstX11WindowLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_window.setWindowTitle(title);
        m_window.resize(200, 100);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void findsAWindowByItsWholeTitleIgnoringCase_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << title << true;
        QTest::newRow("other case") << title.toUpper() << true;
        QTest::newRow("part") << QStringLiteral("Справка") << false;
        QTest::newRow("longer") << title + " 2" << false;
        QTest::newRow("empty") << QString() << false;
    }

    void findsAWindowByItsWholeTitleIgnoringCase()
    {
        QFETCH(QString, caption);
        QFETCH(bool, found);
        X11WindowLayer layer;
        QCOMPARE(layer.raiseWindow(caption), found);
    }

    void restoresAnIconifiedWindow()
    {
        XDisplay x;
        QVERIFY(x.display);
        const Window window = Window(m_window.winId());
        x.iconify(window);
        QVERIFY(!x.viewable(window));
        X11WindowLayer layer;
        QVERIFY(layer.raiseWindow(title));
        QVERIFY(wemtest::waitUntil([&] { return x.viewable(window); }, 5000));
    }

    // The platform's own layer is the X11 one: a start with the window's caption raises
    // it and starts no program.
    void aStartWithTheCaptionStartsNothing()
    {
        WinProcess program;
        program.setAppName(QStringLiteral("/bin/true"));
        program.setWinCaption(title);
        program.start();
        QVERIFY(program.isRunning());
        QCOMPARE(program.process()->state(), QProcess::NotRunning);
    }

private:
    QWidget m_window;
};

int main(int argc, char *argv[])
{
    wemtest::initProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    wemtest::initApplication();
    TstX11WindowLayer tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_x11windowlayer.moc"
