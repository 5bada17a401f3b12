#include "thermo/termohistorygate.h"

#include <QMutexLocker>

TermoHistoryGate::TermoHistoryGate(IWemTermoHistory *history)
    : m_history(history)
{
}

bool TermoHistoryGate::read(const QString &pdvName, int sensorCount, const QDateTime &from, const QDateTime &to,
                            WemTermoHistory &out)
{
    QMutexLocker lock(&m_mutex);
    if (!m_history) {
        out.clear();
        return false;
    }
    return m_history->getTermoHistory(pdvName, sensorCount, from, to, out);
}

void TermoHistoryGate::close()
{
    QMutexLocker lock(&m_mutex);
    m_history = nullptr;
}
