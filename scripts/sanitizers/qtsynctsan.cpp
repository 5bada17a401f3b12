// Preloaded into the programs of a ThreadSanitizer build (scripts/sanitizers/instrument.cmake):
// tells the sanitizer about Qt's locks. QtCore is not instrumented and its mutexes wait on
// futexes of their own, so without this every value that two threads share under a QMutex
// (the provider threads' state, the clock, the tag values) is reported as a race, and a race
// that is ours cannot be told from them. Each function below stands in for QtCore's function
// of the same name and version, calls it, and marks the lock taken or given back.
#include <dlfcn.h>
#include <pthread.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

// Weak: a program without the sanitizer that inherits the preload (a tool a test starts)
// runs on unmarked.
extern "C" void __tsan_acquire(void *addr) __attribute__((weak));
extern "C" void __tsan_release(void *addr) __attribute__((weak));

#define __tsan_acquire(a) (__tsan_acquire ? __tsan_acquire(a) : void())
#define __tsan_release(a) (__tsan_release ? __tsan_release(a) : void())

namespace {

void *real(const char *name)
{
    void *f = dlvsym(RTLD_NEXT, name, "Qt_5");
    if (!f) {
        std::fprintf(stderr, "qtsynctsan: no %s in QtCore\n", name);
        std::abort();
    }
    return f;
}

} // namespace


