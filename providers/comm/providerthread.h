#pragma once

#include <QMutex>
#include <QStringList>
#include <QThread>

#include <atomic>

// What the protocol threads of the field providers share: a small state machine under
// one mutex, a cycle of at least 500 ms, and a reconnection once the thread has waited
// just over 5 s after a failure. The protocol itself lives in the subclass's steps,
// which run on the thread; the provider component drives the state from the GUI thread
// (the subclass's connectTo, then startWork; requestDisconnect) and reads it back.
//
// A request from the GUI thread that arrives while a step runs is never lost: a change
// of state that the thread makes for itself only takes effect when nobody else changed
// the state since the thread last looked at it.
//
// The thread must have left run before the subclass part is destroyed: a subclass's
// destructor calls stopAndWait first.
class ProviderThread : public QThread
{
    Q_OBJECT
public:
    enum State {
        Stopped = 0,
        Working = 1,
        Connecting = 2,
        Waiting = 3,       // to reconnect
        Disconnecting = 4,
    };
    static constexpr int cycleMs = 500;
    // The thread reconnects once it has waited more than this.
    static constexpr int reconnectMs = 5000;

    explicit ProviderThread(QObject *parent = nullptr);
    ~ProviderThread() override;

    int currentState() const;
    // The thread holds valid data (the meaning is the protocol's).
    bool isReady() const { return ready; }

    // Asks for state 4; the thread closes the link in its next cycle and ends. No wait.
    void requestDisconnect();
    // Starts run unless it runs already. A run that has already decided to end is waited
    // for first, or the request just made by connectTo would find no thread to act on it.
    // True when the thread was started here, false when it was running.
    bool startWork();
    // Asks for state 4, cuts the thread's waits short and blocks until run has returned.
    void stopAndWait();

signals:
    void dataChanged();
    // Held commands that the first reading after a reconnection did not show: dropped
    // unsent, the operator is to be told (the provider does it on the GUI thread).
    void commandsUnconfirmed(const QStringList &tagNames);

protected:
    // For the subclass's connectTo, once it has stored the connection parameters.
    void requestConnect();
    void setReady(bool value) { ready = value; }
    // For a step that changes the state itself; it yields to a request the GUI thread
    // made after the step began. Returns whether the change was made. The step's own
    // change then stands in place of the outcome its result would have led to.
    bool changeState(int to);
    // Set while the thread is being stopped for good: a step's own waits pass it to
    // WemClock::waitMs so they end early.
    const std::atomic_bool *stopFlag() const { return &stopping; }

    // The protocol's steps, all run on the thread.
    // At the start of run, after ready was cleared: create the link object, reset state.
    virtual void runStarted() {}
    // State 2: establish the link and run the protocol's opening step. True leads to
    // state 1, false to state 3.
    virtual bool connectStep() = 0;
    // State 1: one exchange. False leads to state 3.
    virtual bool workStep() = 0;
    // Every cycle of state 3, with ready already cleared: tear the link down.
    virtual void waitStep() {}
    // State 4, with ready already cleared: close the link; state 0 follows.
    virtual void disconnectStep() {}
    // After the loop, still on the thread: release the link object.
    virtual void runFinished() {}

private:
    void run() override;
    // GUI-thread form of a change: always made.
    void setState(int to);
    // The thread's form: made only while the change counter still stands at seen.
    bool changeStateIf(quint64 seen, int to);
    bool changeStateLocked(quint64 seen, int to);
    // How long the current state had lasted at the given point of the clock.
    qint64 stateAgeAt(qint64 ms) const;

    mutable QMutex stateMutex; // guards state, stateTime, stateSerial, actedOn, leaving
    int state = Stopped;
    qint64 stateTime = -1;     // WemClock::elapsedMs() of the last change; -1 before the first
    quint64 stateSerial = 0;   // counts every change, whoever made it
    quint64 actedOn = 0;       // the change the thread last saw or made
    bool leaving = false;      // run saw state 0 and is on its way out
    std::atomic_bool ready{false};
    std::atomic_bool stopping{false};
};
