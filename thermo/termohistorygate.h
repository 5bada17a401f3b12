#pragma once

#include "thermo/iwemtermohistory.h"

#include <QDateTime>
#include <QMutex>
#include <QString>

// Lets a worker thread read a provider's thermometry history while the provider may be
// deleted on the GUI thread: the provider closes its gate first thing as it goes, which
// waits for a read under way; every read after that fails without touching it. The
// worker holds the gate by shared pointer, so the gate outlives the provider.
class TermoHistoryGate
{
public:
    explicit TermoHistoryGate(IWemTermoHistory *history);

    // As IWemTermoHistory::getTermoHistory while the provider lives; false (no series)
    // once it is closed.
    bool read(const QString &pdvName, int sensorCount, const QDateTime &from, const QDateTime &to,
              WemTermoHistory &out);
    void close();

private:
    QMutex m_mutex;
    IWemTermoHistory *m_history;
};
