/*
 * Pins down the byte format that the KV bus buffer writes and reads, mostly by comparing against
 * bytes written out in hex. Small helpers build a buffer, append to it and copy out what was
 * written, or load given bytes as if they had been received. The tests cover frames with their
 * length and check, value codes, index prefixes, texts cut to a limit, and access by position. A
 * failure is a lasting state of the buffer: a read that fails gives a neutral value, later reads
 * give nothing, and reset clears the state for writing. Expected bytes are part of the protocol,
 * so changing one means changing what the peer must understand.
 */
#include "tests/support/wemtest.h"

#include "providers/comm/kvbusbuffer.h"
#include "providers/comm/kvbusvalue.h"

#include <memory>

namespace {

// Makes a deep copy of the bytes up to the write position, so the result stays valid after the
// buffer is gone. The encoding helpers depend on this, as their buffer dies when they return.
QByteArray written(const KvBusBuffer &buffer)
{
    return QByteArray(buffer.data(), buffer.writeLen());
}

QByteArray encoded(const KvBusValue &value)
{
    auto buffer = std::make_unique<KvBusBuffer>();
    buffer->appendValue(value);
    return written(*buffer);
}

QByteArray shortText(const QString &text)
{
    auto buffer = std::make_unique<KvBusBuffer>();
    buffer->appendShortText(text);
    return written(*buffer);
}

// A buffer holding the bytes as if received, to be read from the start.
std::unique_ptr<KvBusBuffer> holding(const QByteArray &bytes)
{
    // Appending moves only the write position; reading starts at byte 0, so the bytes can be
    // decoded straight away.
    auto buffer = std::make_unique<KvBusBuffer>();
    buffer->appendBytes(bytes.constData(), bytes.size());
    return buffer;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class TestKvBusBuffer : public QObject
{
    Q_OBJECT
private slots:
    void command3RequestIsTheThirteenGoldenBytes_data()
    {
        QTest::addColumn<quint32>("requestNumber");
        QTest::addColumn<QByteArray>("frame");
        // 00 0B AB CD, the request number, 03, and the CRC-32 of the five bytes before it.
        QTest::newRow("first request") << 1u << hex("000BABCD00000001034630" "97E6");
        // 0xFFFFFFFF is the largest request number a quint32 can hold. It must go out in full, and
        // the check is computed over it like over any other number.
        QTest::newRow("last number before the wrap") << 0xFFFFFFFFu << hex("000BABCDFFFFFFFF0366F6AE45");
    }
    void command3RequestIsTheThirteenGoldenBytes()
    {
        QFETCH(quint32, requestNumber);
        QFETCH(QByteArray, frame);
        auto buffer = std::make_unique<KvBusBuffer>();
        buffer->beginFrame(requestNumber, 3);
        buffer->finishFrame();
        QCOMPARE(written(*buffer), frame);
        // The length field does not count its own two bytes: 13 bytes in all, less 2, makes 11.
        QCOMPARE(buffer->peekUint16(0), quint16(11));
        QVERIFY(!buffer->failed());
    }

    // With three payload bytes the frame is 2 length + 2 fixed + 4 request number + 1 command + 3
    // payload + 4 check = 16 bytes, and the length field says 14. The check starts at offset 12
    // and covers the 8 bytes from offset 4: number, command and payload. The length and the two
    // fixed bytes are outside it.
    void frameLengthAndCheckCoverThePayload()
    {
        auto buffer = std::make_unique<KvBusBuffer>();
        buffer->beginFrame(7, 2);
        buffer->appendUint24(0x010203);
        buffer->finishFrame();
        QCOMPARE(buffer->writeLen(), 16);
        QCOMPARE(buffer->peekUint16(0), quint16(14));
        QCOMPARE(buffer->peekUint32(12), buffer->crc(4, 8));
        // A check over no bytes at all is 0, which is also the answer for a range outside the
        // written bytes.
        QCOMPARE(buffer->crc(4, 0), 0u);
    }

    // Values from 0 to 65535 take the short codes F0 to F3 whatever integer type they have, and
    // everything else takes the full width of its type. The type is not kept by the short codes: a
    // long 0 or a bool false goes out as F0, which is decoded as int 0.
    void valueIsSentInItsShortestCode_data()
    {
        QTest::addColumn<KvBusValue>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("int 0") << KvBusValue::fromInt(0) << hex("F0");
        QTest::newRow("int 1") << KvBusValue::fromInt(1) << hex("F1");
        QTest::newRow("int 2") << KvBusValue::fromInt(2) << hex("F202");
        QTest::newRow("int 255") << KvBusValue::fromInt(255) << hex("F2FF");
        QTest::newRow("int 256") << KvBusValue::fromInt(256) << hex("F30100");
        QTest::newRow("int 65535") << KvBusValue::fromInt(65535) << hex("F3FFFF");
        QTest::newRow("int 65536") << KvBusValue::fromInt(65536) << hex("F800010000");
        // Negative numbers have no short form. -1 takes all four bytes after F8, since the one-
        // and two-byte forms are unsigned.
        QTest::newRow("int -1") << KvBusValue::fromInt(-1) << hex("F8FFFFFFFF");
        QTest::newRow("int min") << KvBusValue::fromInt(std::numeric_limits<int>::min()) << hex("F880000000");
        QTest::newRow("long 0") << KvBusValue::fromLong(0) << hex("F0");
        QTest::newRow("long 200") << KvBusValue::fromLong(200) << hex("F2C8");
        QTest::newRow("long 65535") << KvBusValue::fromLong(65535) << hex("F3FFFF");
        // One past the two-byte range, a long goes straight to the eight bytes of F9; the
        // four-byte F8 is used for ints only.
        QTest::newRow("long 65536") << KvBusValue::fromLong(65536) << hex("F90000000000010000");
        QTest::newRow("long -1") << KvBusValue::fromLong(-1) << hex("F9FFFFFFFFFFFFFFFF");
        QTest::newRow("bool true") << KvBusValue::fromBool(true) << hex("F1");
        QTest::newRow("bool false") << KvBusValue::fromBool(false) << hex("F0");
        QTest::newRow("double 1.0") << KvBusValue::fromDouble(1.0) << hex("FA3FF0000000000000");
        QTest::newRow("double -2.5") << KvBusValue::fromDouble(-2.5) << hex("FAC004000000000000");
        QTest::newRow("text") << KvBusValue::fromText("AB") << hex("FB00024142");
        // The two length bytes count UTF-8 bytes and not characters, so this single letter has
        // length 2.
        QTest::newRow("text in UTF-8") << KvBusValue::fromText("Ж") << hex("FB0002D096");
        QTest::newRow("empty text") << KvBusValue::fromText("") << hex("FB0000");
    }
    void valueIsSentInItsShortestCode()
    {
        QFETCH(KvBusValue, value);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encoded(value), bytes);
    }

    void everyValueCodeIsDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<KvBusValue>("value");
        QTest::newRow("F0") << hex("F0") << KvBusValue::fromInt(0);
        QTest::newRow("F1") << hex("F1") << KvBusValue::fromInt(1);
        QTest::newRow("F2") << hex("F2FF") << KvBusValue::fromInt(255);
        QTest::newRow("F3") << hex("F3FFFF") << KvBusValue::fromInt(65535);
        QTest::newRow("F8") << hex("F8FFFFFFFE") << KvBusValue::fromInt(-2);
        QTest::newRow("F9") << hex("F98000000000000000") << KvBusValue::fromLong(std::numeric_limits<qint64>::min());
        QTest::newRow("FA") << hex("FA3FB999999999999A") << KvBusValue::fromDouble(0.1);
        QTest::newRow("FB") << hex("FB0004D09F6869") << KvBusValue::fromText("Пhi");
        QTest::newRow("FB empty") << hex("FB0000") << KvBusValue::fromText("");
        // Broken UTF-8 is taken as replacement characters, not refused.
        QTest::newRow("FB broken UTF-8") << hex("FB0001C3") << KvBusValue::fromText(QString(QChar(0xFFFD)));
    }
    void everyValueCodeIsDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(KvBusValue, value);
        auto buffer = holding(bytes);
        QCOMPARE(buffer->readValue(), value);
        QVERIFY(!buffer->failed());
        // A decoder that stopped early would leave bytes that the next value would then take for
        // its code, so every row must use up its input exactly.
        QCOMPARE(buffer->bytesLeft(), 0);
    }

    void unknownValueCodeFailsTheRead_data()
    {
        QTest::addColumn<int>("code");
        // The codes on both sides of F0 to F3 and F8 to FB. FE and FF introduce an index prefix
        // and are refused where a value is expected.
        for (int code : {0x00, 0x01, 0xEF, 0xF4, 0xF5, 0xF6, 0xF7, 0xFC, 0xFD, 0xFE, 0xFF})
            QTest::newRow(qPrintable(QString::number(code, 16))) << code;
    }
    void unknownValueCodeFailsTheRead()
    {
        QFETCH(int, code);
        // The four bytes after the code make sure that the read fails because of the code and not
        // for want of bytes.
        auto buffer = holding(QByteArray(1, char(code)) + hex("00000000"));
        buffer->readValue();
        QVERIFY(buffer->failed());
        // The message gives the code in decimal, so 0xF4 is reported as 244, while the row names
        // are in hex.
        QCOMPARE(buffer->errorText(), QStringLiteral("Unknown value code: %1").arg(code));
    }

    void truncatedFieldFailsWithoutReadingPastTheEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("F2 without its byte") << hex("F2");
        QTest::newRow("F3 with one byte") << hex("F301");
        QTest::newRow("F8 with three bytes") << hex("F8000000");
        QTest::newRow("F9 with seven bytes") << hex("F900000000000000");
        QTest::newRow("FA with no bytes") << hex("FA");
        QTest::newRow("FB without its length") << hex("FB00");
        QTest::newRow("FB longer than the bytes") << hex("FB00054142");
        // The claimed length is the largest two bytes can express, with a single byte behind it.
        // The length has to be compared with the bytes left before anything is copied.
        QTest::newRow("FB claiming 65535 bytes") << hex("FBFFFF41");
    }
    void truncatedFieldFailsWithoutReadingPastTheEnd()
    {
        QFETCH(QByteArray, bytes);
        // The read range ends before the garbage that follows, as a payload ends before
        // the check bytes.
        auto buffer = holding(bytes + hex("F1F1F1F1F1F1F1F1F1"));
        // The F1 bytes behind the range are valid values. A read that ignored the range would
        // succeed with them, and the checks for failure and position would catch it.
        buffer->setReadRange(0, bytes.size());
        const KvBusValue v = buffer->readValue();
        QVERIFY(buffer->failed());
        // A failed read hands out a default value and not a half-filled one.
        QCOMPARE(v, KvBusValue());
        QVERIFY(buffer->readPos() <= bytes.size());
        // Everything after a failure reads as nothing.
        QCOMPARE(buffer->readUint32(), 0u);
        QVERIFY(buffer->readPos() <= bytes.size());
    }

    // Indexes up to 65535 take FE and two bytes, and larger ones FF and three bytes. 65536 is
    // 0x010000 and is the first to need the long form.
    void indexPrefixTakesTheShortestForm_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("0") << 0 << hex("FE0000");
        QTest::newRow("9") << 9 << hex("FE0009");
        QTest::newRow("65535") << 65535 << hex("FEFFFF");
        QTest::newRow("65536") << 65536 << hex("FF010000");
        QTest::newRow("largest uint24") << 0xFFFFFF << hex("FFFFFFFF");
    }
    void indexPrefixTakesTheShortestForm()
    {
        QFETCH(int, index);
        QFETCH(QByteArray, bytes);
        auto buffer = std::make_unique<KvBusBuffer>();
        buffer->appendIndexPrefix(index);
        QCOMPARE(written(*buffer), bytes);

        auto reader = holding(bytes + hex("F1"));
        // Starts at a value that no row expects, so a prefix that was accepted but not stored
        // would show.
        int read = -1;
        QVERIFY(reader->readIndexPrefix(&read));
        QCOMPARE(read, index);
        // A refused prefix must not consume the byte: the F1 is still there for the readValue that
        // follows. This lets a reader ask for an optional prefix before each value.
        QVERIFY(!reader->readIndexPrefix(&read));  // a value code is no prefix
        QCOMPARE(reader->readValue(), KvBusValue::fromInt(1));
    }

    void indexBeyondUint24FailsTheFrame()
    {
        auto buffer = std::make_unique<KvBusBuffer>();
        // 0x1000000 is one more than three bytes can hold. The frame is failed and nothing is
        // written; a truncated index would address another tag.
        buffer->appendIndexPrefix(0x1000000);
        QVERIFY(buffer->failed());
        QCOMPARE(buffer->writeLen(), 0);
    }

    void shortTextIsCutOnACharacterBoundary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        const QString ascii300(300, QLatin1Char('a'));
        QTest::newRow("empty") << QString() << hex("00");
        // A text of up to 255 bytes fits the one-byte length and goes whole. Anything longer is
        // cut to 254 bytes or fewer, so a text of 256 bytes ends up shorter than one of 255.
        QTest::newRow("300 bytes go out as 254")
            << ascii300 << QByteArray(1, char(254)) + QByteArray(254, 'a');
        QTest::newRow("255 bytes go out whole") << ascii300.left(255) << QByteArray(1, char(255)) + QByteArray(255, 'a');
        QTest::newRow("256 bytes go out as 254") << ascii300.left(256) << QByteArray(1, char(254)) + QByteArray(254, 'a');
        // 100 euro signs of three bytes: 254 would split the 85th, so 84 of them go.
        const QString euros(100, QChar(0x20AC));
        QTest::newRow("three-byte characters")
            << euros << QByteArray(1, char(252)) + euros.left(84).toUtf8();
        // 128 two-byte letters: 254 is a boundary.
        const QString cyrillic(128, QChar(0x0416));
        QTest::newRow("two-byte characters")
            << cyrillic << QByteArray(1, char(254)) + cyrillic.left(127).toUtf8();
        // A character outside the BMP (four bytes) straddling the limit.
        const QString emoji = QString(253, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "b";
        // The text has 253 + 4 + 1 = 258 bytes, and the limit of 254 falls after the first byte of
        // the four-byte character. The whole character is dropped, which leaves 253.
        QTest::newRow("four-byte character at the limit")
            << emoji << QByteArray(1, char(253)) + QByteArray(253, 'a');
    }
    void shortTextIsCutOnACharacterBoundary()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(shortText(text), bytes);
        // What is read back is a prefix of the text, never a broken character.
        auto buffer = holding(bytes);
        const QString back = buffer->readShortText();
        QVERIFY(!buffer->failed());
        // The length of the text read back gives the prefix to compare with, so a replacement
        // character at the cut would make the comparison fail.
        QCOMPARE(back, text.left(back.size()));
    }

    void textValueIsCutOnACharacterBoundary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sentBytes");
        QTest::newRow("4096 bytes go whole") << QString(4096, QLatin1Char('x')) << 4096;
        QTest::newRow("5000 bytes go as 4096") << QString(5000, QLatin1Char('x')) << 4096;
        // 1366 characters of three bytes are 4098 bytes, just over the limit of 4096. 1365 of them
        // fit and make 4095; the one byte left over stays unused.
        QTest::newRow("three-byte characters stop at 4095") << QString(1366, QChar(0x20AC)) << 4095;
        QTest::newRow("two-byte characters stop at 4096") << QString(3000, QChar(0x0416)) << 4096;
    }
    void textValueIsCutOnACharacterBoundary()
    {
        QFETCH(QString, text);
        QFETCH(int, sentBytes);
        const QByteArray bytes = encoded(KvBusValue::fromText(text));
        // The 3 stands for the FB code and its two length bytes.
        QCOMPARE(bytes.size(), 3 + sentBytes);
        QCOMPARE(quint8(bytes.at(0)), quint8(0xFB));
        // The casts to quint8 keep a byte of 0x80 or more from being sign-extended before it is
        // shifted and joined. For 4096 the bytes are 10 and 00.
        QCOMPARE((quint8(bytes.at(1)) << 8) | quint8(bytes.at(2)), sentBytes);
        auto buffer = holding(bytes);
        const QString back = buffer->readValue().toText();
        QVERIFY(!buffer->failed());
        QCOMPARE(back, text.left(back.size()));
        QCOMPARE(back.toUtf8().size(), sentBytes);
    }

    void shortTextReadsItsLengthPrefix_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fails");
        QTest::newRow("empty") << hex("00") << QString() << false;
        QTest::newRow("letters") << hex("03616263") << QStringLiteral("abc") << false;
        QTest::newRow("cyrillic") << hex("04D09FD0B8") << QStringLiteral("Пи") << false;
        // The length promises five bytes and two are there. The answer is an empty text, not the
        // two bytes that could be read.
        QTest::newRow("length beyond the bytes") << hex("056162") << QString() << true;
        QTest::newRow("no length") << QByteArray() << QString() << true;
    }
    void shortTextReadsItsLengthPrefix()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, fails);
        auto buffer = holding(bytes);
        QCOMPARE(buffer->readShortText(), text);
        QCOMPARE(buffer->failed(), fails);
    }

    void appendThatDoesNotFitWritesNothingAndFails()
    {
        auto buffer = std::make_unique<KvBusBuffer>();
        // Leaves three free bytes, one fewer than the four that the uint32 needs. The append must
        // be all or nothing: a partly written number would shift every field after it, so the
        // length stays at capacity - 3 and the buffer is failed.
        const QByteArray fill(KvBusBuffer::capacity - 3, 'x');
        QCOMPARE(buffer->appendBytes(fill.constData(), fill.size()), fill.size());
        QVERIFY(!buffer->hasRoom());
        buffer->appendUint32(0x01020304);
        QVERIFY(buffer->failed());
        QCOMPARE(buffer->writeLen(), KvBusBuffer::capacity - 3);
        buffer->reset();
        QVERIFY(!buffer->failed());
        QCOMPARE(buffer->writeLen(), 0);
        QVERIFY(buffer->hasRoom());
    }

    // Unlike the typed appends, a raw append may take a part of its input. It returns how many
    // bytes it took, 0 when the buffer is full, and does not count as a failure, so the caller has
    // to look at the result.
    void appendBytesTakesOnlyWhatFits()
    {
        auto buffer = std::make_unique<KvBusBuffer>();
        const QByteArray big(KvBusBuffer::capacity + 100, 'y');
        QCOMPARE(buffer->appendBytes(big.constData(), big.size()), KvBusBuffer::capacity);
        QCOMPARE(buffer->appendBytes(big.constData(), 1), 0);
        QVERIFY(!buffer->failed());
    }

    void hasRoomStopsAtHalfTheBuffer()
    {
        auto buffer = std::make_unique<KvBusBuffer>();
        // One byte below the limit there is still room; the single byte appended next reaches the
        // limit and ends it. The limit lies well below the capacity, so a value begun while there
        // was room can still be finished.
        const QByteArray fill(KvBusBuffer::roomLimit - 1, 'x');
        buffer->appendBytes(fill.constData(), fill.size());
        QVERIFY(buffer->hasRoom());
        buffer->appendUint8(0);
        QVERIFY(!buffer->hasRoom());
    }

    void positionedAccessOutsideTheWrittenBytesIsHarmless()
    {
        auto buffer = holding(hex("0102030405"));
        QCOMPARE(buffer->peekUint8(4), quint8(5));
        QCOMPARE(buffer->peekUint8(5), quint8(0));
        // Four bytes from offset 2 would end at offset 5, and the last written byte is at 4. The
        // answer is 0 and not a number made from the bytes that exist.
        QCOMPARE(buffer->peekUint32(2), 0u);
        QCOMPARE(buffer->peekUint32(-1), 0u);
        QCOMPARE(buffer->crc(3, 5), 0u);
        // A write by position only changes bytes that are already written and does not extend the
        // buffer. Offset 3 would need bytes 3 to 5, so nothing changes; offset 2 below needs 2 to
        // 4, which just fits.
        buffer->putUint24(3, 0xAABBCC);
        buffer->putUint16(-1, 0xFFFF);
        QCOMPARE(written(*buffer), hex("0102030405"));
        buffer->putUint24(2, 0xAABBCC);
        QCOMPARE(written(*buffer), hex("0102AABBCC"));
    }

    void integersReadBigEndian()
    {
        // One group of digits for each read below, in the same order and with the widths 1, 2, 3,
        // 4, 4, 8 and 8 bytes. A read of the wrong width would upset all that follow it. FFFFFFFE
        // is -2 as a signed number, and the last group is the double 1.5.
        auto buffer = holding(hex("AB" "ABCD" "ABCDEF" "89ABCDEF" "FFFFFFFE" "FFFFFFFFFFFFFFFD" "3FF8000000000000"));
        QCOMPARE(buffer->readUint8(), quint8(0xAB));
        QCOMPARE(buffer->readUint16(), quint16(0xABCD));
        QCOMPARE(buffer->readUint24(), 0xABCDEFu);
        QCOMPARE(buffer->readUint32(), 0x89ABCDEFu);
        QCOMPARE(buffer->readInt32(), -2);
        QCOMPARE(buffer->readInt64(), qint64(-3));
        QCOMPARE(buffer->readFloat64(), 1.5);
        QVERIFY(!buffer->failed());
        QCOMPARE(buffer->bytesLeft(), 0);
    }
};

WEM_TEST_MAIN(TestKvBusBuffer)
#include "tst_kvbusbuffer.moc"
