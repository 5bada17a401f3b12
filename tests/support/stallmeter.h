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
class StallMeter : public QObject
{
public:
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
                                 int rescueMs = 2000);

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
