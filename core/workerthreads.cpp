/*
 * Runs work on detached threads and counts those still running, so that the program can wait for
 * them before it ends. The count is touched only under one mutex, and a condition variable wakes
 * the waiters when a worker leaves. The waits at exit share one deadline, fixed by the first call
 * that asks for the time left.
 */
#include "core/workerthreads.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <unistd.h>

namespace {

std::mutex &lock()
{
    static std::mutex mutex;
    return mutex;
}

std::condition_variable &ended()
{
    static std::condition_variable condition;
    return condition;
}

int &count()
{
    static int value = 0;
    return value;
}

void waitAtExit()
{
    WorkerThreads::waitForAll(WorkerThreads::exitWaitLeftMs());
}

} // namespace

namespace WorkerThreads {

void countOne()
{
    {
        std::lock_guard<std::mutex> guard(lock());
        ++count();
    }
    // Registered once per application object, from the GUI thread that starts workers.
    static QCoreApplication *registeredFor = nullptr;
    // Post routines run as the application object goes, so a new application object needs its own
    // registration.
    if (QCoreApplication *app = QCoreApplication::instance(); app && app != registeredFor) {
        registeredFor = app;
        qAddPostRoutine(waitAtExit);
    }
}

void uncountOne()
{
    std::lock_guard<std::mutex> guard(lock());
    --count();
    // Notified under the lock: a waiter cannot return from its wait until this thread has finished
    // with the condition.
    ended().notify_all();
}

void start(std::function<void()> work)
{
    start(std::move(work), nullptr);
}

void start(std::function<void()> work, std::function<void(const QString &failure)> failed)
{
    // Counted before the thread exists; otherwise a wait just after the launch could see zero and
    // miss it.
    countOne();
    std::thread([work = std::move(work), failed = std::move(failed)]() mutable {
        bool threw = false;
        QString failure;
        try {
            work();
        } catch (...) {
            // A worker must not take the program down.
            threw = true;
            try {
                // Must run inside the handler, where the exception is still current; building the
                // text may throw too.
                if (failed)
                    failure = failureText();
            } catch (...) {
                failure = QStringLiteral("сбой без описания");
            }
        }
        // What the work held goes first: memory that ran out is back for the answer.
        work = nullptr;
        if (threw && failed) {
            try {
                failed(failure);
            } catch (...) {
            }
        }
        // Dropped before uncounting, so that destructors of captured objects run while a waiter
        // still waits.
        failed = nullptr;
        uncountOne();
    }).detach();
}

QString failureText()
{
    // Rethrowing a null exception pointer is undefined.
    if (!std::current_exception())
        return QString();
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::bad_alloc &) {
        return QStringLiteral("не хватило памяти");
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QStringLiteral("сбой без описания");
}

bool waitForAll(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(lock());
    return ended().wait_for(guard, std::chrono::milliseconds(timeoutMs), [] { return count() == 0; });
}

void finish(int exitCode)
{
    if (waitForAll(exitWaitLeftMs()))
        return;
    // _exit skips static destructors, which a live worker could still depend on, but also skips
    // flushing stdio.
    std::fflush(nullptr);
    _exit(exitCode);
}

bool onEventLoopThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

int running()
{
    std::lock_guard<std::mutex> guard(lock());
    return count();
}

int exitWaitLeftMs()
{
    using Clock = std::chrono::steady_clock;
    // Set once, on the first call: were exitWaitMs 3000 and 2000 ms already used, the next wait
    // would get 1000.
    static const Clock::time_point endBy = Clock::now() + std::chrono::milliseconds(exitWaitMs);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(endBy - Clock::now()).count();
    return int(std::max<decltype(left)>(left, 0));
}

} // namespace WorkerThreads
