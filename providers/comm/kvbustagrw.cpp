#include "providers/comm/kvbustagrw.h"

#include "core/wemclock.h"

#include <QMutexLocker>

void KvBusTagRW::storePending(const KvBusValue &value)
{
    setPendingValue(value);
    m_pendingWrittenMs = WemClock::elapsedMs();
    m_pending = true;
}

void KvBusTagRW::latchPending()
{
    copyPendingToSent();
    m_sentWrittenMs = m_pendingWrittenMs;
    m_pending = false;
}

bool KvBusTagRW::takePending()
{
    if (!m_pending)
        return false;
    QMutexLocker lock(valueMutex());
    // The unlocked test above only skips quiet tags; this one is the one that counts.
    if (!m_pending)
        return false;
    latchPending();
    return true;
}

bool KvBusTagRW::requeue(const KvBusValue &value, qint64 writtenMs)
{
    QMutexLocker lock(valueMutex());
    if (m_pending)
        return false;
    setPendingValue(value);
    m_pendingWrittenMs = writtenMs;
    m_pending = true;
    return true;
}
