#include "core/scriptwatchdog.h"

#include "core/classlogger.h"
#include "core/settingsfile.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QScriptEngine>
#include <QScriptProgram>
#include <QSettings>
#include <QShortcutEvent>
#include <QThread>
#include <QWheelEvent>

#include <memory>
#include <vector>

namespace {
// Unknown until the first use reads the station's file.
int scriptWatchdogBudget = -1;

// How often a long program lets the watchdog look at its clock: a tenth of the budget,
// so that a program is stopped soon after its budget, but not more often than every
// millisecond nor less often than every 25 ms.
int scriptWatchdogCheckInterval(int budgetMs)
{
    return qBound(1, budgetMs / 10, 25);
}
} // namespace

// Takes the engine's turns of the event loop while a program runs (the dispatcher
// announces each turn before it delivers anything), stops a program over its budget, and
// keeps the screens out of those turns with an application event filter.
class ScriptWatchdogGate : public QObject
{
public:
    static ScriptWatchdogGate &instance()
    {
        static ScriptWatchdogGate gate;
        return gate;
    }

    // The program running at the moment, the innermost when programs nest.
    ScriptWatchdog *innermost = nullptr;

    void watchDispatcher()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || dispatcher == m_dispatcher)
            return;
        m_dispatcher = dispatcher;
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, &ScriptWatchdogGate::onTurn,
                Qt::DirectConnection);
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &ScriptWatchdogGate::onTurn,
                Qt::DirectConnection);
    }

    // After the outermost program: the filter goes, and what it held back is posted again.
    void release()
    {
        if (m_filtering) {
            QCoreApplication::instance()->removeEventFilter(this);
            m_filtering = false;
        }
        std::vector<Held> held;
        held.swap(m_held);
        for (Held &h : held) {
            if (h.receiver)
                QCoreApplication::postEvent(h.receiver, h.event.release());
        }
        QList<QPointer<QObject>> deletes;
        deletes.swap(m_deletes);
        for (const QPointer<QObject> &object : deletes) {
            if (object)
                object->deleteLater();
        }
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        ScriptWatchdog *running = innermost;
        // A window of the script runs its own loop: that loop is the operator's.
        if (!running || QThread::currentThread()->loopLevel() > running->m_loopLevel)
            return false;
        switch (event->type()) {
        case QEvent::Timer:
            // A timer whose event is not delivered stays due and fires at its next turn.
            return true;
        case QEvent::DeferredDelete:
            m_deletes.append(receiver);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            hold(receiver, new QMouseEvent(*static_cast<QMouseEvent *>(event)));
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            hold(receiver, new QKeyEvent(*static_cast<QKeyEvent *>(event)));
            return true;
        case QEvent::Wheel:
            hold(receiver, new QWheelEvent(*static_cast<QWheelEvent *>(event)));
            return true;
        case QEvent::Shortcut:
            hold(receiver, new QShortcutEvent(*static_cast<QShortcutEvent *>(event)));
            return true;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            // The stations have neither; a gesture cut in the middle would be worse than
            // none.
            return true;
        default:
            return false;
        }
    }

private:
    struct Held
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    void onTurn()
    {
        ScriptWatchdog *running = innermost;
        if (!running)
            return;
        if (QThread::currentThread()->loopLevel() > running->m_loopLevel) {
            // The operator has the thread: the programs waiting for the window are not
            // holding it.
            for (ScriptWatchdog *w = running; w; w = w->m_outer)
                w->m_clock.restart();
            return;
        }
        if (!m_filtering) {
            QCoreApplication::instance()->installEventFilter(this);
            m_filtering = true;
        }
        // Only the innermost program is stopped here; an outer one is looked at when
        // its own turn comes after the inner one has ended.
        if (!running->m_aborted && running->m_engine && running->m_clock.elapsed() >= running->m_budgetMs) {
            running->m_aborted = true;
            running->m_engine->abortEvaluation();
        }
    }

    void hold(QObject *receiver, QEvent *copy)
    {
        Held h;
        h.receiver = receiver;
        h.event.reset(copy);
        m_held.push_back(std::move(h));
    }

    QPointer<QAbstractEventDispatcher> m_dispatcher;
    bool m_filtering = false;
    std::vector<Held> m_held;
    QList<QPointer<QObject>> m_deletes;
};

