#pragma once

#include <QProcess>

// A QProcess whose program gets SIGTERM, SIGINT and SIGHUP unblocked. The station keeps
// them blocked in all its threads and reads them itself (QuitSignals), and a child
// inherits the mask of the thread that starts it: a program started so would never end
// on them, as one started from a shell does.
class ProgramProcess : public QProcess
{
    Q_OBJECT
public:
    explicit ProgramProcess(QObject *parent = nullptr);

    // The program alone, detached from the station, with the signals unblocked; true when
    // it was started.
    static bool startDetachedProgram(const QString &program, const QStringList &arguments = {});

protected:
    void setupChildProcess() override;
};
