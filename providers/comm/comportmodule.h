#pragma once

#include "core/component.h"

#include <QByteArray>
#include <QString>

#include <atomic>

class ComPort;
class QSerialPort;
class WemSettings;

// A module on a serial line: a child of its line's ComPort, told apart from the other
// modules by its one-byte address. The provider's thread polls it once per cycle; the
// module test screens poll it on a port of their own, on a thread of their own. The
// properties are read at every request, so a change takes effect at the next one.
//
// Readings are written by whichever thread polls and read by the GUI thread: they are
// atomic or kept under the module's own lock. A module that goes stops its pollers first
// (the line's thread and any test screen, through aboutToGo), so nothing is inside one of
// its exchanges when it is destroyed.
class ComPortModule : public Component
{
    Q_OBJECT
    // Spelt so in the project files.
    Q_PROPERTY(uint adress READ adress WRITE setAdress NOTIFY adressChanged)
    Q_PROPERTY(bool enable READ enable WRITE setEnable NOTIFY enableChanged)
    Q_PROPERTY(bool emulate READ emulate WRITE setEmulate NOTIFY emulateChanged)
    Q_PROPERTY(int timeOut READ timeOut WRITE setTimeOut NOTIFY timeOutChanged)
public:
    // How often a request is tried before it counts as failed, and the pause after
    // every failed try.
    static constexpr int tries = 3;
    static constexpr int failPauseMs = 50;

    explicit ComPortModule(QObject *parent = nullptr);
    ~ComPortModule() override;

    uint adress() const { return m_adress; }
    // Keeps the low 8 bits.
    void setAdress(uint value);
    bool enable() const { return m_enable; }
    void setEnable(bool value);
    bool emulate() const { return m_emulate; }
    void setEmulate(bool value);
    // Milliseconds one wait for answer bytes may last.
    int timeOut() const { return m_timeOut; }
    void setTimeOut(int value);

    // The module answered its last request (true from construction until it does).
    bool noLink() const { return m_noLink; }

    // The line the module hangs on: its Qt parent as a ComPort, or null.
    ComPort *comPort() const;
    void loadRuntimeSettings();
    // True only when the values reached the settings file.
    bool saveRuntimeSettings();

    // One exchange with the module on an open port (none under emulation). True when it
    // succeeded or was not attempted, false when a request failed.
    virtual bool poll(QSerialPort *port, bool emulation) = 0;

    void start(ProcessController *controller) override;
    void workStop() override;
    void copyContentTo(Component *target) override;
    // Only under a ComPort; the Qt parent is left alone.
    bool canBeChildOf(Component *parent, int mode) override;

signals:
    void adressChanged();
    void enableChanged();
    void emulateChanged();
    void timeOutChanged();
    // Emitted once, by stopPolling, while the module is still whole: whoever polls the
    // module stops doing so before the signal returns.
    void aboutToGo(ComPortModule *module);

protected:
    // Every module class that can be made calls this first thing in its destructor:
    // stops the line's thread and takes the module off its line, then emits aboutToGo.
    // Later, in this base's destructor, the class's own members are gone and poll is
    // pure. A second call does nothing.
    void stopPolling();

    void setNoLink(bool value) { m_noLink = value; }

    // The read transaction of the framed protocol (true on failure). Pauses pauseMs, then
    // up to three tries: write the request, collect answerSize unescaped bytes, test the
    // sum when asked. signature names the routine in the diagnostics; a time-out is
    // reported only with reportTimeOut.
    bool frameTransaction(QSerialPort *port, const QByteArray &request, int answerSize, bool checkSum, int pauseMs,
                          QByteArray &answer, const char *signature, bool reportTimeOut, quint8 code);
    // A Modbus RTU exchange (true on failure): up to three tries of writing the request
    // and reading an answer of answerSize bytes whose CRC holds.
    bool modbusTransaction(QSerialPort *port, const QByteArray &request, int answerSize, QByteArray &answer);

private:
    // After a failed try: the pause, then whatever is left on the line is dropped.
    static void recoverAfterFailedTry(QSerialPort *port);

    WemSettings *m_settings = nullptr;
    std::atomic<quint8> m_adress{1};
    std::atomic_bool m_enable{true};
    std::atomic_bool m_emulate{false};
    std::atomic_int m_timeOut{1000};
    std::atomic_bool m_noLink{true};
    bool m_pollingStopped = false;
};
