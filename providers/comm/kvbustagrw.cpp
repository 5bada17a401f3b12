/*
 * Moves an operator write from pending to sent, together with its time and its command mark.
 * takePending and requeue lock the value mutex themselves, so they must be called without it; the
 * other methods here rely on the caller holding it.
 */
#include "providers/comm/kvbustagrw.h"

#include "core/wemclock.h"

#include <QMutexLocker>

void KvBusTagRW::storePending(const KvBusValue &value)
{
    store(value, false);
}

void KvBusTagRW::storePendingCommand(const KvBusValue &value)
{
    store(value, true);
}

void KvBusTagRW::store(const KvBusValue &value, bool command)
{
    setPendingValue(value);
    m_pendingCommand = command;
    m_pendingWrittenMs = WemClock::elapsedMs();
    m_pending = true;
}

void KvBusTagRW::latchPending()
{
    copyPendingToSent();
    m_sentCommand = m_pendingCommand;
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
    // A write the operator made in the meantime is newer and wins over the one put back.
    if (m_pending)
        return false;
    // Only value writes are put back.
    setPendingValue(value);
    m_pendingCommand = false;
    m_pendingWrittenMs = writtenMs;
    m_pending = true;
    return true;
}
