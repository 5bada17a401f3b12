#include "core/wemtimer.h"
#include "core/wemclock.h"

#include <QPointer>
#include <QTimer>

namespace {
quint64 nextSerial()
{
    static quint64 serial = 0;
    return ++serial;
}
} // namespace

WemTimer::WemTimer(QObject *parent)
    : QObject(parent)
{
}

WemTimer::~WemTimer()
{
    WemClock::detach(this);
}

void WemTimer::setInterval(int ms)
{
    m_interval = qMax(0, ms);
    if (m_active)
        start();
}

void WemTimer::setSingleShot(bool singleShot)
{
    m_singleShot = singleShot;
    if (m_qtimer)
        m_qtimer->setSingleShot(singleShot);
}

void WemTimer::bindToClock()
{
    // The clock is chosen when the timer starts, so a test that switches to the
    // virtual clock first gets every timer of the objects it makes afterwards.
    const bool test = WemClock::isTestClock();
    if (test == m_onTestClock && (test || m_qtimer))
        return;
    m_onTestClock = test;
    if (test) {
        delete m_qtimer;
        m_qtimer = nullptr;
        WemClock::attach(this);
    } else {
        WemClock::detach(this);
        m_qtimer = new QTimer(this);
        m_qtimer->setTimerType(Qt::PreciseTimer);
        connect(m_qtimer, &QTimer::timeout, this, [this] {
            if (m_singleShot)
                m_active = false;
            emit timeout();
        });
    }
}

void WemTimer::start()
{
    bindToClock();
    m_active = true;
    if (m_onTestClock) {
        m_due = WemClock::elapsedMs() + m_interval;
        m_serial = nextSerial();
    } else {
        m_qtimer->setSingleShot(m_singleShot);
        m_qtimer->start(m_interval);
    }
}

void WemTimer::start(int ms)
{
    m_interval = qMax(0, ms);
    start();
}

void WemTimer::stop()
{
    m_active = false;
    if (m_qtimer)
        m_qtimer->stop();
}

void WemTimer::fire()
{
    // Test clock only: re-arm before emitting so that a handler may stop or restart it.
    if (m_singleShot) {
        m_active = false;
    } else {
        // A zero interval would fire forever within one advance; treat it as 1 ms.
        m_due += qMax(1, m_interval);
        m_serial = nextSerial();
    }
    emit timeout();
}

void WemTimer::singleShot(int ms, QObject *receiver, std::function<void()> fn)
{
    auto *timer = new WemTimer;
    timer->setSingleShot(true);
    QPointer<QObject> guard(receiver);
    QObject::connect(timer, &WemTimer::timeout, timer, [timer, guard, fn] {
        timer->deleteLater();
        if (guard)
            fn();
    });
    if (receiver)
        QObject::connect(receiver, &QObject::destroyed, timer, &QObject::deleteLater);
    timer->start(ms);
}
