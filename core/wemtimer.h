#pragma once

#include <QObject>
#include <functional>

class QTimer;

// A timer in the manner of QTimer that runs on WemClock: on the real clock it is a
// QTimer; on the test clock it fires only when a test moves the clock on. Objects
// must be created and used in the GUI thread.
class WemTimer : public QObject
{
    Q_OBJECT
public:
    explicit WemTimer(QObject *parent = nullptr);
    ~WemTimer() override;

    void setInterval(int ms);
    int interval() const { return m_interval; }
    void setSingleShot(bool singleShot);
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const { return m_active; }

    // Calls fn once after ms, in the context of the receiver (nothing when the
    // receiver is gone by then).
    static void singleShot(int ms, QObject *receiver, std::function<void()> fn);

public slots:
    void start();
    void start(int ms);
    void stop();

signals:
    void timeout();

private:
    friend class WemClock;
    void fire();
    void bindToClock();

    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
    qint64 m_due = 0;      // test clock: when it fires next
    quint64 m_serial = 0;  // test clock: start order, breaks ties between equal due times
    QTimer *m_qtimer = nullptr;
    bool m_onTestClock = false;
};