extern "C" {

// QMutex::lock(), unlock(), tryLock(int)
void _ZN6QMutex4lockEv(void *m)
{
    using Real = void (*)(void *);
    static const Real call__ZN6QMutex4lockEv = reinterpret_cast<Real>(real("_ZN6QMutex4lockEv"));
    call__ZN6QMutex4lockEv(m);
    __tsan_acquire(m);
}

void _ZN6QMutex6unlockEv(void *m)
{
    using Real = void (*)(void *);
    static const Real call__ZN6QMutex6unlockEv = reinterpret_cast<Real>(real("_ZN6QMutex6unlockEv"));
    __tsan_release(m);
    call__ZN6QMutex6unlockEv(m);
}

bool _ZN6QMutex7tryLockEi(void *m, int timeout)
{
    using Real = bool (*)(void *, int);
    static const Real call__ZN6QMutex7tryLockEi = reinterpret_cast<Real>(real("_ZN6QMutex7tryLockEi"));
    const bool locked = call__ZN6QMutex7tryLockEi(m, timeout);
    if (locked)
        __tsan_acquire(m);
    return locked;
}

// QBasicMutex's slow paths, which its inline lock() and unlock() take under contention.
void _ZN11QBasicMutex12lockInternalEv(void *m)
{
    using Real = void (*)(void *);
    static const Real call__ZN11QBasicMutex12lockInternalEv = reinterpret_cast<Real>(real("_ZN11QBasicMutex12lockInternalEv"));
    call__ZN11QBasicMutex12lockInternalEv(m);
    __tsan_acquire(m);
}

bool _ZN11QBasicMutex12lockInternalEi(void *m, int timeout)
{
    using Real = bool (*)(void *, int);
    static const Real call__ZN11QBasicMutex12lockInternalEi = reinterpret_cast<Real>(real("_ZN11QBasicMutex12lockInternalEi"));
    const bool locked = call__ZN11QBasicMutex12lockInternalEi(m, timeout);
    if (locked)
        __tsan_acquire(m);
    return locked;
}

void _ZN11QBasicMutex14unlockInternalEv(void *m)
{
    using Real = void (*)(void *);
    static const Real call__ZN11QBasicMutex14unlockInternalEv = reinterpret_cast<Real>(real("_ZN11QBasicMutex14unlockInternalEv"));
    __tsan_release(m);
    call__ZN11QBasicMutex14unlockInternalEv(m);
}

// QWaitCondition::wait(QMutex *, QDeadlineTimer) and (QMutex *, unsigned long): the mutex is
// given back while waiting and taken again; a wake orders what the waker did before it.
struct DeadlineTimer
{
    long long t1;
    unsigned t2;
    int type;
};

bool _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(void *c, void *m, DeadlineTimer deadline)
{
    using Real = bool (*)(void *, void *, DeadlineTimer);
    static const Real call__ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer = reinterpret_cast<Real>(real("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer"));
    __tsan_release(m);
    const bool woken = call__ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(c, m, deadline);
    __tsan_acquire(m);
    __tsan_acquire(c);
    return woken;
}

bool _ZN14QWaitCondition4waitEP6QMutexm(void *c, void *m, unsigned long ms)
{
    using Real = bool (*)(void *, void *, unsigned long);
    static const Real call__ZN14QWaitCondition4waitEP6QMutexm = reinterpret_cast<Real>(real("_ZN14QWaitCondition4waitEP6QMutexm"));
    __tsan_release(m);
    const bool woken = call__ZN14QWaitCondition4waitEP6QMutexm(c, m, ms);
    __tsan_acquire(m);
    __tsan_acquire(c);
    return woken;
}

void _ZN14QWaitCondition7wakeAllEv(void *c)
{
    using Real = void (*)(void *);
    static const Real call__ZN14QWaitCondition7wakeAllEv = reinterpret_cast<Real>(real("_ZN14QWaitCondition7wakeAllEv"));
    __tsan_release(c);
    call__ZN14QWaitCondition7wakeAllEv(c);
}

void _ZN14QWaitCondition7wakeOneEv(void *c)
{
    using Real = void (*)(void *);
    static const Real call__ZN14QWaitCondition7wakeOneEv = reinterpret_cast<Real>(real("_ZN14QWaitCondition7wakeOneEv"));
    __tsan_release(c);
    call__ZN14QWaitCondition7wakeOneEv(c);
}

// QReadWriteLock: lockForRead(), lockForWrite(), the tryLock forms, unlock().
void _ZN14QReadWriteLock11lockForReadEv(void *l)
{
    using Real = void (*)(void *);
    static const Real call__ZN14QReadWriteLock11lockForReadEv = reinterpret_cast<Real>(real("_ZN14QReadWriteLock11lockForReadEv"));
    call__ZN14QReadWriteLock11lockForReadEv(l);
    __tsan_acquire(l);
}

void _ZN14QReadWriteLock12lockForWriteEv(void *l)
{
    using Real = void (*)(void *);
    static const Real call__ZN14QReadWriteLock12lockForWriteEv = reinterpret_cast<Real>(real("_ZN14QReadWriteLock12lockForWriteEv"));
    call__ZN14QReadWriteLock12lockForWriteEv(l);
    __tsan_acquire(l);
}

bool _ZN14QReadWriteLock14tryLockForReadEv(void *l)
{
    using Real = bool (*)(void *);
    static const Real call__ZN14QReadWriteLock14tryLockForReadEv = reinterpret_cast<Real>(real("_ZN14QReadWriteLock14tryLockForReadEv"));
    const bool locked = call__ZN14QReadWriteLock14tryLockForReadEv(l);
    if (locked)
        __tsan_acquire(l);
    return locked;
}

bool _ZN14QReadWriteLock14tryLockForReadEi(void *l, int timeout)
{
    using Real = bool (*)(void *, int);
    static const Real call__ZN14QReadWriteLock14tryLockForReadEi = reinterpret_cast<Real>(real("_ZN14QReadWriteLock14tryLockForReadEi"));
    const bool locked = call__ZN14QReadWriteLock14tryLockForReadEi(l, timeout);
    if (locked)
        __tsan_acquire(l);
    return locked;
}

bool _ZN14QReadWriteLock15tryLockForWriteEv(void *l)
{
    using Real = bool (*)(void *);
    static const Real call__ZN14QReadWriteLock15tryLockForWriteEv = reinterpret_cast<Real>(real("_ZN14QReadWriteLock15tryLockForWriteEv"));
    const bool locked = call__ZN14QReadWriteLock15tryLockForWriteEv(l);
    if (locked)
        __tsan_acquire(l);
    return locked;
}

bool _ZN14QReadWriteLock15tryLockForWriteEi(void *l, int timeout)
{
    using Real = bool (*)(void *, int);
    static const Real call__ZN14QReadWriteLock15tryLockForWriteEi = reinterpret_cast<Real>(real("_ZN14QReadWriteLock15tryLockForWriteEi"));
    const bool locked = call__ZN14QReadWriteLock15tryLockForWriteEi(l, timeout);
    if (locked)
        __tsan_acquire(l);
    return locked;
}

void _ZN14QReadWriteLock6unlockEv(void *l)
{
    using Real = void (*)(void *);
    static const Real call__ZN14QReadWriteLock6unlockEv = reinterpret_cast<Real>(real("_ZN14QReadWriteLock6unlockEv"));
    __tsan_release(l);
    call__ZN14QReadWriteLock6unlockEv(l);
}

// QSemaphore: release(n) orders what was done before it for whoever acquires.
void _ZN10QSemaphore7releaseEi(void *s, int n)
{
    using Real = void (*)(void *, int);
    static const Real call__ZN10QSemaphore7releaseEi = reinterpret_cast<Real>(real("_ZN10QSemaphore7releaseEi"));
    __tsan_release(s);
    call__ZN10QSemaphore7releaseEi(s, n);
}

void _ZN10QSemaphore7acquireEi(void *s, int n)
{
    using Real = void (*)(void *, int);
    static const Real call__ZN10QSemaphore7acquireEi = reinterpret_cast<Real>(real("_ZN10QSemaphore7acquireEi"));
    call__ZN10QSemaphore7acquireEi(s, n);
    __tsan_acquire(s);
}

bool _ZN10QSemaphore10tryAcquireEi(void *s, int n)
{
    using Real = bool (*)(void *, int);
    static const Real call__ZN10QSemaphore10tryAcquireEi = reinterpret_cast<Real>(real("_ZN10QSemaphore10tryAcquireEi"));
    const bool got = call__ZN10QSemaphore10tryAcquireEi(s, n);
    if (got)
        __tsan_acquire(s);
    return got;
}

bool _ZN10QSemaphore10tryAcquireEii(void *s, int n, int timeout)
{
    using Real = bool (*)(void *, int, int);
    static const Real call__ZN10QSemaphore10tryAcquireEii = reinterpret_cast<Real>(real("_ZN10QSemaphore10tryAcquireEii"));
    const bool got = call__ZN10QSemaphore10tryAcquireEii(s, n, timeout);
    if (got)
        __tsan_acquire(s);
    return got;
}

// A QThread's end: QtCore lets its threads go detached and tells their end through its own
// locks, so what a thread's run did is not ordered before its owner's wait() or isRunning()
// == false. Every thread's start routine is wrapped to mark its end on its argument (the
// QThread for QtCore's threads), and the QThread calls that see the end take that mark.
struct Start
{
    void *(*routine)(void *);
    void *arg;
};

static void *startAndMarkTheEnd(void *p)
{
    const Start start = *static_cast<Start *>(p);
    delete static_cast<Start *>(p);
    void *result = start.routine(start.arg);
    __tsan_release(start.arg);
    return result;
}

int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*routine)(void *), void *arg)
{
    using Real = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Real call = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!&__tsan_release)
        return call(thread, attr, routine, arg);
    Start *start = new Start{routine, arg};
    const int failed = call(thread, attr, startAndMarkTheEnd, start);
    if (failed)
        delete start;
    return failed;
}

