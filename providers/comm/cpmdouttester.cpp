/*
 * Keeps the outputs already in frame order: the setter mirrors each byte, the getter mirrors it
 * back, and a poll only copies the store and adds the frequency. The bytes are separate atomics,
 * so a frame can mix old and new ones.
 */
#include "providers/comm/cpmdouttester.h"

#include "providers/comm/moduleframe.h"
#include "providers/comm/serialline.h"

#include <QMutexLocker>

CpmDOUTTester::CpmDOUTTester(QObject *parent)
    : ComPortModule(parent)
{
}

CpmDOUTTester::CpmDOUTTester()
    : CpmDOUTTester(nullptr)
{
}

CpmDOUTTester::~CpmDOUTTester()
{
    stopPolling();
}

bool CpmDOUTTester::poll(QSerialPort *port, bool emulation)
{
    if (enable() && !emulation && port)
        writeOutputs(port);
    return true;
}

quint8 CpmDOUTTester::reversedBits(quint8 v)
{
    quint8 r = 0;
    for (int k = 0; k < 8; ++k) {
        if (v & (1u << k))
            r |= quint8(1u << (7 - k));
    }
    return r;
}

void CpmDOUTTester::setOutputByte(quint8 i, quint8 v)
{
    // Output 8 is bit 0 of byte 1: the value 0x01 is stored as 0x80 in byte 6, which is frame bit
    // 55.
    if (i < 8)
        m_outputStore[size_t(7 - i)] = reversedBits(v);
}

quint8 CpmDOUTTester::outputByte(quint8 i) const
{
    return i < 8 ? reversedBits(m_outputStore[size_t(7 - i)]) : 0;
}

void CpmDOUTTester::writeOutputs(QSerialPort *port)
{
    QByteArray payload;
    for (const auto &byte : m_outputStore)
        payload.append(char(byte.load()));
    const quint16 f = m_frequency;
    payload.append(char(f >> 8));
    payload.append(char(f & 0xFF));
    const QByteArray frame = ModuleFrame::writeFrame(quint8(adress()), payload);
    {
        // Released before the send, so lastFrame does not wait for the serial line.
        QMutexLocker lock(&m_frameMutex);
        m_lastFrame = frame;
    }
    SerialLine::send(port, frame);
}

QByteArray CpmDOUTTester::lastFrame() const
{
    QMutexLocker lock(&m_frameMutex);
    return m_lastFrame;
}
