#pragma once

#include "providers/comm/comportmodule.h"

#include <QByteArray>
#include <QMutex>

#include <array>
#include <atomic>

// The output module of the test bench: 64 outputs driven at a test frequency, sent in one
// unanswered write frame. The outputs go out in reversed order: output bit n (byte n / 8,
// bit n % 8) is bit 63 - n of the frame's eight output bytes, counted from bit 0 of the
// first byte; the frequency follows, high byte first.
class CpmDOUTTester : public ComPortModule
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CpmDOUTTester(QObject *parent);
    Q_INVOKABLE CpmDOUTTester();
    ~CpmDOUTTester() override;

    // Writes the outputs when enabled (not under emulation); always true.
    bool poll(QSerialPort *port, bool emulation) override;

    // Indexes above 7 are ignored (set) or read 0.
    void setOutputByte(quint8 i, quint8 v);
    quint8 outputByte(quint8 i) const;
    void setFrequency(quint16 f) { m_frequency = f; }
    quint16 frequency() const { return m_frequency; }

    void writeOutputs(QSerialPort *port);
    QByteArray lastFrame() const;

    static quint8 reversedBits(quint8 v);

private:
    mutable QMutex m_frameMutex;
    QByteArray m_lastFrame;
    std::array<std::atomic<quint8>, 8> m_outputStore{};
    std::atomic<quint16> m_frequency{0};
};