bool _ZN7QThread4waitE14QDeadlineTimer(void *t, DeadlineTimer deadline)
{
    using Real = bool (*)(void *, DeadlineTimer);
    static const Real call__ZN7QThread4waitE14QDeadlineTimer = reinterpret_cast<Real>(real("_ZN7QThread4waitE14QDeadlineTimer"));
    const bool ended = call__ZN7QThread4waitE14QDeadlineTimer(t, deadline);
    if (ended)
        __tsan_acquire(t);
    return ended;
}

bool _ZN7QThread4waitEm(void *t, unsigned long ms)
{
    using Real = bool (*)(void *, unsigned long);
    static const Real call__ZN7QThread4waitEm = reinterpret_cast<Real>(real("_ZN7QThread4waitEm"));
    const bool ended = call__ZN7QThread4waitEm(t, ms);
    if (ended)
        __tsan_acquire(t);
    return ended;
}

bool _ZNK7QThread9isRunningEv(const void *t)
{
    using Real = bool (*)(const void *);
    static const Real call__ZNK7QThread9isRunningEv = reinterpret_cast<Real>(real("_ZNK7QThread9isRunningEv"));
    const bool running = call__ZNK7QThread9isRunningEv(t);
    if (!running)
        __tsan_acquire(const_cast<void *>(t));
    return running;
}

bool _ZNK7QThread10isFinishedEv(const void *t)
{
    using Real = bool (*)(const void *);
    static const Real call__ZNK7QThread10isFinishedEv = reinterpret_cast<Real>(real("_ZNK7QThread10isFinishedEv"));
    const bool finished = call__ZNK7QThread10isFinishedEv(t);
    if (finished)
        __tsan_acquire(const_cast<void *>(t));
    return finished;
}

} // extern "C"
