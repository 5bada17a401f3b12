#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVector>
#include <QtPlugin>

#include <memory>

class TermoHistoryGate;

// The history of one suspension: one series per sensor, in sensor order; each point x =
// seconds since 1970-01-01 00:00 UTC, y = degrees; points in ascending time.
using WemTermoHistory = QList<QVector<QPointF>>;

// Thermometry history of a provider. getTermoHistory may run on a worker thread; the
// provider serialises it with its other database work.
class IWemTermoHistory
{
public:
    virtual ~IWemTermoHistory() = default;
    // Empties `out`; false without a connection (no series at all) or on a database
    // error (the series keep what was read before it); else true with sensorCount series.
    virtual bool getTermoHistory(const QString &pdvName, int sensorCount, const QDateTime &from,
                                 const QDateTime &to, WemTermoHistory &out) = 0;
    virtual bool isConnected() = 0;
    // A gate through which a worker thread may read while the provider can be deleted;
    // null for a provider that may only be read on the GUI thread.
    virtual std::shared_ptr<TermoHistoryGate> historyGate() { return nullptr; }
};

Q_DECLARE_INTERFACE(IWemTermoHistory, "wem.dataprovider.IWemTermoHistory/1.0")
