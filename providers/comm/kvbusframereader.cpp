/*
 * Gathers the answer to one request from pieces of any size and judges it as it grows. expect must
 * come first: it empties the buffer and sets the number and command the answer has to carry. feed
 * then appends bytes, lets check look at all that has arrived and, on a complete frame, narrows
 * the buffer's read range to the payload. errorText takes the offending field from the buffer, so
 * it must be asked before the next expect.
 */
#include "providers/comm/kvbusframereader.h"

#include "providers/comm/kvbusbuffer.h"

KvBusFrameReader::KvBusFrameReader(KvBusBuffer *buffer)
    : m_buffer(buffer)
{
}

void KvBusFrameReader::expect(quint32 requestNumber, quint8 requestCommand)
{
    m_buffer->reset();
    m_requestNumber = requestNumber;
    // The answer to command 4 must carry 132.
    m_answerCommand = static_cast<quint8>(requestCommand + 128);
    m_status = Incomplete;
}

int KvBusFrameReader::received() const
{
    return m_buffer->writeLen();
}

KvBusFrameReader::Status KvBusFrameReader::feed(const char *bytes, int size)
{
    // The verdict stands between calls, except that even one more byte turns Complete into
    // StrayBytes.
    if (m_status != Incomplete) {
        if (m_status == Complete && size > 0)
            m_status = StrayBytes;
        return m_status;
    }
    const int taken = m_buffer->appendBytes(bytes, size);
    m_status = check();
    // Bytes that did not fit: the buffer is full, so a frame that fits it is complete
    // and they are beyond its end.
    if (taken < size && m_status == Complete)
        m_status = StrayBytes;
    if (m_status == Complete) {
        const int end = m_buffer->writeLen();
        m_buffer->setReadRange(KvBusBuffer::headerSize, end - KvBusBuffer::crcSize);
    }
    return m_status;
}

KvBusFrameReader::Status KvBusFrameReader::check() const
{
    const KvBusBuffer &b = *m_buffer;
    const int got = b.writeLen();
    // Each field is judged as soon as it is in, so a wrong answer fails early.
    if (got < 2)
        return Incomplete;
    // The length field does not count its own two bytes: a field of 28 means a frame of 30.
    const int size = b.peekUint16(0) + 2;
    if (size < KvBusBuffer::minFrameSize)
        return TooShort;
    if (size > KvBusBuffer::capacity)
        return TooLong;
    if (got < 4)
        return Incomplete;
    if (b.peekUint16(2) != KvBusBuffer::magic)
        return WrongMagic;
    if (got < 8)
        return Incomplete;
    if (b.peekUint32(4) != m_requestNumber)
        return WrongRequestNumber;
    if (got < 9)
        return Incomplete;
    if (b.peekUint8(8) != m_answerCommand)
        return WrongCommand;
    if (got < size)
        return Incomplete;
    // The check fills the last four bytes and covers everything after length and magic: in a frame
    // of 30 bytes, the 22 bytes from offset 4 to 25.
    if (b.peekUint32(size - 4) != b.crc(4, size - 8))
        return BadCrc;
    if (got > size)
        return StrayBytes;
    return Complete;
}

QString KvBusFrameReader::errorText() const
{
    const KvBusBuffer &b = *m_buffer;
    switch (m_status) {
    case Incomplete:
    case Complete:
        return QString();
    case TooShort:
        return QStringLiteral("Frame length %1 below the smallest frame").arg(b.peekUint16(0));
    case TooLong:
        return QStringLiteral("Frame longer than the buffer");
    case WrongMagic:
        return QStringLiteral("Wrong magic: 0x%1").arg(b.peekUint16(2), 4, 16, QLatin1Char('0'));
    case WrongRequestNumber:
        return QStringLiteral("Wrong request number: %1, expected %2").arg(b.peekUint32(4)).arg(m_requestNumber);
    case WrongCommand:
        return QStringLiteral("Wrong answer command: %1, expected %2").arg(b.peekUint8(8)).arg(m_answerCommand);
    case BadCrc:
        return QStringLiteral("Bad CRC");
    case StrayBytes:
        return QStringLiteral("Bytes after the end of the frame");
    }
    return QString();
}
