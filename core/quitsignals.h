#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a signal of the GUI thread, so a program ends
// through its normal exit when it is killed or its terminal goes.
//
// The embedded Firebird engine installs handlers of its own for SIGTERM and SIGINT when it
// first attaches; they shut the engine down and leave the program running. So the three
// signals are not caught by a handler: blockInAllThreads() blocks them in the calling
// thread before any other thread exists (every later thread, the engine's among them,
// inherits the mask), and they stay pending until this object reads them from a
// signalfd. Whatever handler anyone installs later never runs. The programs the station
// starts do not inherit the mask: QProcess clears it in the child.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    // Call first thing in main, before QCoreApplication and before any thread.
    static bool blockInAllThreads();

    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // False when the signalfd could not be made (the reason is logged).
    bool isWatching() const;

signals:
    // Queued from the notifier: the receiver runs outside any system call.
    void quitRequested(int signalNumber);

private:
    void readSignals();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
