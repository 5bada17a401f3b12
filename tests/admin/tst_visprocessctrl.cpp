/*
 * Checks a control that opens an external program when the operator activates it. A site puts the
 * control under a group, and starting the group hands the control's settings to its program
 * component, so tests start the site before they activate the control. Activation then either
 * raises a window found through the fake window layer or runs a shell script. Tests judge the
 * outcome by what the layer recorded and by the lines the scripts left in files.
 */
#include "tests/support/wemtest.h"

#include "admin/processes/visprocessctrl.h"
#include "admin/processes/winprocess.h"
#include "core/processcontroller.h"
#include "tests/support/shellprograms.h"
#include "visual/visgroupctrl.h"

using namespace shellprograms;

namespace {

// A control under its group, started on a controller like in a running project.
struct Site
{
    // Declared before the group so that it is destroyed after it: the group is started with a
    // pointer to this controller.
    ProcessController controller;
    VisGroupCtrl group;
    VisProcessCtrl *control = new VisProcessCtrl;

    Site(const QString &program, const QString &caption, const QStringList &params = {})
    {
        group.setObjectName("Controls");
        control->setObjectName("Help");
        control->setCmdLine(program);
        control->setWinCaption(caption);
        control->setCmdParams(params);
        group.addChild(control);
    }
    void start() { group.start(&controller); }
    bool waitEnded()
    {
        // The process state alone is not enough: after a window was raised the process is
        // NotRunning while isRunning() is true.
        WinProcess *program = control->program();
        return wemtest::waitUntil(
            [program] { return program->process()->state() == QProcess::NotRunning && !program->isRunning(); },
            10000);
    }
};

} // namespace

class TstVisProcessCtrl : public QObject
{
    Q_OBJECT

private slots:
    void acceptsOnlyAControlGroup()
    {
        VisProcessCtrl control;
        VisGroupCtrl group;
        Component other;
        QVERIFY(control.canBeChildOf(&group, 0));
        QVERIFY(!control.canBeChildOf(&other, 0));
    }

    void anOpenWindowIsRaisedAndNothingStarts()
    {
        FakeWindowLayer layer;
        // Differs from the site's caption in case, so the match must ignore case; the layer
        // records the window's own title.
        layer.windows << "Справка";
        const QString count = QDir::current().absoluteFilePath("raise.count");
        Site site(countingScript("help.sh", count), QStringLiteral("справка"));
        site.start();
        QVERIFY(site.control->doAction(nullptr, {}));
        QCOMPARE(layer.raised, QStringList{"Справка"});
        QCOMPARE(site.control->program()->process()->state(), QProcess::NotRunning);
        // Gives a script started by mistake time to write its line before the count is read.
        QTest::qWait(50);
        QCOMPARE(lineCount(count), 0);
    }

    // With no window, every activation while the program is not running starts it, with
    // its parameters; one that comes while it runs starts no second copy. Each start is
    // logged.
    void withoutAWindowTheProgramStartsOnce()
    {
        ProgramLog log;
        FakeWindowLayer layer;
        const QString count = QDir::current().absoluteFilePath("start.count");
        const QString go = QDir::current().absoluteFilePath("start.go");
        // The script writes its first argument, then loops until the go file exists, so it cannot
        // end between the two activations below.
        Site site(script("tool.sh", QStringLiteral("echo \"$1\" >> '%1'\nwhile [ ! -f '%2' ]; do sleep 0.02; done")
                                        .arg(count, go)),
                  QString(), {"--page one"});
        site.start();
        QVERIFY(site.control->doAction(nullptr, {}));
        QVERIFY(site.control->doAction(nullptr, {}));
        QVERIFY(wemtest::waitUntil([&] { return lineCount(count) == 1; }, 10000));
        release(go);
        QVERIFY(site.waitEnded());
        QCOMPARE(lineCount(count), 1);
        QVERIFY(layer.asked.isEmpty());
        // The go file is still there, so this second run ends without another release.
        QVERIFY(site.control->doAction(nullptr, {}));
        QVERIFY(site.waitEnded());
        QCOMPARE(lineCount(count), 2);
        QFile file(count);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The parameter arrives as one argument; split at the blank, $1 would be only "--page".
        QCOMPARE(file.readLine().trimmed(), QByteArray("--page one"));
        QVERIFY(log.has("Controls/Help"));
        QVERIFY(log.has("tool.sh"));
    }

    // The program the operator opened goes on when the project stops and its controls
    // go; the program component itself goes once the program has ended.
    void theProgramOutlivesTheProject()
    {
        FakeWindowLayer layer;
        const QString up = QDir::current().absoluteFilePath("outlive.up");
        const QString go = QDir::current().absoluteFilePath("outlive.go");
        const QString done = QDir::current().absoluteFilePath("outlive.done");
        // A leftover go file would end the script at once, and leftover up or done files would
        // satisfy the waits too early.
        for (const QString &file : {up, go, done})
            QFile::remove(file);
        auto *site = new Site(script("outlive.sh", QStringLiteral("echo up > '%1'\nwhile [ ! -f '%2' ]; do sleep 0.02; done\n"
                                                                  "echo done > '%3'")
                                                       .arg(up, go, done)),
                              QString());
        site->start();
        QVERIFY(site->control->doAction(nullptr, {}));
        QVERIFY(wemtest::waitUntil([&] { return lineCount(up) == 1; }, 10000));
        // Taken while the control still exists; it turns null when the component is deleted.
        const QPointer<WinProcess> program = site->control->program();
        site->group.workStop();
        delete site;
        // Released only after the site is gone, so the "done" line proves that the script outlived
        // it.
        release(go);
        QVERIFY(wemtest::waitUntil([&] { return lineCount(done) == 1; }, 5000));
        QVERIFY(wemtest::waitUntil([&] { return program.isNull(); }, 10000));
    }

    void settingsReachTheProgramAtTheStartOfWork()
    {
        Site site(script("late.sh", "exit 0"), QString());
        QVERIFY(site.control->program()->appName().isEmpty());
        site.start();
        QCOMPARE(site.control->program()->appName(), site.control->cmdLine());
        // A change made after the start does not reach the program: its path stays that of
        // late.sh.
        site.control->setCmdLine("/other");
        QCOMPARE(site.control->program()->appName(), QDir::current().absoluteFilePath("late.sh"));
    }

    void anEmptyProgramDoesNothing()
    {
        FakeWindowLayer layer;
        layer.windows << "";
        // Braces are needed: with parentheses this line would declare a function.
        Site site{QString(), QString()};
        site.start();
        QVERIFY(site.control->doAction(nullptr, {}));
        // Shows that the control never calls the component's start(), which marks it as started
        // even with an empty path.
        QVERIFY(!site.control->program()->isStarted());
        QVERIFY(layer.asked.isEmpty());
    }

    // No right and no question: the program is the engineer's choice.
    void everyActionMayProceed_data()
    {
        QTest::addColumn<UserActionParams>("params");
        QTest::newRow("empty") << UserActionParams();
        QTest::newRow("question") << UserActionParams{{3, "Выполнить?"}};
        QTest::newRow("all") << UserActionParams{{0, "m"}, {1, "o"}, {2, "t"}, {3, "q"}};
    }

    void everyActionMayProceed()
    {
        QFETCH(UserActionParams, params);
        VisProcessCtrl control;
        QVERIFY(control.confirmAction(params));
        QVERIFY(control.actionDone(params));
    }
};

WEM_TEST_MAIN(TstVisProcessCtrl)
#include "tst_visprocessctrl.moc"
