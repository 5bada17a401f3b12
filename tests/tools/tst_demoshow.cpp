// The demo's engineer for a run of the editor without a display: once the project
// inspector shows a project it shows the named visual in the visual editor.

#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/component.h"
#include "core/wemclock.h"
#include "editor/projectinspector.h"
#include "editor/visedtsizecontrol.h"
#include "editor/visualeditor.h"
#include "tools/demoshow/demoshow.h"
#include "visual/visbase.h"

#include <QtTest>

namespace {

// Runs a DemoShow against a real ProjectInspector on the elevator demo project, with time moved by
// WemClock. Each test creates both objects itself, starts the engineer and advances the clock. The
// outcome is read from shown() and from whether the inspector has got a visual editor.
const QString demoProject = QStringLiteral(WEM_DEMO_DIR) + QStringLiteral("/elevator.vpr");

} // namespace

class TestDemoShow : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The clock must be switched before a test starts its engineer: the tests move time only
        // through WemClock::advance and do not wait.
        WemClock::useTestClock();
        registerComponentClasses();
    }

    void showsTheConveyorOnceTheInspectorIsShown()
    {
        ProjectInspector inspector(nullptr, nullptr, demoProject);
        DemoShow engineer(QStringLiteral("Screens/Tabs/Trans/UK2/K2"));
        engineer.start();
        // 2000 is more than three times the 600 that suffices after show(), so it is the hidden
        // inspector, not too short a wait, that holds the engineer back.
        WemClock::advance(2000);
        QVERIFY(!engineer.shown()); // nothing to click on a window not shown yet
        QVERIFY(!inspector.visualEditor());

        inspector.show();
        WemClock::advance(600);
        QVERIFY(engineer.shown());
        VisualEditor *editor = inspector.visualEditor();
        QVERIFY(editor && editor->isVisible());
        auto *conveyor = qobject_cast<VisBase *>(findByRelativePath(inspector.project(), QStringLiteral("/Screens/Tabs/Trans/UK2/K2")));
        QVERIFY(conveyor);
        // One handle set on the conveyor's own widget means that the visual itself is selected,
        // not just that an editor has opened.
        QCOMPARE(editor->handleSets().size(), 1);
        QCOMPARE(editor->handleSets().first()->target(), conveyor->widget());
    }

    void saysSoWhenThePathIsNoVisual_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << QStringLiteral("Screens/Tabs/Nothing");
        QTest::newRow("equipment") << QStringLiteral("Equipment/Trans/K2");
    }

    void saysSoWhenThePathIsNoVisual()
    {
        QFETCH(QString, path);
        ProjectInspector inspector(nullptr, nullptr, demoProject);
        inspector.show();
        DemoShow engineer(path);
        engineer.start();
        // The same 600 with which the valid path succeeds, so the refusal is not a matter of time.
        WemClock::advance(600);
        QVERIFY(!engineer.shown());
        QVERIFY(!inspector.visualEditor());
    }
};

QTEST_MAIN(TestDemoShow)
#include "tst_demoshow.moc"
