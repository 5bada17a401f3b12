#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

// Measures how long the GUI thread stays away from its event loop. A watcher thread hands
// the GUI thread a ping every few milliseconds and times how long it takes to be taken;
// the longest wait is the longest stall. The test must keep the event loop turning while
// it measures (wemtest::advanceUntil, QTest::qWait, processEvents): straight-line test
// code between two turns counts as a stall too, so keep it short. Times are real time,
// not the test clock, since a blocked call blocks real time.
//
// A test bounds the longest stall by the fault it catches, never by a plain number: what
// the fault would hold the GUI thread for, measured or known in the same run, against
// what a busy machine holds it for between two turns. A sleep on the GUI thread is caught
// by the clock that was asked for it (WemClock::eventLoopSleeps), a password hashed there
// by the hash's own count (PasswordHash::eventLoopHashes), not by a stall: a busy machine
// holds the GUI thread for as long as either.
class StallMeter : public QObject
{
public:
    // What a GUI thread that waited on a silent peer (a server that never answers, a
    // fetch that never comes) would stand still for at the least: the peer stays silent
    // until the test's rescue gives it up, longestStallOf's after this long, a
    // StallingProxyRescue's after as long or longer, or until the program's own time-out
    // ends the wait, seconds of real time (the Firebird client's connect) or never (a
    // test clock that the held thread would have to move on).
    static constexpr int silentPeerMs = 2000;
    // The bound where a fault holds the GUI thread for faultMs: half of it. The fault
    // holds the thread at least that long; a busy machine keeps it from its event loop
    // for a tenth of a second or two at the most.
    static constexpr qint64 boundBelow(qint64 faultMs) { return faultMs / 2; }
    // The bound of a test that shows the GUI thread never waits on a silent peer:
    // boundBelow(silentPeerMs).
    static constexpr qint64 silentPeerBoundMs = silentPeerMs / 2;
    // Real time a call takes on this thread, in milliseconds: what the same work done on
    // the GUI thread by a fault would hold it for, measured in the same run and so under
    // the same load.
    static qint64 timeOf(const std::function<void()> &call);

    // Starts measuring at once; the object lives in, and watches, the thread that makes it.
    explicit StallMeter(int pingIntervalMs = 2);
    ~StallMeter() override;

    // The longest stall since the start or the last reset, in milliseconds; a ping still
    // waiting counts with its wait so far.
    qint64 longestMs() const;
    // Starts anew: what the GUI thread spent away before the reset does not count, not even
    // for a ping that waits across it.
    void reset();
    void stop();

    // Runs call (which should not wait on a peer) and answers the GUI thread's longest
    // stall meanwhile. Should the call wait on its peer after all, rescue runs on another
    // thread after rescueMs to make the peer go, so that the test fails on the stall
    // instead of hanging; rescue must be safe to run there then.
    static qint64 longestStallOf(const std::function<void()> &call, const std::function<void()> &rescue,
                                 int rescueMs = silentPeerMs);

    // What happens while a call waits (the server's time running out, its provider closed
    // or deleted): step runs every everyMs of real time, from inside the call's wait only.
    // A timer of the test's own, started before the call, may fire at any turn of the
    // event loop on the way to it, the more so on a loaded machine.
    struct Meanwhile
    {
        std::function<void()> step;
        int everyMs = 2;
    };
    // As above, with meanwhile: its timer starts as the call does and stops as it returns,
    // so that no turn of the event loop but the call's own runs it.
    static qint64 longestStallOf(const std::function<void()> &call, const Meanwhile &meanwhile,
                                 const std::function<void()> &rescue, int rescueMs = 2000);

protected:
    void customEvent(QEvent *event) override;

private:
    void run(int pingIntervalMs);

    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_pingTaken{true};
    std::atomic<qint64> m_pingSentNs{0};
    std::atomic<qint64> m_longestNs{0};
    std::thread m_thread;
};

static_assert(StallMeter::silentPeerBoundMs == StallMeter::boundBelow(StallMeter::silentPeerMs),
              "a silent peer's bound is set as every other");
