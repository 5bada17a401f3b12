/*
 * Builds and parses big-endian frames in one fixed array, with separate read and write positions.
 * Reads go through take and multi-byte appends through makeRoom; both refuse once the buffer has
 * failed, so a sequence of calls needs no check in between. A frame is built by beginFrame, then
 * the payload appends, then finishFrame, which needs the final payload length. The peek, put and
 * crc calls work by offset, ignore the read range and leave the failure state alone.
 */
#include "providers/comm/kvbusbuffer.h"

#include "providers/comm/kvbuscrc.h"
#include "providers/comm/kvbusvalue.h"

#include <cstring>

KvBusBuffer::KvBusBuffer()
{
    std::memset(m_data, 0, sizeof m_data);
}

void KvBusBuffer::reset()
{
    m_readPos = 0;
    // With -1 the read end follows m_writeLen, so bytes appended later become readable without
    // another call. The old bytes stay in m_data but lie outside the written length.
    m_readEnd = -1;
    m_writeLen = 0;
    m_failed = false;
    m_error.clear();
}

void KvBusBuffer::fail(const QString &text)
{
    // Later failures are usually consequences of the first, so its text is the one kept.
    if (m_failed)
        return;
    m_failed = true;
    m_error = text;
}

void KvBusBuffer::setReadRange(int from, int to)
{
    // The end is clamped first because the start is then clamped against it; a reversed range
    // therefore becomes empty instead of giving a negative bytesLeft.
    m_readEnd = qBound(0, to, m_writeLen);
    m_readPos = qBound(0, from, m_readEnd);
}

bool KvBusBuffer::take(int size)
{
    if (m_failed)
        return false;
    if (size > bytesLeft()) {
        fail(QStringLiteral("Frame ends inside a field at byte %1").arg(m_readPos));
        // Nothing is left to read after a failure, so a loop that runs while bytesLeft is positive
        // ends.
        m_readPos = readEnd();
        return false;
    }
    return true;
}

quint64 KvBusBuffer::readBig(int size)
{
    if (!take(size))
        return 0;
    quint64 v = 0;
    // The first byte ends up highest: 0x12 then 0x34 gives 0x12, then 0x1234. The cast to uchar
    // keeps a byte of 0x80 or more from being sign-extended over the others.
    for (int i = 0; i < size; ++i)
        v = (v << 8) | static_cast<uchar>(m_data[m_readPos + i]);
    m_readPos += size;
    return v;
}

quint8 KvBusBuffer::readUint8()
{
    return static_cast<quint8>(readBig(1));
}

quint16 KvBusBuffer::readUint16()
{
    return static_cast<quint16>(readBig(2));
}

quint32 KvBusBuffer::readUint24()
{
    return static_cast<quint32>(readBig(3));
}

quint32 KvBusBuffer::readUint32()
{
    return static_cast<quint32>(readBig(4));
}

qint32 KvBusBuffer::readInt32()
{
    // Narrowing to 32 bits first makes the top bit the sign: FF FF FF FB reads as -5.
    return static_cast<qint32>(static_cast<quint32>(readBig(4)));
}

qint64 KvBusBuffer::readInt64()
{
    return static_cast<qint64>(readBig(8));
}

