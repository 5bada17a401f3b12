#pragma once

#include <QByteArray>
#include <QObject>

#include <csignal>
#include <functional>
#include <memory>
#include <thread>

// Turns SIGTERM, SIGINT and SIGHUP into a signal of the GUI thread, so a program ends
// through its normal exit when it is killed or its terminal goes.
//
// A watcher thread reads them, not the GUI thread: it is also the net under the normal
// exit. From the first signal on, the program has its end bound (10 s) to end by itself,
// whatever its GUI thread is doing; when it has not, the watcher says so on standard error
// with the program's last lines (setLastLines) and in the log, gives the program's last
// words (setLastWords) a moment, and ends the program with exit code 128 plus the
// signal's number. The watch outlives the object once a signal has come, so it also
// covers what the program does after the object went.
//
// The embedded Firebird engine installs handlers of its own for SIGTERM and SIGINT when it
// first attaches; they shut the engine down and leave the program running. So the three
// signals are not caught by a handler: blockInAllThreads() blocks them in the calling
// thread before any other thread exists (every later thread, the engine's among them,
// inherits the mask), and they stay pending until this object reads them from a
// signalfd. Whatever handler anyone installs later never runs. A program the station
// starts would inherit the mask: ProgramProcess unblocks them in the child.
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

    // Unblocks the three signals in the calling thread; safe between fork and exec, where
    // a child started by the station takes them back.
    static void unblockInChild();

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

    // How long a program is given to end by itself after the first signal.
    static constexpr int defaultEndBoundMs = 10000;

    // endBoundMs: the end bound (a test gives a shorter one).
    explicit QuitSignals(QObject *parent = nullptr, int endBoundMs = defaultEndBoundMs);
    ~QuitSignals() override;

    // False when the signalfd could not be made (the reason is logged).
    bool isWatching() const;

    // What the program has to say to its log before it is ended by force: run on a thread
    // of its own, since whatever holds the GUI thread may hold what it needs, and given a
    // tenth of the end bound (at most a second). For the whole process; empty: nothing. A
    // program clears it before its static objects go.
    static void setLastWords(std::function<void()> words);
    // What an end by force writes to standard error, after its own line, whatever holds
    // the program's threads: the watcher writes it itself before the program ends. The
    // function answers bytes prepared before, in the terminal's encoding, and waits on
    // nothing (no lock that another thread may hold). As setLastWords otherwise.
    static void setLastLines(std::function<QByteArray()> lines);

    struct Watch;

signals:
    // Queued to the object's thread: the receiver runs outside any system call.
    void quitRequested(int signalNumber);

private:
    std::shared_ptr<Watch> m_watch;
    std::thread m_watcher;
};
