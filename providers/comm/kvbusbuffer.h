#pragma once

#include <QString>
#include <QtGlobal>

class KvBusValue;

// One of the two fixed buffers of a KvBus client: requests are built in one, answers
// received and parsed in place in the other. All integers are big-endian.
//
// Nothing here reads or writes outside the buffer. A read beyond the bytes it may read
// (the payload of a received frame, or what was written) answers 0 or empty and marks
// the buffer failed; so does an append that does not fit, which writes nothing. The
// first failure's text stays until reset, so a parser may read a whole frame and ask
// once at the end whether it was sound.
class KvBusBuffer
{
public:
    static constexpr int capacity = 16384;
    // A write frame takes another value only while shorter than this, so that a frame
    // ending in the longest text value still fits.
    static constexpr int roomLimit = 8192;
    static constexpr quint16 magic = 0xABCD;
    // Length, magic, request number and command.
    static constexpr int headerSize = 9;
    static constexpr int crcSize = 4;
    static constexpr int minFrameSize = headerSize + crcSize;
    // Short texts: longer than shortTextMax bytes of UTF-8 go out cut to shortTextCut.
    static constexpr int shortTextMax = 255;
    static constexpr int shortTextCut = 254;
    // Text values: at most this many bytes of UTF-8.
    static constexpr int textValueMax = 4096;

    // Value codes. Index prefixes are above every value code.
    enum Code : quint8 {
        CodeZero = 0xF0,
        CodeOne = 0xF1,
        CodeUint8 = 0xF2,
        CodeUint16 = 0xF3,
        CodeInt32 = 0xF8,
        CodeInt64 = 0xF9,
        CodeFloat64 = 0xFA,
        CodeText = 0xFB,
        PrefixIndex16 = 0xFE,
        PrefixIndex24 = 0xFF,
    };

    KvBusBuffer();
    KvBusBuffer(const KvBusBuffer &) = delete;
    KvBusBuffer &operator=(const KvBusBuffer &) = delete;

    void reset();
    bool hasRoom() const { return m_writeLen < roomLimit; }
    int readPos() const { return m_readPos; }
    int readEnd() const { return m_readEnd < 0 ? m_writeLen : m_readEnd; }
    int bytesLeft() const { return readEnd() - m_readPos; }
    int writeLen() const { return m_writeLen; }
    const char *data() const { return m_data; }
    bool failed() const { return m_failed; }
    QString errorText() const { return m_error; }
    // Marks the buffer failed (the first text stays).
    void fail(const QString &text);

    // Limits reading to [from, to) of what was written (until then, and after reset, all of
    // it may be read); reading starts at from.
    void setReadRange(int from, int to);

    // Reading at readPos.
    quint8 readUint8();
    quint16 readUint16();
    quint32 readUint24();
    quint32 readUint32();
    qint32 readInt32();
    qint64 readInt64();
    double readFloat64();
    QString readShortText();
    // One typed value. An unknown code fails the buffer with "Unknown value code: " and
    // the code in decimal.
    KvBusValue readValue();
    // Whether an index prefix comes next; if so it is consumed and the index given.
    bool readIndexPrefix(int *index);

    // Positioned reading of what was written; 0 outside it.
    quint8 peekUint8(int offset) const;
    quint16 peekUint16(int offset) const;
    quint32 peekUint32(int offset) const;

    // Appending at writeLen.
    void appendUint8(quint8 value);
    void appendUint16(quint16 value);
    void appendUint24(quint32 value);
    void appendUint32(quint32 value);
    void appendInt32(qint32 value);
    void appendInt64(qint64 value);
    void appendFloat64(double value);
    void appendShortText(const QString &text);
    // Encoded by the value's kind: the shortest code for small integers, a long in
    // 0 .. 65535 as an int, a text cut to textValueMax bytes.
    void appendValue(const KvBusValue &value);
    // 0xFE and uint16 up to 65535, else 0xFF and uint24; beyond uint24 the buffer fails.
    void appendIndexPrefix(int index);
    // Appends as many of the bytes as fit; answers how many. Does not fail the buffer.
    int appendBytes(const char *bytes, int size);

    // Positioned writing within what was written.
    void putUint16(int offset, quint16 value);
    void putUint24(int offset, quint32 value);

    // Over [offset, offset + length) of what was written; 0 for a length of 0.
    quint32 crc(int offset, int length) const;

    // A frame: reset, room for the length, magic, request number, command.
    void beginFrame(quint32 requestNumber, quint8 command);
    // Appends the check over everything after the magic and fills in the length. A failed
    // buffer holds no sendable frame.
    void finishFrame();

    // The UTF-8 form of a text, cut to at most limit bytes where a character starts, so
    // that no character reaches the peer in half.
    static QByteArray utf8Cut(const QString &text, int limit);

private:
    bool take(int size);
    bool makeRoom(int size);
    quint64 readBig(int size);
    void appendBig(quint64 value, int size);
    quint64 peekBig(int offset, int size) const;

    int m_readPos = 0;
    int m_readEnd = -1;  // -1: up to writeLen
    int m_writeLen = 0;
    bool m_failed = false;
    QString m_error;
    char m_data[capacity];
};
