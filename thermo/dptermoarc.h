#pragma once

#include "core/iwemprocessserver.h"
#include "core/wemdataprovider.h"
#include "core/wemlink.h"

class DpTermoArcThread;
class ProcessController;
class WemTimer;

// Archives silo temperatures: a service of the process controller, opened once the data
// providers are connected and closed first at the end of the run. Its thread stores the
// readings of every suspension of the linked silos (EqTermoSK) into the linked
// thermometry database (DpTermoDB): first after startDelay seconds, then every period.
//
// close() does not wait for a store held up by a database that does not answer: it
// waits stopWaitMs at most, and when the thread has still not ended after
// stopTimeoutMs, the operator is told. Nor do a new start, the end of work and the
// destructor: they wait as long, log why, and leave that thread to end by itself.
class DpTermoArc : public WemDataProvider, public IWemProcessServer
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessServer)
    Q_PROPERTY(WemLinkList equipment READ equipment WRITE setEquipment NOTIFY equipmentChanged)
    Q_PROPERTY(WemLink dataBase READ dataBase WRITE setDataBase NOTIFY dataBaseChanged)
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY periodChanged)
    Q_PROPERTY(int recordCount READ recordCount WRITE setRecordCount NOTIFY recordCountChanged)
    Q_PROPERTY(int startDelay READ startDelay WRITE setStartDelay NOTIFY startDelayChanged)
public:
    // Real time the screen waits for the thread at close.
    static constexpr int stopWaitMs = 50;
    // Test-clock time after which a thread that has not ended is reported.
    static constexpr int stopTimeoutMs = 5000;
    static QString stopFailedText()
    {
        return QStringLiteral("Архивация термометрии не остановилась: база данных термометрии не отвечает.");
    }

    Q_INVOKABLE explicit DpTermoArc(QObject *parent);
    Q_INVOKABLE DpTermoArc();
    ~DpTermoArc() override;

    WemLinkList equipment() const { return m_equipment; }
    WemLink dataBase() const { return m_dataBase; }
    int period() const;
    int recordCount() const;
    int startDelay() const;

    DpTermoArcThread *thread() const { return m_thread; }

    bool canBeChildOf(Component *parent, int mode) override;
    // Kinds 0 and 2: "dataBase не определён" when the link names no thermometry database.
    QList<ComponentProblem> problems(int kind) override;
    void start(ProcessController *controller) override;
    void workStop() override;

    // IWemProcessServer
    void open() override;
    void close() override;
    bool isOpen() override;
    bool isOnline() override { return true; }
    bool isFault() override { return false; }
    QString faultText() override { return QString(); }
    QString stateText() override { return QString(); }

public slots:
    void setEquipment(const WemLinkList &links);
    void setDataBase(const WemLink &link);
    void setPeriod(int seconds);
    void setRecordCount(int rows);
    void setStartDelay(int seconds);
    // Connected to the controller's refresh; the work is the thread's.
    void cycleWorks() {}

signals:
    void equipmentChanged();
    void dataBaseChanged();
    void periodChanged();
    void recordCountChanged();
    void startDelayChanged();

private:
    void stopTimedOut();
    // Asks the thread to stop and waits stopWaitMs at most. True once it has ended;
    // otherwise logs why and leaves the thread to delete itself when it ends.
    bool stopThread();
    // A new thread with the same settings in place of one left to end by itself.
    void replaceThread();

    ProcessController *m_controller = nullptr;
    WemTimer *m_stopTimer = nullptr;
    DpTermoArcThread *m_thread;
    WemLinkList m_equipment;
    WemLink m_dataBase;
};