double KvBusBuffer::readFloat64()
{
    const quint64 bits = readBig(8);
    double v;
    // Copies the bit pattern; a numeric conversion would change the value. After a failed read the
    // bits are 0, which gives 0.0.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QString KvBusBuffer::readShortText()
{
    const int n = readUint8();
    // Also catches a failed length byte, since take refuses on a failed buffer even for a size of
    // 0.
    if (!take(n))
        return QString();
    const QString text = QString::fromUtf8(m_data + m_readPos, n);
    m_readPos += n;
    return text;
}

KvBusValue KvBusBuffer::readValue()
{
    const quint8 code = readUint8();
    if (m_failed)
        return KvBusValue();
    KvBusValue value;
    switch (code) {
    case CodeZero:
        value = KvBusValue::fromInt(0);
        break;
    case CodeOne:
        value = KvBusValue::fromInt(1);
        break;
    case CodeUint8:
        value = KvBusValue::fromInt(readUint8());
        break;
    case CodeUint16:
        value = KvBusValue::fromInt(readUint16());
        break;
    case CodeInt32:
        value = KvBusValue::fromInt(readInt32());
        break;
    case CodeInt64:
        value = KvBusValue::fromLong(readInt64());
        break;
    case CodeFloat64:
        value = KvBusValue::fromDouble(readFloat64());
        break;
    case CodeText: {
        const int n = readUint16();
        if (!take(n))
            break;
        value = KvBusValue::fromText(QString::fromUtf8(m_data + m_readPos, n));
        m_readPos += n;
        break;
    }
    default:
        fail(QStringLiteral("Unknown value code: %1").arg(code));
        break;
    }
    // A field cut short has already produced a 0 above; it is discarded here so that it cannot
    // pass for a real value.
    return m_failed ? KvBusValue() : value;
}

bool KvBusBuffer::readIndexPrefix(int *index)
{
    if (m_failed || bytesLeft() < 1)
        return false;
    // Only looked at, not consumed: when it is a value code it stays in place for readValue. A
    // prefix whose index bytes are missing still answers true, with index 0 and the buffer failed,
    // so the caller has to ask failed() before using the index.
    const quint8 first = static_cast<quint8>(m_data[m_readPos]);
    if (first == PrefixIndex16) {
        ++m_readPos;
        *index = readUint16();
        return true;
    }
    if (first == PrefixIndex24) {
        ++m_readPos;
        *index = static_cast<int>(readUint24());
        return true;
    }
    return false;
}

quint64 KvBusBuffer::peekBig(int offset, int size) const
{
    // Subtracting size from the written length, not adding it to offset, keeps a huge offset from
    // overflowing the comparison.
    if (offset < 0 || offset > m_writeLen - size)
        return 0;
    quint64 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | static_cast<uchar>(m_data[offset + i]);
    return v;
}

quint8 KvBusBuffer::peekUint8(int offset) const
{
    return static_cast<quint8>(peekBig(offset, 1));
}

quint16 KvBusBuffer::peekUint16(int offset) const
{
    return static_cast<quint16>(peekBig(offset, 2));
}

quint32 KvBusBuffer::peekUint32(int offset) const
{
    return static_cast<quint32>(peekBig(offset, 4));
}

bool KvBusBuffer::makeRoom(int size)
{
    if (m_failed)
        return false;
    if (size > capacity - m_writeLen) {
        fail(QStringLiteral("Frame longer than the buffer"));
        return false;
    }
    return true;
}

void KvBusBuffer::appendBig(quint64 value, int size)
{
    if (!makeRoom(size))
        return;
    // Filled from the last byte backwards, taking the lowest byte each time: 0x012C in two bytes
    // is stored as 01 2C.
    for (int i = size - 1; i >= 0; --i) {
        m_data[m_writeLen + i] = static_cast<char>(value & 0xFFu);
        value >>= 8;
    }
    m_writeLen += size;
}

void KvBusBuffer::appendUint8(quint8 value)
{
    appendBig(value, 1);
}

void KvBusBuffer::appendUint16(quint16 value)
{
    appendBig(value, 2);
}

void KvBusBuffer::appendUint24(quint32 value)
{
    // The top byte is dropped silently; appendIndexPrefix rejects such an index before it gets
    // here.
    appendBig(value & 0xFFFFFFu, 3);
}

void KvBusBuffer::appendUint32(quint32 value)
{
    appendBig(value, 4);
}

void KvBusBuffer::appendInt32(qint32 value)
{
    appendBig(static_cast<quint32>(value), 4);
}

void KvBusBuffer::appendInt64(qint64 value)
{
    appendBig(static_cast<quint64>(value), 8);
}

void KvBusBuffer::appendFloat64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendBig(bits, 8);
}

QByteArray KvBusBuffer::utf8Cut(const QString &text, int limit)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= limit)
        return bytes;
    // Index limit is valid here because the text is longer than limit. If a two-byte character
    // starts at byte 253 and limit is 254, byte 254 is its continuation, so the cut moves back to
    // 253 and the character is left out whole.
    int cut = limit;
    // Back off over continuation bytes (10xxxxxx) to the start of the cut character.
    while (cut > 0 && (static_cast<uchar>(bytes.at(cut)) & 0xC0u) == 0x80u)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

void KvBusBuffer::appendShortText(const QString &text)
{
    // A text of exactly 255 bytes goes whole; a longer one is cut to 254, not 255.
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > shortTextMax)
        bytes = utf8Cut(text, shortTextCut);
    // Room is claimed for the length byte and the text together: appendBytes shortens without
    // failing, and the length would then promise more bytes than follow.
    if (!makeRoom(1 + bytes.size()))
        return;
    appendUint8(static_cast<quint8>(bytes.size()));
    appendBytes(bytes.constData(), bytes.size());
}

