#pragma once

#include "core/wemdataprovider.h"
#include "thermo/iwemtermohistory.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <memory>

// A thermometry history the test fills: the same series for every suspension, each read
// filtered to the asked interval (both ends included) and cut to the asked sensor count.
// It offers a gate, so readers work on a worker thread, unless the test turns that off.
// Fits under any parent, so a panel's link can name it.
class FakeTermoHistory : public WemDataProvider, public IWemTermoHistory
{
    Q_OBJECT
    Q_INTERFACES(IWemTermoHistory)
public:
    struct Read
    {
        QString pdvName;
        int sensorCount = 0;
        QDateTime from;
        QDateTime to;
        // Read on the GUI thread.
        bool onGuiThread = false;
    };

    Q_INVOKABLE explicit FakeTermoHistory(QObject *parent = nullptr);
    ~FakeTermoHistory() override;

    void setSeries(const WemTermoHistory &series);
    void setConnected(bool connected) { m_connected = connected; }
    void setGate(bool on) { m_gateOn = on; }

    QList<Read> reads() const;
    int readCount() const;
    void clearReads();

    bool canBeChildOf(Component *parent, int mode) override;

    // IWemTermoHistory
    bool getTermoHistory(const QString &pdvName, int sensorCount, const QDateTime &from, const QDateTime &to,
                         WemTermoHistory &out) override;
    bool isConnected() override { return m_connected; }
    std::shared_ptr<TermoHistoryGate> historyGate() override;

private:
    mutable QMutex m_mutex;
    WemTermoHistory m_series;
    QList<Read> m_reads;
    bool m_connected = true;
    bool m_gateOn = true;
    std::shared_ptr<TermoHistoryGate> m_gate;
};
