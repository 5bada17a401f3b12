#pragma once

#include "core/component.h"

#include <QProcess>
#include <QStringList>

class WemTimer;

// One external program: its path, its arguments, the title of its main window and a
// daemon flag (stored and handed on; no start looks at it), with one QProcess reused by
// every start, so a component runs at most one copy at a time. Owners read three flags:
// started (cleared only by resetStart), running, and finished normally (the last end was
// a normal exit, whatever the exit code).
//
// A start never waits: the process's own signals report the program up or failed, and a
// program that is not up within 1500 ms of the test clock counts as failed. A failed
// start (empty or missing path, no rights, too slow) is an abnormal end, logged with the
// component's name and the reason, like a crash; a program that comes up after all is
// running again until it ends. The program's input is empty and its output discarded.
class ExtProcess : public Component
{
    Q_OBJECT
    Q_PROPERTY(QString getAppName READ appName WRITE setAppName)
    Q_PROPERTY(QStringList getParams READ params WRITE setParams)
    Q_PROPERTY(bool isAppDaemon READ isAppDaemon WRITE setAppDaemon)
    Q_PROPERTY(QString getWinCaption READ winCaption WRITE setWinCaption)
public:
    explicit ExtProcess(QObject *parent = nullptr);
    ~ExtProcess() override;

    static const int startTimeoutMs = 1500;

    QString appName() const { return m_appName; }
    void setAppName(const QString &path) { m_appName = path; }
    QStringList params() const { return m_params; }
    void setParams(const QStringList &params) { m_params = params; }
    bool isAppDaemon() const { return m_daemon; }
    void setAppDaemon(bool daemon) { m_daemon = daemon; }
    QString winCaption() const { return m_caption; }
    void setWinCaption(const QString &caption) { m_caption = caption; }

    // False for an empty path, and the running and finished-normally flags cleared.
    bool checkAppName();
    // The running flag; false, with the flags cleared as checkAppName does, for an empty
    // path.
    bool isRunning();
    bool isStarted() const { return m_started; }
    bool isFinishedOk() const { return m_finishedOk; }
    // The process, for owners that watch its signals.
    QProcess *process() const { return m_process; }

    // For an owner that goes while the program it opened may still run, and must not end
    // it: deletes the component now, or once its program has ended.
    static void letGoLeavingProgram(ExtProcess *component);

    // Arms the component again: the owner's next start runs the program again.
    virtual void resetStart();
    // Starts the program, or raises its window.
    virtual void start() = 0;

    void copyContentTo(Component *target) override;

    // Component::start is hidden by the start above; owners still start their work.
    using Component::start;

public slots:
    void procsFinished(int iExitCode, QProcess::ExitStatus status);

protected:
    // The program path is known: starts it unless the process still runs one. Returns at
    // once; the end arrives through the process's signals or the start verdict.
    void launch();
    void markStarted() { m_started = true; m_running = true; }
    // A start that failed, or an end that was not normal: the flags and the log.
    void endAbnormally(const QString &reason);

private:
    void onStarted();
    void onError(QProcess::ProcessError error);
    void onStartTimeout();

    QProcess *m_process = nullptr;
    bool m_daemon = false;
    bool m_started = false;
    bool m_running = false;
    bool m_finishedOk = true;
    QString m_appName;
    QString m_caption;
    QStringList m_params;
    WemTimer *m_startVerdict = nullptr;
};
