// The second window of the screens: a copy of the running project's screen tree named
// after it, its unit panels and work places bound to the copied visuals, acting for the
// main screen's user and place, its window placed where it was last.

#include "tests/support/wemtest.h"

#include "app/visadditionalscreen.h"
#include "app/visualproject.h"
#include "app/visualprojectwidget.h"
#include "app/visworkplace.h"
#include "app/visworkplacegroup.h"
#include "app/wemproject.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"
#include "core/wemuser.h"
#include "tests/support/modalscript.h"
#include "tests/support/testvisuals.h"
#include "visual/viseditorsgroup.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"
#include "visual/visuniteditor.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSettings>

namespace {

void deletePostedObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A project "Main" titled "Элеватор": a work-place group with the place "Пульт 1" that
// hides the lamp, a tab set with the page "Page1" holding "Unit5" and the lamp, and a
// unit panel over Unit5.
struct Station
{
    QPointer<WemProject> root = new WemProject;
    VisualProject *screens = new VisualProject;
    VisWorkPlaceGroup *group = new VisWorkPlaceGroup;
    VisWorkPlace *place = new VisWorkPlace;
    VisEditorsGroup *editors = new VisEditorsGroup;
    VisUnitEditor *panel = new VisUnitEditor;
    VisTabs *tabs = new VisTabs;
    VisTabPage *page = new VisTabPage;
    TestPlainVisual *unit = new TestPlainVisual;
    TestPlainVisual *lamp = new TestPlainVisual;
    QString ini = QDir(wemtest::workDir()).filePath(QStringLiteral("station.project.ini"));

    Station()
    {
        root->setFileName(QDir(wemtest::workDir()).filePath(QStringLiteral("station.xml")));
        screens->setObjectName(QStringLiteral("Main"));
        screens->setTitle(QStringLiteral("Элеватор"));
        screens->setPlace(QStringLiteral("Пульт 1"));
        tabs->setObjectName(QStringLiteral("Tabs"));
        page->setObjectName(QStringLiteral("Page1"));
        // No message database: the exit's logout records nothing.
        screens->setDontUseMessDB(true);
        unit->setObjectName(QStringLiteral("Unit5"));
        lamp->setObjectName(QStringLiteral("Lamp"));
        root->addChild(screens);
        screens->addChild(group);
        group->addChild(place);
        screens->addChild(editors);
        editors->addChild(panel);
        screens->addChild(tabs);
        tabs->addChild(page);
        page->addChild(unit);
        page->addChild(lamp);
        place->setPlaceName(QStringLiteral("Пульт 1"));
        place->setHideComps({WemLink(lamp)});
        panel->setVisOwner(WemLink(unit));
        QFile::remove(ini);
    }
    ~Station()
    {
        if (root && root->controller() && root->controller()->isRunning())
            root->workStop();
        delete root;
        deletePostedObjects();
    }

    VisAdditionalScreen *screen() const { return qobject_cast<VisAdditionalScreen *>(screens->additionalScreen()); }
};

} // namespace

