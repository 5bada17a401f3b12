/*
 * Supplies the steps of the provider thread for a serial port: open it, poll the modules round
 * after round, close it. The GUI thread leaves parameters and module list under the mutex; each
 * step copies what it needs and unlocks before any port traffic, so configure does not wait for a
 * slow module. The port object is created, used and deleted on this thread alone.
 */
#include "providers/comm/comportthread.h"

#include "core/classlogger.h"
#include "providers/comm/comportmodule.h"
#include "providers/comm/serialline.h"

#include <QMutexLocker>
#include <QSerialPort>

ComPortThread::ComPortThread(QObject *parent)
    : ProviderThread(parent)
{
}

ComPortThread::~ComPortThread()
{
    // Stops the thread while the overrides and members of this class still exist; in the base
    // destructor they would be gone.
    stopAndWait();
}

void ComPortThread::configure(const QString &portName, bool enable, bool emulation,
                              const QList<ComPortModule *> &modules)
{
    {
        QMutexLocker lock(&m_paramMutex);
        m_portName = portName;
        m_enable = enable;
        m_emulation = emulation;
        m_modules = modules;
    }
    requestConnect();
}

void ComPortThread::forgetModule(ComPortModule *module)
{
    QMutexLocker lock(&m_paramMutex);
    m_modules.removeAll(module);
}

void ComPortThread::pollModules(const QList<ComPortModule *> &modules, QSerialPort *port, bool emulation)
{
    for (ComPortModule *module : modules) {
        // Tested before each module, so a stop does not have to wait for the rest of the round.
        if (SerialLine::interrupted())
            return;
        module->poll(port, emulation);
    }
}

void ComPortThread::runStarted()
{
    SerialLine::setInterrupt(stopFlag());
}

void ComPortThread::runFinished()
{
    closePort();
    // Cleared only after the port is closed, as the last act of the run.
    SerialLine::setInterrupt(nullptr);
}

bool ComPortThread::openPort()
{
    QString name;
    bool emulation;
    {
        QMutexLocker lock(&m_paramMutex);
        name = m_portName;
        emulation = m_emulation;
    }
    // No port object is made, and the connect step still succeeds.
    if (emulation)
        return true;
    // A port object that failed to open before is released first.
    delete m_port;
    m_port = new QSerialPort;
    m_port->setPortName(name);
    if (!SerialLine::setUp(m_port)) {
        logWarning(QStringLiteral("serial port \"%1\": %2").arg(name, m_port->errorString()), WEM_SENDER);
        return false;
    }
    return true;
}

void ComPortThread::closePort()
{
    // runFinished calls this even when disconnectStep has already closed the port.
    if (!m_port)
        return;
    m_port->close();
    // Created on this thread, so released here: run is ending or the port is done with.
    delete m_port;
    m_port = nullptr;
}

bool ComPortThread::connectStep()
{
    if (!openPort())
        return false;
    setReady(true);
    return true;
}

bool ComPortThread::workStep()
{
    QList<ComPortModule *> modules;
    bool enable;
    bool emulation;
    {
        QMutexLocker lock(&m_paramMutex);
        modules = m_modules;
        enable = m_enable;
        emulation = m_emulation;
    }
    // On a disabled line the round still counts and signals, but no module is asked.
    if (enable)
        pollModules(modules, emulation ? nullptr : m_port, emulation);
    ++m_polls;
    emit dataChanged();
    return true;
}

void ComPortThread::disconnectStep()
{
    bool emulation;
    {
        QMutexLocker lock(&m_paramMutex);
        emulation = m_emulation;
    }
    if (!emulation)
        closePort();
}