void KvBusBuffer::appendValue(const KvBusValue &value)
{
    switch (value.kind()) {
    case KvBusValue::Bool:
        appendUint8(value.toBool() ? CodeOne : CodeZero);
        return;
    case KvBusValue::Long: {
        const qint64 v = value.toLong();
        // A long of 300 goes out as F3 01 2C, three bytes instead of nine, and readValue gives it
        // back as an int. A negative or larger long keeps the 64-bit code.
        if (v < 0 || v > 65535) {
            // Here and in the cases below, the room for code and content is checked at once, so a
            // value that does not fit leaves no lone code byte behind.
            if (makeRoom(9)) {
                appendUint8(CodeInt64);
                appendInt64(v);
            }
            return;
        }
        appendValue(KvBusValue::fromInt(static_cast<int>(v)));
        return;
    }
    case KvBusValue::Int: {
        const int v = value.toInt();
        if (v == 0) {
            appendUint8(CodeZero);
        } else if (v == 1) {
            appendUint8(CodeOne);
        } else if (v > 1 && v <= 255) {
            if (makeRoom(2)) {
                appendUint8(CodeUint8);
                appendUint8(static_cast<quint8>(v));
            }
        } else if (v > 255 && v <= 65535) {
            if (makeRoom(3)) {
                appendUint8(CodeUint16);
                appendUint16(static_cast<quint16>(v));
            }
        } else if (makeRoom(5)) {
            appendUint8(CodeInt32);
            appendInt32(v);
        }
        return;
    }
    case KvBusValue::Double:
        if (makeRoom(9)) {
            appendUint8(CodeFloat64);
            appendFloat64(value.toDouble());
        }
        return;
    case KvBusValue::Text: {
        const QByteArray bytes = utf8Cut(value.toText(), textValueMax);
        if (makeRoom(3 + bytes.size())) {
            appendUint8(CodeText);
            appendUint16(static_cast<quint16>(bytes.size()));
            appendBytes(bytes.constData(), bytes.size());
        }
        return;
    }
    }
}

void KvBusBuffer::appendIndexPrefix(int index)
{
    if (index >= 0 && index <= 0xFFFF) {
        if (makeRoom(3)) {
            appendUint8(PrefixIndex16);
            appendUint16(static_cast<quint16>(index));
        }
    } else if (index < 0 || index > 0xFFFFFF) {
        fail(QStringLiteral("Index out of range: %1").arg(index));
    } else if (makeRoom(4)) {
        appendUint8(PrefixIndex24);
        appendUint24(static_cast<quint32>(index));
    }
}

int KvBusBuffer::appendBytes(const char *bytes, int size)
{
    // A negative size or a full buffer gives 0. A caller that needs all of its bytes written must
    // compare the answer with size or claim the room beforehand.
    const int n = qBound(0, size, capacity - m_writeLen);
    if (n > 0) {
        std::memcpy(m_data + m_writeLen, bytes, static_cast<size_t>(n));
        m_writeLen += n;
    }
    return n;
}

void KvBusBuffer::putUint16(int offset, quint16 value)
{
    if (offset < 0 || offset > m_writeLen - 2)
        return;
    m_data[offset] = static_cast<char>(value >> 8);
    m_data[offset + 1] = static_cast<char>(value & 0xFFu);
}

void KvBusBuffer::putUint24(int offset, quint32 value)
{
    if (offset < 0 || offset > m_writeLen - 3)
        return;
    m_data[offset] = static_cast<char>((value >> 16) & 0xFFu);
    m_data[offset + 1] = static_cast<char>((value >> 8) & 0xFFu);
    m_data[offset + 2] = static_cast<char>(value & 0xFFu);
}

quint32 KvBusBuffer::crc(int offset, int length) const
{
    if (length <= 0 || offset < 0 || offset > m_writeLen - length)
        return 0;
    return KvBusCrc::of(m_data + offset, length);
}

void KvBusBuffer::beginFrame(quint32 requestNumber, quint8 command)
{
    reset();
    // The bytes then lie as follows: length at 0, magic at 2, request number at 4, command at 8,
    // payload from 9.
    m_writeLen = 2;  // the length, filled in by finishFrame
    appendUint16(magic);
    appendUint32(requestNumber);
    appendUint8(command);
}

void KvBusBuffer::finishFrame()
{
    // The check goes in before the length, which counts it. The length field itself is outside the
    // checked range, so filling it in afterwards does not upset the check. A frame without payload
    // is 13 bytes long: the check covers 5 bytes and the length says 11.
    appendUint32(crc(4, m_writeLen - 4));
    putUint16(0, static_cast<quint16>(m_writeLen - 2));
}
