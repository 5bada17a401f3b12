/*
 * Guards reads of a provider's history with a mutex, so that close either waits for a read through
 * the provider or merely detaches the read function.
 */
#include "thermo/termohistorygate.h"

#include <QMutexLocker>

#include <utility>

TermoHistoryGate::TermoHistoryGate(IWemTermoHistory *history)
    : m_history(history)
{
}

TermoHistoryGate::TermoHistoryGate(Read read)
    : m_read(std::move(read))
{
}

bool TermoHistoryGate::read(const QString &pdvName, int sensorCount, const QDateTime &from, const QDateTime &to,
                            WemTermoHistory &out)
{
    QMutexLocker lock(&m_mutex);
    if (m_history)
        return m_history->getTermoHistory(pdvName, sensorCount, from, to, out);
    // Copied under the lock, so the call below survives a close that clears m_read.
    const Read read = m_read;
    lock.unlock();
    if (!read) {
        out.clear();
        return false;
    }
    return read(pdvName, sensorCount, from, to, out);
}

void TermoHistoryGate::close()
{
    QMutexLocker lock(&m_mutex);
    m_history = nullptr;
    m_read = nullptr;
}
