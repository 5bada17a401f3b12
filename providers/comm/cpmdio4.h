#pragma once

#include "providers/comm/comportmodule.h"

#include <QByteArray>
#include <QMutex>

#include <array>
#include <atomic>

// The DIO module: 8 input bytes and 8 output bytes. A poll reads the inputs (request
// 0x40, with a sum) and writes the outputs (an unanswered write frame). The tester also
// asks the module's state byte (0x60) and its stable-input answer (0x80); neither carries
// a sum. The read requests go out with their request byte unescaped, as the module wants.
class CpmDIO4 : public ComPortModule
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CpmDIO4(QObject *parent);
    Q_INVOKABLE CpmDIO4();
    ~CpmDIO4() override;

    // Under emulation nothing is asked and the readings stay as they are.
    bool poll(QSerialPort *port, bool emulation) override;

    // Indexes above 7 are ignored (set) or read 0.
    void setOutput(quint8 i, quint8 v);
    quint8 output(quint8 i) const;
    quint8 input(quint8 i) const;

    // Sends the outputs; no answer is read.
    void writeOutputs(QSerialPort *port);
    // Each true on success.
    bool readInputs(QSerialPort *port);
    bool readState(QSerialPort *port);
    bool readStable(QSerialPort *port);
    // True on failure.
    bool request_40_60(QSerialPort *port, quint8 code, QByteArray &answer);

    // What the tester shows of the last exchanges.
    QByteArray lastInputs() const;
    QByteArray lastStable() const;
    int stableCount() const;
    QByteArray lastFrame() const;
    quint8 stateByte() const { return m_stateByte; }

private:
    // A read request whose outcome noLink takes; true on success.
    bool ask(QSerialPort *port, quint8 code, QByteArray &answer);

    mutable QMutex m_answerMutex; // guards the last answers and frame
    QByteArray m_lastInputs;
    QByteArray m_lastStable;
    int m_stableCount = 0;
    QByteArray m_lastFrame;
    std::atomic<quint8> m_stateByte{0};
    std::array<std::atomic<quint8>, 8> m_inputs{};
    std::array<std::atomic<quint8>, 8> m_outputs{};
};
