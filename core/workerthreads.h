#pragma once

#include <QString>

#include <functional>

// Worker threads that nobody joins: an attach or a read handed off the GUI thread, whose
// result comes back as a queued call. The program does not wait for them while it runs,
// but it must not end under them: a worker still inside a client library while the
// process runs its exit handlers takes the process down. So each one is counted, and the
// application object, as it goes, waits a bounded time for those still running.
namespace WorkerThreads {

// How long the end of the program waits at most, all its waits together (the journal's
// unwritten records, then the workers still running; one hung on a dead host is then
// left behind). One bound for the whole end, not one per wait: each wait at the end
// takes what the earlier ones left (exitWaitLeftMs), so that a station whose databases
// have all fallen silent still ends well within the quit signals' end bound.
constexpr int exitWaitMs = 3000;

// Runs work on a new thread of its own, counted until it returns. An exception out of
// work ends the thread quietly: the program goes on, and the work's caller hears nothing.
void start(std::function<void()> work);
// As start, for a caller that waits for the work's answer: should work throw, failed runs
// on the same thread, once work and what it holds have gone, with what failed
// (failureText), so that it answers the caller all the same.
void start(std::function<void()> work, std::function<void(const QString &failure)> failed);
// What the exception being handled says, as a refusal quotes it: "не хватило памяти" for a
// memory request refused, the exception's own text otherwise. For a catch block.
QString failureText();
// For a thread of another kind (a QThread with a loop of its own) that may be inside a
// client library as the program ends: countOne, on the thread that starts it, counts it
// as a worker until its work calls uncountOne as it ends, once for each countOne.
void countOne();
void uncountOne();
// Waits until no counted worker runs or timeoutMs have passed; true when none runs.
bool waitForAll(int timeoutMs);
// The end of a program, while its application object still lives: waits what is left of
// the end's bound (exitWaitLeftMs) for the counted workers and returns once none runs.
// One still running then is held inside a client library by a host that does not answer,
// and the program's exit would pull the ground from under it: the Firebird client's own
// exit handler shuts down the attachments, which wakes the worker into Qt's SQL objects
// already destroyed (or waits for an attach that has not timed out yet). So the process
// ends here instead, with exitCode and its C streams flushed, without its exit handlers
// and static destructors.
void finish(int exitCode);
// Whether the calling thread is the application's, the one whose event loop runs the
// screens: false before the application object exists and on every other thread.
bool onEventLoopThread();
// Counted workers running now.
int running();
// What is left of the end's bound, in milliseconds, 0 once it has passed. The end's clock
// starts at the first call, which the first wait at the end makes.
int exitWaitLeftMs();

} // namespace WorkerThreads