ScriptWatchdog::ScriptWatchdog(QScriptEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

ScriptWatchdog::~ScriptWatchdog()
{
    // Deleted by a program of its own (it should not be): the chain must not keep it.
    ScriptWatchdogGate &gate = ScriptWatchdogGate::instance();
    if (m_running && gate.innermost == this) {
        gate.innermost = m_outer;
        if (!gate.innermost)
            gate.release();
    }
}

void ScriptWatchdog::begin()
{
    m_budgetMs = budgetMs();
    const int interval = scriptWatchdogCheckInterval(m_budgetMs);
    if (m_engine->processEventsInterval() != interval)
        m_engine->setProcessEventsInterval(interval);
    ScriptWatchdogGate &gate = ScriptWatchdogGate::instance();
    gate.watchDispatcher();
    m_outer = gate.innermost;
    gate.innermost = this;
    m_loopLevel = QThread::currentThread()->loopLevel();
    m_aborted = false;
    m_running = true;
    m_clock.start();
}

ScriptWatchdog::Result ScriptWatchdog::finish(const QScriptValue &value)
{
    Result result;
    result.elapsedMs = m_clock.elapsed();
    ScriptWatchdogGate &gate = ScriptWatchdogGate::instance();
    gate.innermost = m_outer;
    m_outer = nullptr;
    m_running = false;
    if (!m_engine) {
        result.outcome = Refused;
    } else if (m_aborted) {
        result.outcome = Aborted;
        m_engine->clearExceptions();
    } else if (m_engine->hasUncaughtException()) {
        result.outcome = Failed;
        result.error = m_engine->uncaughtException().toString();
        result.line = m_engine->uncaughtExceptionLineNumber();
        m_engine->clearExceptions();
    } else {
        result.value = value;
    }
    if (!gate.innermost)
        gate.release();
    return result;
}

ScriptWatchdog::Result ScriptWatchdog::evaluate(const QScriptProgram &program)
{
    if (!m_engine || m_running || m_engine->isEvaluating()) {
        Result refused;
        refused.outcome = Refused;
        return refused;
    }
    begin();
    const QScriptValue value = m_engine->evaluate(program);
    return finish(value);
}

ScriptWatchdog::Result ScriptWatchdog::evaluate(const QString &program, const QString &fileName, int lineNumber)
{
    return evaluate(QScriptProgram(program, fileName, lineNumber));
}

bool ScriptWatchdog::isAnyRunning()
{
    return ScriptWatchdogGate::instance().innermost != nullptr;
}

int ScriptWatchdog::budgetMs()
{
    if (scriptWatchdogBudget < 0)
        loadBudget();
    return scriptWatchdogBudget;
}

void ScriptWatchdog::setBudgetMs(int ms)
{
    scriptWatchdogBudget = ms > 0 ? ms : DefaultBudgetMs;
}

void ScriptWatchdog::loadBudget(const QString &settingsFile)
{
    scriptWatchdogBudget = DefaultBudgetMs;
    const std::unique_ptr<QSettings> ini = settingsfile::open(settingsFile, WEM_SENDER);
    if (!ini)
        return;
    const QVariant stored = ini->value(QStringLiteral("Scripts/BudgetMs"));
    if (ini->status() != QSettings::NoError) {
        logWarning(QStringLiteral("Не удалось прочитать файл настроек \"%1\" (ошибка %2); время скриптов %3 мс")
                       .arg(ini->fileName())
                       .arg(int(ini->status()))
                       .arg(DefaultBudgetMs),
                   WEM_SENDER);
        return;
    }
    if (!stored.isValid())
        return;
    bool ok = false;
    const int ms = stored.toString().trimmed().toInt(&ok);
    if (!ok || ms <= 0) {
        logWarning(QStringLiteral("\"%1\": Scripts/BudgetMs = \"%2\" не положительное число; время скриптов %3 мс")
                       .arg(ini->fileName(), stored.toString())
                       .arg(DefaultBudgetMs),
                   WEM_SENDER);
        return;
    }
    scriptWatchdogBudget = ms;
}
