#pragma once

#include "providers/comm/providerthread.h"

#include <QList>
#include <QMutex>
#include <QString>

class ComPortModule;
class QSerialPort;

// The thread of one serial line: opens the port (nothing under emulation) and polls
// every module of the line once per cycle. A module that does not answer only marks
// itself; the line stays up. A port that cannot be opened is tried again after the wait
// of every provider thread.
class ComPortThread : public ProviderThread
{
    Q_OBJECT
public:
    explicit ComPortThread(QObject *parent = nullptr);
    ~ComPortThread() override;

    // --- GUI thread
    // Stores the parameters and the modules to poll, and asks for the port to be opened.
    void configure(const QString &portName, bool enable, bool emulation, const QList<ComPortModule *> &modules);
    // Takes a module out of the list; the caller has stopped the thread first.
    void forgetModule(ComPortModule *module);
    // Poll rounds done so far; tests wait for it to move.
    int pollCount() const { return m_polls; }

    // One round over a list of modules on a port (the thread's step; the benchmark
    // times it on its own).
    static void pollModules(const QList<ComPortModule *> &modules, QSerialPort *port, bool emulation);

protected:
    void runStarted() override;
    bool connectStep() override;
    bool workStep() override;
    void disconnectStep() override;
    void runFinished() override;

private:
    bool openPort();
    void closePort();

    mutable QMutex m_paramMutex; // guards the parameters and the module list
    QString m_portName;
    bool m_enable = true;
    bool m_emulation = false;
    QList<ComPortModule *> m_modules;
    QSerialPort *m_port = nullptr; // thread only
    std::atomic_int m_polls{0};
};
