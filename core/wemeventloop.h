#pragma once

// The event loop as it is turned from inside work that the operator must not enter: the
// refresh tick and its state texts, a provider's open, a wait for a worker's answer, the
// login board. Timers, painting, posted events and the workers' answers go on; mouse and
// keyboard input stays in the windowing system's queue and is delivered, in its order, by
// the next ordinary turn, once the work has ended. So a click never runs a window of its
// own inside the tick, where it would hold every later tick until it closed.
//
// One object for one wait, made where the wait begins:
//
//   WemEventLoop loop;
//   while (!answered)
//       loop.turnOrSleep();
//
// The input held back is looked at again only when the event dispatcher is woken, which
// a turn that excludes it does not do; so the object wakes it when it goes, and the next
// ordinary turn delivers the input rather than whatever wakes the loop next.
//
// GUI thread only.
class WemEventLoop
{
public:
    WemEventLoop() = default;
    ~WemEventLoop();
    WemEventLoop(const WemEventLoop &) = delete;
    WemEventLoop &operator=(const WemEventLoop &) = delete;

    // Processes what is pending, user input aside.
    void turn();
    // The same, and sleeps until something comes when nothing is pending: for a wait whose
    // end is announced by an event (a worker's answer, a timer).
    void turnOrSleep();
    // Turns the loop for ms of WemClock time, without sleeping the thread: the wait ends
    // on a timer. On the test clock nothing comes by itself, so the clock is moved on in
    // steps of stepMs, the loop turned before each.
    void pauseMs(int ms, int stepMs = 10);
};
