#pragma once

#include "thermo/iwemtermohistory.h"

#include <QDateTime>
#include <QMutex>
#include <QString>

#include <functional>

// Lets a worker thread read a provider's thermometry history while the provider may be
// deleted on the GUI thread: the provider closes its gate first thing as it goes; every
// read after that fails without touching it. The worker holds the gate by shared
// pointer, so the gate outlives the provider.
//
// A gate on the provider itself makes close wait for a read under way, which uses the
// provider. A gate on a read function that holds nothing of the provider's (what it reads
// through is shared with it) waits for nothing: a read under way ends on its own, however
// long its server takes.
class TermoHistoryGate
{
public:
    using Read = std::function<bool(const QString &pdvName, int sensorCount, const QDateTime &from,
                                    const QDateTime &to, WemTermoHistory &out)>;

    explicit TermoHistoryGate(IWemTermoHistory *history);
    explicit TermoHistoryGate(Read read);

    // As IWemTermoHistory::getTermoHistory while the provider lives; false (no series)
    // once it is closed.
    bool read(const QString &pdvName, int sensorCount, const QDateTime &from, const QDateTime &to,
              WemTermoHistory &out);
    void close();

private:
    QMutex m_mutex;
    IWemTermoHistory *m_history = nullptr;
    Read m_read;
};
