#pragma once

#include <QtGlobal>
#include <time.h>

// The processor time this thread has spent, in nanoseconds: what a step costs, whatever
// else the machine runs meanwhile.
inline qint64 threadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
