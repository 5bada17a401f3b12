#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QScriptEngine>
#include <QScriptValue>
#include <QString>

class QScriptProgram;

// Runs the programs of one script engine on the GUI thread under a budget of real time.
// A script holds the GUI thread while it runs, so one that loops for ever would freeze the
// station: the watchdog stops a program that runs past the budget (abortEvaluation),
// loops with an empty body included.
//
// While a program runs, the engine turns the event loop now and then (that is how the
// watchdog gets its turn); in those turns no timer fires, and mouse, keyboard and
// shortcut events and deferred deletions wait until the outermost program has ended,
// when they are posted again in their order. So no refresh and no operator input reaches
// the screens in the middle of a script, and no object is deleted under it. A window that
// a script opens runs its own event loop as usual, and the time the operator spends in
// it does not count against the budget.
//
// One watchdog per engine; GUI thread only. A program never runs inside another program
// of the same engine: such a call is refused.
//
// The budget is a station setting, "BudgetMs" in group "Scripts" of the station's
// "wem.ini" (250 ms when it is missing), read at the first use; tests set their own.
class ScriptWatchdog : public QObject
{
    Q_OBJECT
public:
    enum Outcome {
        Finished, // ran to its end
        Failed,   // stopped at a syntax error or an exception nobody caught
        Aborted,  // ran past the budget and was stopped
        Refused,  // the engine was running a program already (or is gone): nothing ran
    };
    struct Result
    {
        Outcome outcome = Finished;
        // The program's value when it finished.
        QScriptValue value;
        // The exception's text when it failed.
        QString error;
        // Where the exception was thrown, counted in the program's lines; -1 unknown.
        int line = -1;
        qint64 elapsedMs = 0;
    };

    explicit ScriptWatchdog(QScriptEngine *engine, QObject *parent = nullptr);
    ~ScriptWatchdog() override;

    QScriptEngine *engine() const { return m_engine; }

    // Evaluates the program in the engine's global context; the engine holds no
    // uncaught exception afterwards.
    Result evaluate(const QScriptProgram &program);
    Result evaluate(const QString &program, const QString &fileName = QString(), int lineNumber = 1);

    bool isRunning() const { return m_running; }
    // Whether any watched program runs at the moment (this thread).
    static bool isAnyRunning();

    static constexpr int DefaultBudgetMs = 250;
    // The budget in milliseconds of real time.
    static int budgetMs();
    static void setBudgetMs(int ms);
    // Reads the budget from the station's settings file; a value that is no positive
    // number is logged and the default taken.
    static void loadBudget(const QString &settingsFile = QStringLiteral("wem.ini"));

private:
    friend class ScriptWatchdogGate;
    Result finish(const QScriptValue &value);
    void begin();

    QPointer<QScriptEngine> m_engine;
    bool m_running = false;
    bool m_aborted = false;
    int m_budgetMs = DefaultBudgetMs;
    int m_loopLevel = 0;
    QElapsedTimer m_clock;
    // The program that was running when this one started (a script may call into
    // another engine's script).
    ScriptWatchdog *m_outer = nullptr;
};
