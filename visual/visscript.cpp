/*
 * Runs the scripts of visuals in one engine per class, found in a table by class name. prepare()
 * picks the engine, wraps the objects and builds the program; run() puts the wrappers into the
 * shared globals and hands the program to the watchdog; stop() only bars further runs. A run can
 * destroy the visual that asked for it, so run() touches its members afterwards only once the
 * owner is known to be alive.
 */
#include "visual/visscript.h"

#include "core/classlogger.h"
#include "core/component.h"
#include "core/filetext.h"
#include "core/scriptwatchdog.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QScriptEngine>
#include <QWidget>

namespace {

// The entries are guarded pointers: one turns null when its watchdog is destroyed, and the engine
// can then be made anew.
QHash<QByteArray, QPointer<ScriptWatchdog>> &visScriptEngines()
{
    static QHash<QByteArray, QPointer<ScriptWatchdog>> engines;
    return engines;
}

// The watchdog of the class's engine, made with the engine when asked to.
ScriptWatchdog *visScriptWatchdog(const QByteArray &className, bool create)
{
    // A reference into the table, so the assignment below stores the new watchdog. A mere lookup
    // of an unknown class leaves a null entry behind.
    QPointer<ScriptWatchdog> &watchdog = visScriptEngines()[className];
    if (!watchdog && create) {
        // The application takes the engine with it at the end; until then it stays.
        auto *engine = new QScriptEngine(QCoreApplication::instance());
        engine->setObjectName(QString::fromLatin1(className));
        // The engine is also the watchdog's parent, so the two go together.
        watchdog = new ScriptWatchdog(engine, engine);
    }
    return watchdog;
}

} // namespace

VisScript::VisScript(QObject *owner, const QString &widgetGlobal)
    : m_owner(owner)
    , m_widgetGlobal(widgetGlobal)
{
}

VisScript::~VisScript() = default;

QScriptEngine *VisScript::engine(const QByteArray &className)
{
    ScriptWatchdog *watchdog = visScriptWatchdog(className, false);
    return watchdog ? watchdog->engine() : nullptr;
}

void VisScript::prepare(QWidget *widget)
{
    // Cleared before the blank check, so a script emptied since the last start does not stay
    // runnable.
    m_present = false;
    m_halted = false;
    m_reported.clear();
    m_widgetWrapper = QScriptValue();
    m_ownerWrapper = QScriptValue();
    if (m_lines.join(QLatin1Char(' ')).simplified().isEmpty())
        return;
    // Known only now: while the visual was being constructed its class was a base's.
    m_className = QByteArray(m_owner->metaObject()->className());
    m_watchdog = visScriptWatchdog(m_className, true);
    QScriptEngine *engine = m_watchdog->engine();
    // With QtOwnership the engine's garbage collection never deletes the wrapped visual or widget.
    const QScriptEngine::QObjectWrapOptions options = QScriptEngine::ExcludeDeleteLater;
    if (widget)
        m_widgetWrapper = engine->newQObject(widget, QScriptEngine::QtOwnership, options);
    m_ownerWrapper = engine->newQObject(m_owner, QScriptEngine::QtOwnership, options);
    // Joined with line ends and counted from 1, so that a reported line number is the line in the
    // engineer's text.
    m_program = QScriptProgram(m_lines.join(QLatin1Char('\n')), QString(), 1);
    m_present = true;
}

void VisScript::stop()
{
    m_present = false;
}

bool VisScript::run()
{
    // True here means that the owner still exists, not that a script ran.
    if (!isRunnable() || !m_watchdog || !m_watchdog->engine())
        return true;
    QScriptEngine *engine = m_watchdog->engine();
    if (engine->isEvaluating()) {
        // A script of the class made this visual refresh: the globals belong to the
        // running one.
        reportBusy();
        return true;
    }
    QScriptValue global = engine->globalObject();
    // Set before every run: the engine is shared, and the globals may still hold the wrappers of
    // the visual that ran last.
    if (!m_widgetGlobal.isEmpty() && m_widgetWrapper.isValid())
        global.setProperty(m_widgetGlobal, m_widgetWrapper);
    global.setProperty(QStringLiteral("obj"), m_ownerWrapper);

    QPointer<QObject> owner(m_owner);
    // Local copies: the program and the watchdog must outlive the run even if this
    // visual does not.
    const QScriptProgram program = m_program;
    QPointer<ScriptWatchdog> watchdog = m_watchdog;
    const ScriptWatchdog::Result result = watchdog->evaluate(program);
    // This object is a member of the owner and is gone with it; not even the reporting below may
    // run.
    if (!owner)
        return false;
    switch (result.outcome) {
    case ScriptWatchdog::Finished:
        break;
    case ScriptWatchdog::Failed:
        report(QStringLiteral("%1:%2").arg(result.line).arg(result.error),
               QStringLiteral("%1: ошибка скрипта в строке %2: %3")
                   .arg(filetext::cut(Component::fullName(m_owner)))
                   .arg(result.line)
                   .arg(result.error));
        break;
    case ScriptWatchdog::Aborted:
        // isRunnable() is false from here on, so later refreshes skip the script until prepare()
        // clears the flag.
        m_halted = true;
        report(QStringLiteral("budget"),
               QStringLiteral("%1: скрипт выполнялся дольше %2 мс и прерван; до следующего запуска он не выполняется")
                   .arg(filetext::cut(Component::fullName(m_owner)))
                   .arg(ScriptWatchdog::budgetMs()));
        break;
    // The watchdog did not run the program; this shares the "busy" key with the check above, so
    // the two together log one warning per start.
    case ScriptWatchdog::Refused:
        reportBusy();
        break;
    }
    return true;
}

void VisScript::reportBusy()
{
    report(QStringLiteral("busy"), QStringLiteral("%1: скрипт не выполнен: движок скриптов %2 занят другим скриптом")
                                       .arg(filetext::cut(Component::fullName(m_owner)), QString::fromLatin1(m_className)));
}

void VisScript::report(const QString &key, const QString &text)
{
    if (m_reported.contains(key))
        return;
    m_reported.insert(key);
    logWarning(text, WEM_SENDER);
}
