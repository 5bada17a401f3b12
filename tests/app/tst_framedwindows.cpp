// The windows of the station and of the report designer as a real window manager frames
// them on a station's smallest screen, 1024 x 768: restored, opened at their own sizes or
// at a project's, each whole on the screen with its title bar, by which it is moved.
// Runs on a virtual X server of its own (scripts/xserver.sh) under openbox, which the test
// starts before it connects, as a station's desktop runs before the program; the frame
// comes from the manager only after the window is shown.

#include "tests/app/framedwindows.h"

#include "messages/graphwdg.h"
#include "messages/tagslistwdg.h"
#include "reports/designer/reporteditor.h"
#include "reports/designer/reportinspector.h"
#include "reports/designer/reportvisualeditor.h"
#include "reports/page/visreportpagewdg.h"

#include <QScreen>

#include <functional>
#include <memory>

using framed::frameOf;
using framed::inWorkDir;
using framed::managerMs;
using framed::Plant;
using framed::refitMs;

namespace {

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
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

int main(int argc, char *argv[])
{
    return framed::runUnderWindowManager<TestFramedWindows>(argc, argv);
}
#include "tst_framedwindows.moc"