class TestVisAdditionalScreen : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { deletePostedObjects(); }

    void setupCopiesTheScreensAndBindsThePanelsToTheCopies()
    {
        Station st;
        VisAdditionalScreen screen;
        screen.setup(st.screens, 2);

        QCOMPARE(screen.objectName(), QString("Main_2"));
        QCOMPARE(screen.mainProject(), st.screens);
        QCOMPARE(screen.title(), QString("Элеватор"));
        QCOMPARE(screen.childCount(), st.screens->childCount());
        auto *copiedUnit = qobject_cast<TestPlainVisual *>(findByRelativePath(&screen, "/Tabs/Page1/Unit5"));
        QVERIFY(copiedUnit);
        QVERIFY(copiedUnit != st.unit);

        // The panel of the copy opens over the copied unit, the main one stays.
        auto *copiedPanel = screen.findChild<VisUnitEditor *>();
        QVERIFY(copiedPanel);
        QCOMPARE(copiedPanel->visOwner().object(), static_cast<Component *>(copiedUnit));
        QCOMPARE(st.panel->visOwner().object(), static_cast<Component *>(st.unit));

        // The work place of the copy hides the copied lamp.
        auto *copiedPlace = screen.findChild<VisWorkPlace *>();
        QVERIFY(copiedPlace);
        QCOMPARE(copiedPlace->placeName(), QString("Пульт 1"));
        QCOMPARE(copiedPlace->hideComps().size(), 1);
        QCOMPARE(copiedPlace->hideComps().first().object(), findByRelativePath(&screen, "/Tabs/Page1/Lamp"));
        QCOMPARE(screen.place(), QString("Пульт 1"));
    }

    void linksOutsideTheScreensBecomeEmpty()
    {
        Station st;
        // A panel over a component that is not among the screens.
        TestPlainVisual stray;
        st.panel->setVisOwner(WemLink(&stray));
        VisAdditionalScreen screen;
        screen.setup(st.screens, 2);
        auto *copiedPanel = screen.findChild<VisUnitEditor *>();
        QVERIFY(copiedPanel);
        QVERIFY(!copiedPanel->visOwner().object());

        st.panel->setVisOwner(WemLink());
        VisAdditionalScreen second;
        second.setup(st.screens, 2);
        QVERIFY(!second.findChild<VisUnitEditor *>()->visOwner().object());
    }

    void theRunningProjectOpensTheSecondWindowAndClosesIt()
    {
        Station st;
        st.screens->setAdditionalScrens(1);
        {
            // The window's place from the last run, under the screen's own name.
            QSettings settings(st.ini, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Main_2/Geometry"), QRect(40, 50, 640, 400));
        }
        st.root->start(nullptr);
        QPointer<VisAdditionalScreen> screen = st.screen();
        QVERIFY(screen);
        QPointer<VisualProjectWidget> window = screen->projectWidget();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->isRunMode());
        QCOMPARE(window->windowTitle(), QString("Элеватор(2)"));
        QCOMPARE(window->geometry(), QRect(40, 50, 640, 400));

        // The same user object, and the same place, on both screens.
        QCOMPARE(screen->user(), st.screens->user());
        QCOMPARE(screen->placeId(), st.screens->placeId());
        QCOMPARE(screen->place(), st.screens->place());

        // Each work place hides its own screen's lamp; the units stay.
        auto *copiedLamp = qobject_cast<TestPlainVisual *>(findByRelativePath(screen, "/Tabs/Page1/Lamp"));
        auto *copiedUnit = qobject_cast<TestPlainVisual *>(findByRelativePath(screen, "/Tabs/Page1/Unit5"));
        QVERIFY(copiedLamp && copiedUnit);
        QVERIFY(st.lamp->widget()->isHidden());
        QVERIFY(copiedLamp->widget()->isHidden());
        QVERIFY(!copiedUnit->widget()->isHidden());

        window->setGeometry(60, 70, 700, 420);
        st.root->workStop();
        deletePostedObjects();
        QVERIFY(!screen);
        QVERIFY(!window);
        QVERIFY(!st.screens->additionalScreen());
        QSettings settings(st.ini, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Main_2/Geometry")).toRect(), QRect(60, 70, 700, 420));
    }

    void closingTheSecondWindowAsksAndEndsTheWholeRun()
    {
        Station st;
        st.screens->setAdditionalScrens(1);
        st.root->start(nullptr);
        QPointer<VisAdditionalScreen> screen = st.screen();
        QVERIFY(screen);
        ModalScript modals;
        modals.answer(2); // "Да"
        screen->projectWidget()->close();
        QCoreApplication::processEvents();
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(modals.seen().first().text.contains(QStringLiteral("Завершить работу?")));
        // The run ends: the project stops (and, with no editor to return to, goes).
        QTRY_VERIFY(!st.root || !st.root->controller()->isRunning());
    }
};

WEM_TEST_MAIN(TestVisAdditionalScreen)
#include "tst_visadditionalscreen.moc"
