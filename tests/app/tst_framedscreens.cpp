// The station's windows on a desktop of two monitors side by side, 1024 x 768 each, as a
// real window manager frames them: a main window stretched over both stays over both, one
// restored off every screen comes back onto the nearest with its title bar, and the trend
// and archive windows open on the monitor of the picture that asked for them.
// Runs on a nested virtual X server of its own (scripts/xserver.sh -n) under openbox.

#include "tests/app/framedwindows.h"
#include "tests/support/faketaghistory.h"

#include "messages/graphwdg.h"
#include "messages/tagslistwdg.h"
#include "messages/visgraphcontroller.h"
#include "messages/vistaghistorycontroller.h"
#include "visual/vistext.h"

#include <QRegion>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>

#include <functional>

using framed::frameOf;
using framed::managerMs;
using framed::Plant;
using framed::refitMs;

namespace {

// The monitors from left to right.
QList<QScreen *> monitors()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    std::sort(screens.begin(), screens.end(),
              [](const QScreen *a, const QScreen *b) { return a->geometry().x() < b->geometry().x(); });
    return screens;
}

QRect monitorArea(int index)
{
    return monitors().value(index) ? monitors().value(index)->availableGeometry() : QRect();
}

QRect frameGeometryOf(const QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->frameGeometry() : QRect();
}

QString describe(const QWidget *window)
{
    const QRect frame = frameGeometryOf(window);
    return QStringLiteral("'%1': frame %2,%3 %4x%5, window %6,%7 %8x%9")
        .arg(window->windowTitle())
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(window->x())
        .arg(window->y())
        .arg(window->width())
        .arg(window->height());
}

// Framed by the manager and whole on the given monitor, title bar and borders included.
bool framedOnMonitor(const QWidget *window, int index)
{
    return window->isVisible() && !frameOf(window).isNull() && monitorArea(index).contains(frameGeometryOf(window));
}

// Framed by the manager, whole on the desktop the monitors make and, by its centre, on the
// given monitor: a window as wide as a monitor does not fit on one with its borders, and
// the manager may leave a border on the neighbour.
bool framedMostlyOnMonitor(const QWidget *window, int index)
{
    QRegion desktop;
    for (QScreen *screen : monitors())
        desktop += screen->availableGeometry();
    const QRect frame = frameGeometryOf(window);
    return window->isVisible() && !frameOf(window).isNull() && (QRegion(frame) - desktop).isEmpty()
        && monitorArea(index).contains(frame.center());
}

// The trend and archive controllers of a project in a fresh folder, as a picture names them.
struct Controllers
{
    QTemporaryDir folder;
    ProcessController process;
    FakeTagHistory archive;
    VisGraphController trends;
    VisTagHistoryController tags;

    Controllers()
    {
        process.setUp(folder.filePath("p.project.ini"), folder.filePath("wemadmin.ini"), nullptr);
        trends.setGetLink(WemLink(&archive));
        tags.setGetLink(WemLink(&archive));
        trends.start(&process);
        tags.start(&process);
    }
    ~Controllers()
    {
        delete trends.window();
        delete tags.lastDialog();
        trends.workStop();
        tags.workStop();
    }
};

// A controller's action asked by a picture; the window it opened.
using Action = std::function<QWidget *(Controllers &, QObject *caller)>;

} // namespace

Q_DECLARE_METATYPE(Action)

class TestFramedScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // Two monitors side by side making one desktop.
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(monitorArea(0), QRect(0, 0, 1024, 768));
        QCOMPARE(monitorArea(1), QRect(1024, 0, 1024, 768));
        QCOMPARE(monitors().at(0)->virtualSiblings().size(), 2);
        QCOMPARE(monitors().at(0)->virtualGeometry(), QRect(0, 0, 2048, 768));
        // The manager frames windows, on either monitor.
        for (const QPoint &at : {QPoint(100, 100), QPoint(1124, 100)}) {
            QWidget probe;
            probe.setWindowTitle(QStringLiteral("Проба"));
            probe.setGeometry(QRect(at, QSize(200, 100)));
            probe.show();
            QTRY_VERIFY_WITH_TIMEOUT(!frameOf(&probe).isNull(), managerMs);
        }
    }

    // The main window restored from the operator place's settings: over both monitors it
    // keeps its geometry and saves it unchanged at the end.
    void aMainWindowOverBothMonitorsStaysOverBoth_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::newRow("over both, apart from the edges") << QRect(100, 100, 1800, 500);
        QTest::newRow("the left monitor's right half and the right one's whole") << QRect(512, 60, 1500, 650);
    }
    void aMainWindowOverBothMonitorsStaysOverBoth()
    {
        QFETCH(QRect, stored);
        Plant plant({{"NewProject_Screens/Geometry", stored}});
        plant.root->start(nullptr);
        QWidget *window = plant.screens->projectWidget();
        QTRY_VERIFY_WITH_TIMEOUT(!frameOf(window).isNull(), managerMs);
        // Any fit follows the frame within this time; the window must still be as stored.
        QTest::qWait(refitMs / 10);
        QVERIFY2(window->geometry() == stored, qPrintable(describe(window)));
        plant.root->workStop();
        QCOMPARE(plant.saved(QStringLiteral("Geometry")).toRect(), stored);
    }

    // Restored off every screen (a monitor taken away since), the main window comes onto
    // the monitor nearest to where it was, title bar included.
    void aMainWindowOffEveryScreenComesOntoTheNearest_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<int>("monitor");
        QTest::newRow("right of the right monitor, above the top") << QRect(2600, -200, 600, 400) << 1;
        QTest::newRow("right of the right monitor") << QRect(3000, 200, 600, 400) << 1;
        QTest::newRow("left of the left monitor, below the foot") << QRect(-900, 1000, 600, 400) << 0;
    }
    void aMainWindowOffEveryScreenComesOntoTheNearest()
    {
        QFETCH(QRect, stored);
        QFETCH(int, monitor);
        Plant plant({{"NewProject_Screens/Geometry", stored}});
        plant.root->start(nullptr);
        QWidget *window = plant.screens->projectWidget();
        QTRY_VERIFY_WITH_TIMEOUT(!frameOf(window).isNull(), managerMs);
        QTRY_VERIFY2_WITH_TIMEOUT(framedOnMonitor(window, monitor), qPrintable(describe(window)), refitMs);
        // It fits on one monitor with its frame: nothing is shrunk.
        QCOMPARE(window->size(), stored.size());
    }

    // The trend ("Графики") and archive ("Архив") windows, opened from a picture on the
    // right monitor, open on that monitor, whole on the desktop with their frames.
    void aWindowOpensOnTheMonitorOfItsCaller_data()
    {
        QTest::addColumn<Action>("act");
        QTest::newRow("Графики") << Action([](Controllers &c, QObject *caller) -> QWidget * {
            return c.trends.doAction(caller, {}) ? c.trends.window() : nullptr;
        });
        QTest::newRow("Архив") << Action([](Controllers &c, QObject *caller) -> QWidget * {
            return c.tags.doAction(caller, {}) ? c.tags.lastDialog() : nullptr;
        });
    }
    void aWindowOpensOnTheMonitorOfItsCaller()
    {
        QFETCH(Action, act);
        Controllers controllers;
        VisText caller;
        QWidget *picture = caller.widget();
        QVERIFY(picture);
        picture->setWindowTitle(QStringLiteral("Мнемосхема"));
        picture->setGeometry(1300, 200, 300, 200);
        picture->show();
        QTRY_VERIFY_WITH_TIMEOUT(framedOnMonitor(picture, 1), managerMs);
        QWidget *window = act(controllers, &caller);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(!frameOf(window).isNull(), managerMs);
        QTRY_VERIFY2_WITH_TIMEOUT(framedMostlyOnMonitor(window, 1), qPrintable(describe(window)), refitMs);
    }
};

int main(int argc, char *argv[])
{
    return framed::runUnderWindowManager<TestFramedScreens>(argc, argv);
}
#include "tst_framedscreens.moc"
