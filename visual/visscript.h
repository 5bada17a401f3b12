#pragma once

#include "core/scriptwatchdog.h"
#include <QByteArray>
#include <QPointer>
#include <QScriptProgram>
#include <QScriptValue>
#include <QSet>
#include <QString>
#include <QStringList>

class QObject;
class QScriptEngine;
class QWidget;

// The script of a scripted visual, as a member of the visual: the lines the engineer
// wrote, and at run time the wrappers of the visual ("obj") and of its widget in the one
// script engine of the visual's class. All visuals of a class share that engine and so
// its global object: a global variable one of them creates is seen by the others, never
// by the scripts of another class. The engine is made when the first visual of the class
// starts with a script that is not blank, and lives as long as the application.
//
// A class takes it by holding one, naming the widget's global, and calling prepare() at
// its start of work, run() where its refresh runs the script and stop() at its stop.
//
// Every program runs under the station's script watchdog. A script that fails is logged
// with the visual's full name and the line, once per start for each message; one that
// runs past the budget is stopped, logged, and the visual runs no script until its next
// start. The wrappers leave out deleteLater(): a script cannot delete a visual or a
// widget of the screens.
class VisScript
{
public:
    // The owner's class names the engine; widgetGlobal is the global name of its
    // widget, empty for a visual without one.
    VisScript(QObject *owner, const QString &widgetGlobal);
    ~VisScript();
    VisScript(const VisScript &) = delete;
    VisScript &operator=(const VisScript &) = delete;

    QStringList lines() const { return m_lines; }
    // Takes effect at the next prepare().
    void setLines(const QStringList &lines) { m_lines = lines; }

    // Start of work: the lines joined with blanks and simplified; a blank script is no
    // script, and makes no engine. Otherwise the class's engine is made when there is
    // none yet, and the widget (may be null) and the owner are wrapped anew. The error
    // memory and a stop for the budget are cleared.
    void prepare(QWidget *widget);
    // Stop of work: no script runs until the next prepare().
    void stop();
    // A script is prepared and has not been stopped for the budget.
    bool isRunnable() const { return m_present && !m_halted; }
    bool isPresent() const { return m_present; }
    // Stopped for running past the budget since the last prepare().
    bool isHalted() const { return m_halted; }

    // Runs the script once when it is runnable: the globals are set to this visual's
    // wrappers, then the lines joined with line ends run as one program from line 1.
    // False only when the owner was destroyed meanwhile (a script may open a window,
    // and the screens may be closed while it is open): the caller must then touch
    // nothing of itself.
    bool run();

    // The engine of a class; null until a visual of that class has prepared a script.
    static QScriptEngine *engine(const QByteArray &className);

private:
    void report(const QString &key, const QString &text);
    void reportBusy();

    QObject *m_owner;
    QByteArray m_className;
    QString m_widgetGlobal;
    QStringList m_lines;
    bool m_present = false;
    bool m_halted = false;
    QScriptValue m_widgetWrapper;
    QScriptValue m_ownerWrapper;
    QScriptProgram m_program;
    QPointer<ScriptWatchdog> m_watchdog;
    // Messages logged since the last prepare().
    QSet<QString> m_reported;
};
