#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/scriptwatchdog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QScriptEngine>
#include <QTimer>
#include <QWidget>

namespace {

// A budget short enough for a test, long enough for the short programs on a busy machine.
constexpr int testBudgetMs = 40;
// What a stopped program may overrun its budget by here: the checks come a tenth of the
// budget apart, the rest is a loaded machine.
constexpr int overrunSlackMs = 2000;

// Records the mouse releases it gets and whether a program was running then.
class ClickRecorder : public QWidget
{
public:
    int releases = 0;
    bool duringProgram = false;

protected:
    void mouseReleaseEvent(QMouseEvent *) override
    {
        ++releases;
        duringProgram = duringProgram || ScriptWatchdog::isAnyRunning();
    }
};

// Deletes its target later when it gets any event: a handler a level deeper than the one
// that runs the program.
class LaterDeleter : public QObject
{
public:
    QObject *target = nullptr;

protected:
    bool event(QEvent *) override
    {
        target->deleteLater();
        return true;
    }
};

// What a window of a program sees: its timers' ticks, and whether the program's loop
// turned after it.
class WindowProbe : public QObject
{
public:
    int ticks = 0;
    bool turned = false;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        turned = true;
        return true;
    }
};

QMouseEvent *releaseAt(QPoint at)
{
    return new QMouseEvent(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
}

} // namespace

class TestScriptWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void init() { ScriptWatchdog::setBudgetMs(testBudgetMs); }

    void finishedProgramGivesItsValue()
    {
        QScriptEngine engine;
        ScriptWatchdog watchdog(&engine);
        const ScriptWatchdog::Result result = watchdog.evaluate("var a = 2;\na * 21");
        QCOMPARE(result.outcome, ScriptWatchdog::Finished);
        QCOMPARE(result.value.toInt32(), 42);
        QVERIFY(!watchdog.isRunning());
        QVERIFY(!ScriptWatchdog::isAnyRunning());
    }

    void failuresCarryTheirTextAndLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("line");
        QTest::newRow("syntax error") << "var x = 1;\nvar y = x +" << "SyntaxError" << 2;
        QTest::newRow("thrown error") << "var a = 1;\n\nthrow new Error('boom');" << "Error: boom" << 3;
        QTest::newRow("unknown name") << "lbl.text = nothing;" << "ReferenceError" << 1;
        QTest::newRow("deep recursion") << "function f() { return f() + 1; }\nf();" << "RangeError" << 1;
    }
    void failuresCarryTheirTextAndLine()
    {
        QFETCH(QString, program);
        QFETCH(QString, error);
        QFETCH(int, line);
        QScriptEngine engine;
        ScriptWatchdog watchdog(&engine);
        const ScriptWatchdog::Result result = watchdog.evaluate(program);
        QCOMPARE(result.outcome, ScriptWatchdog::Failed);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QCOMPARE(result.line, line);
        QVERIFY(!engine.hasUncaughtException());
        QCOMPARE(watchdog.evaluate("1").outcome, ScriptWatchdog::Finished);
    }

    void runawayProgramsAreStopped_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("while with an empty body") << "while (true) {}";
        QTest::newRow("for with an empty body") << "for (;;) {}";
        QTest::newRow("do with an empty body") << "do {} while (true);";
        QTest::newRow("empty statement") << "while (1);";
        QTest::newRow("counting") << "var i = 0; while (true) { i++; }";
        QTest::newRow("caught and looped again") << "try { while (true) {} } catch (e) {} while (true) {}";
        QTest::newRow("loop in finally") << "try { while (true) {} } finally { for (;;) {} }";
        QTest::newRow("loop in a function") << "function spin() { for (;;) {} }\nspin();";
    }
    void runawayProgramsAreStopped()
    {
        QFETCH(QString, program);
        QScriptEngine engine;
        ScriptWatchdog watchdog(&engine);
        const ScriptWatchdog::Result result = watchdog.evaluate(program);
        QCOMPARE(result.outcome, ScriptWatchdog::Aborted);
        QVERIFY(result.elapsedMs >= testBudgetMs);
        QVERIFY2(result.elapsedMs < testBudgetMs + overrunSlackMs, qPrintable(QString::number(result.elapsedMs)));
        QVERIFY(!engine.hasUncaughtException());
        // The engine goes on serving.
        const ScriptWatchdog::Result next = watchdog.evaluate("6 * 7");
        QCOMPARE(next.outcome, ScriptWatchdog::Finished);
        QCOMPARE(next.value.toInt32(), 42);
    }

    void aProgramIsNotRunInsideAnotherOfTheSameEngine()
    {
        QScriptEngine engine;
        ScriptWatchdog watchdog(&engine);
        QScriptEngine other;
        ScriptWatchdog otherWatchdog(&other);
        QList<ScriptWatchdog::Outcome> inner;
        struct Context
        {
            ScriptWatchdog *same;
            ScriptWatchdog *other;
            QList<ScriptWatchdog::Outcome> *inner;
        } context{&watchdog, &otherWatchdog, &inner};
        QScriptValue nest = engine.newFunction([](QScriptContext *, QScriptEngine *e) -> QScriptValue {
            auto *c = static_cast<Context *>(e->property("context").value<void *>());
            c->inner->append(c->same->evaluate("1").outcome);
            c->inner->append(c->other->evaluate("2").outcome);
            return QScriptValue();
        });
        engine.setProperty("context", QVariant::fromValue(static_cast<void *>(&context)));
        engine.globalObject().setProperty("nest", nest);
        const ScriptWatchdog::Result result = watchdog.evaluate("nest(); 5");
        QCOMPARE(result.outcome, ScriptWatchdog::Finished);
        QCOMPARE(result.value.toInt32(), 5);
        QCOMPARE(inner, (QList<ScriptWatchdog::Outcome>{ScriptWatchdog::Refused, ScriptWatchdog::Finished}));
        QVERIFY(!ScriptWatchdog::isAnyRunning());
    }

    void noTimerFiresAndNoClickArrivesWhileAProgramRuns()
    {
        QScriptEngine engine;
        ScriptWatchdog watchdog(&engine);
        ClickRecorder widget;
        widget.resize(50, 50);
        int ticks = 0;
        bool tickDuringProgram = false;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            tickDuringProgram = tickDuringProgram || ScriptWatchdog::isAnyRunning();
        });
        timer.start();
        QCoreApplication::postEvent(&widget, releaseAt(QPoint(5, 5)));

        QCOMPARE(watchdog.evaluate("while (true) {}").outcome, ScriptWatchdog::Aborted);
        QCOMPARE(widget.releases, 0);
        QCOMPARE(ticks, 0);

        // Afterwards both come, in the loop's own turn.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(widget.releases, 1);
        QVERIFY(!widget.duringProgram);
        QVERIFY(ticks > 0);
        QVERIFY(!tickDuringProgram);
    }

    void aDeletionWaitsForTheProgram()
    {
        QScriptEngine engine;
        ScriptWatchdog watchdog(&engine);
        auto *doomed = new QObject;
        QPointer<QObject> watched(doomed);
        LaterDeleter deleter;
        deleter.target = doomed;
        bool aliveAfterProgram = false;
        ScriptWatchdog::Outcome outcome = ScriptWatchdog::Finished;
        QEventLoop loop;
        // A deletion asked for in a deeper handler is due in any later turn of the loop
        // that runs the program, the program's own turns included.
        QTimer::singleShot(0, &loop, [&] {
            QEvent nudge(QEvent::User);
            QCoreApplication::sendEvent(&deleter, &nudge);
            outcome = watchdog.evaluate("for (;;) {}").outcome;
            aliveAfterProgram = !watched.isNull();
            loop.quit();
        });
        loop.exec();
        QCOMPARE(outcome, ScriptWatchdog::Aborted);
        QVERIFY(aliveAfterProgram);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched.isNull());
    }

    void timeInAWindowOfTheProgramDoesNotCount()
    {
        // Longer than any busy machine holds the program between the window's end and its
        // next turn of the loop; the window lasts half as long again, so that its time,
        // counted, is over the budget on any machine.
        constexpr int budgetMs = 1000;
        constexpr int windowMs = budgetMs + budgetMs / 2;
        ScriptWatchdog::setBudgetMs(budgetMs);
        QScriptEngine engine;
        ScriptWatchdog watchdog(&engine);
        WindowProbe probe;
        // A native function that runs its own loop, as a modal window that a script opens
        // would. As it returns it posts the probe an event, which comes in the program's
        // next turn: the turn in which the watchdog looks at its clock.
        engine.globalObject().setProperty(
            "window", engine.newFunction(
                          [](QScriptContext *, QScriptEngine *, void *arg) -> QScriptValue {
                              auto *p = static_cast<WindowProbe *>(arg);
                              QEventLoop loop;
                              QTimer tick;
                              tick.setInterval(1);
                              QObject::connect(&tick, &QTimer::timeout, [p] { ++p->ticks; });
                              tick.start();
                              QTimer::singleShot(windowMs, &loop, &QEventLoop::quit);
                              loop.exec();
                              QCoreApplication::postEvent(p, new QEvent(QEvent::User));
                              return QScriptValue(1);
                          },
                          &probe));
        engine.globalObject().setProperty(
            "turned", engine.newFunction(
                          [](QScriptContext *, QScriptEngine *, void *arg) -> QScriptValue {
                              return QScriptValue(static_cast<WindowProbe *>(arg)->turned);
                          },
                          &probe));
        QElapsedTimer clock;
        clock.start();
        // After the window the program spins until its loop has turned once.
        const ScriptWatchdog::Result result = watchdog.evaluate("var r = window(); while (!turned()) {} r + 1");
        QCOMPARE(result.outcome, ScriptWatchdog::Finished);
        QCOMPARE(result.value.toInt32(), 2);
        QVERIFY(probe.turned);
        // The program ran longer than its budget in all, and the window's loop got its timers.
        QVERIFY2(clock.elapsed() >= windowMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(probe.ticks > 0);
    }

    void budgetComesFromTheStationSettings_data()
    {
        QTest::addColumn<QString>("content"); // of the settings file; "-" none
        QTest::addColumn<int>("budget");
        QTest::addColumn<bool>("logged");
        QTest::newRow("no file") << "-" << 250 << false;
        QTest::newRow("no key") << "[Firebird]\nUser=x\n" << 250 << false;
        QTest::newRow("set") << "[Scripts]\nBudgetMs=40\n" << 40 << false;
        QTest::newRow("blanks around") << "[Scripts]\nBudgetMs=\" 75 \"\n" << 75 << false;
        QTest::newRow("no number") << "[Scripts]\nBudgetMs=abc\n" << 250 << true;
        QTest::newRow("zero") << "[Scripts]\nBudgetMs=0\n" << 250 << true;
        QTest::newRow("negative") << "[Scripts]\nBudgetMs=-5\n" << 250 << true;
    }
    void budgetComesFromTheStationSettings()
    {
        QFETCH(QString, content);
        QFETCH(int, budget);
        QFETCH(bool, logged);
        initClassLogger(QString());
        classLogger()->addSender("ScriptWatchdog", WarningMessage);
        QSignalSpy log(classLogger(), &ClassLogger::saveToLog);
        const QString file = wemtest::workDir() + "/station.ini";
        QFile::remove(file);
        if (content != "-") {
            QFile ini(file);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(content.toUtf8());
        }
        ScriptWatchdog::loadBudget(file);
        QCOMPARE(ScriptWatchdog::budgetMs(), budget);
        QCOMPARE(log.count(), logged ? 1 : 0);
        if (logged)
            QVERIFY(log.at(0).at(0).toString().contains("BudgetMs"));
    }
};

WEM_TEST_MAIN(TestScriptWatchdog)
#include "tst_scriptwatchdog.moc"
