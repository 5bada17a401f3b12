/*
 * Exchanges eight input and eight output bytes with a module. A poll reads the inputs first and
 * sends the outputs only if that worked; readState and readStable are separate requests that poll
 * does not make. Single bytes are atomic, while whole answers and the last frame are kept under
 * the mutex for readers on other threads.
 */
#include "providers/comm/cpmdio4.h"

#include "providers/comm/moduleframe.h"
#include "providers/comm/serialline.h"

#include <QMutexLocker>

CpmDIO4::CpmDIO4(QObject *parent)
    : ComPortModule(parent)
{
}

CpmDIO4::CpmDIO4()
    : CpmDIO4(nullptr)
{
}

CpmDIO4::~CpmDIO4()
{
    stopPolling();
}

bool CpmDIO4::poll(QSerialPort *port, bool emulation)
{
    if (!enable() || emulation || !port)
        return true;
    if (!readInputs(port))
        return false;
    // No answer is awaited, so the result of the poll speaks for the reading alone.
    writeOutputs(port);
    return true;
}

void CpmDIO4::setOutput(quint8 i, quint8 v)
{
    if (i < 8)
        m_outputs[i] = v;
}

quint8 CpmDIO4::output(quint8 i) const
{
    return i < 8 ? m_outputs[i].load() : 0;
}

quint8 CpmDIO4::input(quint8 i) const
{
    return i < 8 ? m_inputs[i].load() : 0;
}

void CpmDIO4::writeOutputs(QSerialPort *port)
{
    QByteArray payload;
    // Bytes are loaded one by one: a frame built during a change may mix old and new outputs.
    for (const auto &byte : m_outputs)
        payload.append(char(byte.load()));
    const QByteArray frame = ModuleFrame::writeFrame(quint8(adress()), payload);
    {
        QMutexLocker lock(&m_answerMutex);
        m_lastFrame = frame;
    }
    SerialLine::send(port, frame);
}

bool CpmDIO4::ask(QSerialPort *port, quint8 code, QByteArray &answer)
{
    const bool failed = request_40_60(port, code, answer);
    // Turns the true-on-failure result into true on success, and records the link state for all
    // three reads.
    setNoLink(failed);
    return !failed;
}

bool CpmDIO4::readInputs(QSerialPort *port)
{
    QByteArray answer;
    if (!ask(port, 0x40, answer))
        return false;
    for (int i = 0; i < 8; ++i)
        m_inputs[size_t(i)] = quint8(answer.at(i));
    QMutexLocker lock(&m_answerMutex);
    m_lastInputs = answer;
    return true;
}

bool CpmDIO4::readState(QSerialPort *port)
{
    QByteArray answer;
    if (!ask(port, 0x60, answer))
        return false;
    m_stateByte = quint8(answer.at(0));
    return true;
}

bool CpmDIO4::readStable(QSerialPort *port)
{
    QByteArray answer;
    if (!ask(port, 0x80, answer))
        return false;
    QMutexLocker lock(&m_answerMutex);
    // Counts repeats, not answers: A, A, A, B after a different answer gives 0, 1, 2, 0.
    m_stableCount = answer == m_lastStable ? m_stableCount + 1 : 0;
    m_lastStable = answer;
    return true;
}

bool CpmDIO4::request_40_60(QSerialPort *port, quint8 code, QByteArray &answer)
{
    const QByteArray request = ModuleFrame::readRequest(quint8(code + adress()), false);
    // Code 0x60 is answered with five bytes, the others with nine. Only 0x40 has its sum tested;
    // the rest pass on length.
    const int size = code == 0x60 ? 5 : 9;
    return frameTransaction(port, request, size, code == 0x40, 50, answer, "CpmDIO4::request_40_60", false, code);
}

QByteArray CpmDIO4::lastInputs() const
{
    QMutexLocker lock(&m_answerMutex);
    return m_lastInputs;
}

QByteArray CpmDIO4::lastStable() const
{
    QMutexLocker lock(&m_answerMutex);
    return m_lastStable;
}

int CpmDIO4::stableCount() const
{
    QMutexLocker lock(&m_answerMutex);
    return m_stableCount;
}

QByteArray CpmDIO4::lastFrame() const
{
    QMutexLocker lock(&m_answerMutex);
    return m_lastFrame;
}
