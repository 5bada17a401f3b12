#pragma once

#include <QObject>

#include <csignal>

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

    // For a program whose work runs in one go outside its event loop, where a read that
    // never returns (a pipe, a stalled network file system) would keep the signals pending
    // for good: from now on they end the program at once, with exit code 128 plus the
    // signal's number, while a Hold does not hold them. Call in the thread that does the
    // work, after blockInAllThreads (the other threads keep them blocked, so they reach
    // this one). Such a program makes no QuitSignals object, and never attaches the
    // embedded engine, whose handlers would take the place of this one.
    static bool endAtOnce();

    // While it lives, the signals wait in the calling thread, so that what it guards ends
    // whole (files being put in place); one that came meanwhile ends the program when it
    // goes.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        sigset_t m_before;
    };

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
