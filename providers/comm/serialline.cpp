#include "providers/comm/serialline.h"

#include "core/wemclock.h"
#include "core/workerthreads.h"

#include <QElapsedTimer>
#include <QSerialPort>

namespace {

thread_local const std::atomic_bool *serialLineInterrupt = nullptr;
std::atomic<qint64> serialLinePaused{0};
// Real time one blocking wait of the port lasts at most before the stop flag is looked at.
constexpr int serialLineSliceMs = 20;

} // namespace

QSerialPort *SerialLine::open(const QString &name, QString *error)
{
    auto *port = new QSerialPort;
    port->setPortName(name);
    if (!setUp(port)) {
        if (error)
            *error = port->errorString();
        delete port;
        return nullptr;
    }
    return port;
}

bool SerialLine::setUp(QSerialPort *port)
{
    if (port->isOpen())
        port->close();
    if (!port->open(QIODevice::ReadWrite))
        return false;
    const bool ok = port->setBaudRate(QSerialPort::Baud9600, QSerialPort::AllDirections)
                    && port->setDataBits(QSerialPort::Data8) && port->setParity(QSerialPort::NoParity)
                    && port->setStopBits(QSerialPort::OneStop) && port->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok)
        port->close();
    return ok;
}

void SerialLine::setInterrupt(const std::atomic_bool *flag)
{
    serialLineInterrupt = flag;
}

bool SerialLine::interrupted()
{
    return serialLineInterrupt && serialLineInterrupt->load();
}

void SerialLine::pause(int ms)
{
    if (ms <= 0 || interrupted())
        return;
    serialLinePaused += ms;
    if (WorkerThreads::onEventLoopThread())
        WemClock::sleepMs(ms);
    else
        WemClock::waitMs(ms, serialLineInterrupt);
}

bool SerialLine::waitForData(QSerialPort *port, int ms)
{
    if (port->bytesAvailable() > 0)
        return true;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (interrupted())
            return false;
        const qint64 left = ms - waited.elapsed();
        if (left <= 0)
            return false;
        if (port->waitForReadyRead(int(qMin<qint64>(left, serialLineSliceMs))))
            return true;
        if (port->error() != QSerialPort::NoError && port->error() != QSerialPort::TimeoutError)
            return false;
    }
}

bool SerialLine::send(QSerialPort *port, const QByteArray &bytes)
{
    port->flush();
    if (port->write(bytes) != bytes.size())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (port->bytesToWrite() > 0) {
        if (interrupted() || waited.elapsed() >= writeTimeoutMs)
            return false;
        if (!port->waitForBytesWritten(serialLineSliceMs) && port->error() != QSerialPort::NoError
            && port->error() != QSerialPort::TimeoutError)
            return false;
    }
    return true;
}

void SerialLine::drain(QSerialPort *port)
{
    port->clearError();
    port->readAll();
    port->clear(QSerialPort::Input);
}

qint64 SerialLine::pausedMs()
{
    return serialLinePaused.load();
}
