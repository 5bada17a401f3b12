/*
 * Feeds whole, split and damaged answers to KvBusFrameReader and checks the status, the error text
 * and what its buffer then lets out. Each case starts from a Reading, which pairs a fresh buffer
 * with a reader already told by expect() which request number and command to await; feed() then
 * hands over the bytes. A fixed byte string pins the wire layout, while frame() builds other
 * answers with KvBusBuffer's own writing calls, so those show only that writer and reader agree.
 */
#include "tests/support/wemtest.h"

#include "providers/comm/kvbusbuffer.h"
#include "providers/comm/kvbusframereader.h"

#include <memory>

// QFETCH and addColumn carry a Status through Qt's metatype system, which needs this declaration
// at global scope before the first use.
Q_DECLARE_METATYPE(KvBusFrameReader::Status)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The answer to request 1, command 3: 2 changed tags from index 7, tag set unchanged.
const QByteArray goldenAnswer = QByteArray::fromHex("0012ABCD00000001830000020000070084" "9B95B2");

// The command is written as given, so an answer to command 3 has to be asked for as 0x83.
// finishFrame() must come last, as the check bytes depend on the payload.
QByteArray frame(quint32 number, quint8 command, const QByteArray &payload)
{
    auto buffer = std::make_unique<KvBusBuffer>();
    buffer->beginFrame(number, command);
    buffer->appendBytes(payload.constData(), payload.size());
    buffer->finishFrame();
    return QByteArray(buffer->data(), buffer->writeLen());
}

// Takes the array by value, so writing to it detaches a copy and the shared goldenAnswer stays
// intact for the next row.
QByteArray withByte(QByteArray bytes, int at, char value)
{
    bytes[at] = value;
    return bytes;
}

struct Reading
{
    // Declared before reader, whose initializer takes its address: members are built in
    // declaration order and destroyed in reverse.
    std::unique_ptr<KvBusBuffer> buffer = std::make_unique<KvBusBuffer>();
    KvBusFrameReader reader{buffer.get()};

    explicit Reading(quint32 number = 1, quint8 command = 3) { reader.expect(number, command); }
    KvBusFrameReader::Status feed(const QByteArray &bytes) { return reader.feed(bytes.constData(), bytes.size()); }
};

} // namespace

class TestKvBusFrameReader : public QObject
{
    Q_OBJECT
private slots:
    void goldenAnswerIsAcceptedAndItsPayloadRead()
    {
        Reading r;
        QCOMPARE(r.feed(goldenAnswer), KvBusFrameReader::Complete);
        QVERIFY(r.reader.errorText().isEmpty());
        // Nine header bytes come before the payload: 2 length, 2 magic, 4 request number, 1
        // command. The 20-byte answer less these and 4 check bytes leaves 7.
        QCOMPARE(r.buffer->readPos(), 9);
        QCOMPARE(r.buffer->bytesLeft(), 7);
        QCOMPARE(r.buffer->readUint24(), 2u);
        QCOMPARE(r.buffer->readUint24(), 7u);
        QCOMPARE(r.buffer->readUint8(), quint8(0));
        // The check bytes are not payload.
        r.buffer->readUint8();
        QVERIFY(r.buffer->failed());
    }

    void answerSplitAnywhereIsAcceptedOnceWhole_data()
    {
        QTest::addColumn<int>("cut");
        // Cuts 1 to 19 leave something on both sides; cut 1 even splits the length field. At 20
        // the first feed would already be complete.
        for (int cut = 1; cut < goldenAnswer.size(); ++cut)
            QTest::newRow(qPrintable(QStringLiteral("after byte %1").arg(cut))) << cut;
    }
    void answerSplitAnywhereIsAcceptedOnceWhole()
    {
        QFETCH(int, cut);
        Reading r;
        QCOMPARE(r.feed(goldenAnswer.left(cut)), KvBusFrameReader::Incomplete);
        QCOMPARE(r.feed(goldenAnswer.mid(cut)), KvBusFrameReader::Complete);
        QCOMPARE(r.buffer->readUint24(), 2u);
    }

    void answerArrivingByteByByteIsAcceptedAtItsLastByte()
    {
        Reading r;
        for (int i = 0; i < goldenAnswer.size() - 1; ++i)
            QCOMPARE(r.feed(goldenAnswer.mid(i, 1)), KvBusFrameReader::Incomplete);
        QCOMPARE(r.feed(goldenAnswer.right(1)), KvBusFrameReader::Complete);
    }

    void malformedAnswerFailsAsAFaultOfTheLink_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<KvBusFrameReader::Status>("status");
        QTest::addColumn<QString>("error");
        using S = KvBusFrameReader;
        QTest::newRow("wrong magic") << withByte(goldenAnswer, 3, char(0xCE)) << S::WrongMagic
                                     << "Wrong magic: 0xabce";
        QTest::newRow("late answer to the request before")
            << frame(0, 0x83, hex("00000000000000")) << S::WrongRequestNumber << "Wrong request number: 0, expected 1";
        // An answer carries the request's command plus 0x80: 3 + 128 = 131 is expected, and 0x84
        // is 132.
        QTest::newRow("answer to another command")
            << frame(1, 0x84, hex("00000000000000")) << S::WrongCommand << "Wrong answer command: 132, expected 131";
        QTest::newRow("request echoed back") << frame(1, 0x03, QByteArray()) << S::WrongCommand
                                             << "Wrong answer command: 3, expected 131";
        QTest::newRow("check byte changed") << withByte(goldenAnswer, 19, char(0xB3)) << S::BadCrc << "Bad CRC";
        QTest::newRow("payload byte changed") << withByte(goldenAnswer, 11, char(3)) << S::BadCrc << "Bad CRC";
        // The length field doesn't count itself. A frame with no payload needs 2 + 4 + 1 + 4 = 11,
        // so 10 is one too few.
        QTest::newRow("length below the smallest frame") << hex("000AABCD0000000183") << S::TooShort
                                                         << "Frame length 10 below the smallest frame";
        QTest::newRow("length of zero") << hex("0000") << S::TooShort << "Frame length 0 below the smallest frame";
        QTest::newRow("length beyond the buffer") << hex("FFFFABCD") << S::TooLong << "Frame longer than the buffer";
        // 0x3FFF is 16383; with the 2 length bytes the frame would take 16385, one more than the
        // buffer holds.
        QTest::newRow("length one beyond the buffer") << hex("3FFFABCD") << S::TooLong << "Frame longer than the buffer";
        QTest::newRow("bytes after the frame") << goldenAnswer + hex("00") << S::StrayBytes
                                               << "Bytes after the end of the frame";
        QTest::newRow("late answer, then the right one") << frame(0, 0x83, hex("00000000000000")) + goldenAnswer
                                                         << S::WrongRequestNumber
                                                         << "Wrong request number: 0, expected 1";
        // Length 0x11 ends the frame after 19 of the 20 bytes, so the check bytes are read one
        // place early, as 00849B95. That mismatch is reported ahead of the byte left over.
        QTest::newRow("length field shorter than the frame")
            << withByte(goldenAnswer, 1, 0x11) << S::BadCrc << "Bad CRC";
    }
    void malformedAnswerFailsAsAFaultOfTheLink()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(KvBusFrameReader::Status, status);
        QFETCH(QString, error);
        Reading r;
        QCOMPARE(r.feed(bytes), status);
        QVERIFY(r.reader.isFailed());
        QCOMPARE(r.reader.errorText(), error);
        // Nothing of a failed frame is readable, and more bytes do not revive it.
        QCOMPARE(r.buffer->bytesLeft(), r.buffer->writeLen());  // no payload range was set
        QCOMPARE(r.feed(goldenAnswer), status);
    }

    void wrongHeaderFailsBeforeTheRestArrives_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<KvBusFrameReader::Status>("status");
        // Each head stops at the very byte that completes the wrong field, so the fault has to
        // show without waiting for the check bytes.
        QTest::newRow("magic") << withByte(goldenAnswer, 2, 0).left(4) << KvBusFrameReader::WrongMagic;
        QTest::newRow("request number") << withByte(goldenAnswer, 7, 2).left(8) << KvBusFrameReader::WrongRequestNumber;
        QTest::newRow("command") << withByte(goldenAnswer, 8, 3).left(9) << KvBusFrameReader::WrongCommand;
        QTest::newRow("length") << hex("4001") << KvBusFrameReader::TooLong;
    }
    void wrongHeaderFailsBeforeTheRestArrives()
    {
        QFETCH(QByteArray, head);
        QFETCH(KvBusFrameReader::Status, status);
        Reading r;
        QCOMPARE(r.feed(head), status);
    }

    void longerLengthWaitsForMoreBytes()
    {
        // The exchange's time-out ends this one; the reader never guesses an end.
        Reading r;
        // Length 0x13 asks for 19 + 2 = 21 bytes and only 20 arrive.
        QCOMPARE(r.feed(withByte(goldenAnswer, 1, 0x13)), KvBusFrameReader::Incomplete);
        QCOMPARE(r.reader.received(), goldenAnswer.size());
    }

    void frameAsLargeAsTheBufferIsAccepted()
    {
        // minFrameSize is a frame without payload, 13 bytes, so this payload of 16371 fills the
        // 16384-byte buffer to its last byte.
        const QByteArray payload(KvBusBuffer::capacity - KvBusBuffer::minFrameSize, '\x5A');
        const QByteArray bytes = frame(9, 0x84, payload);
        QCOMPARE(bytes.size(), KvBusBuffer::capacity);
        Reading r(9, 4);
        QCOMPARE(r.feed(bytes.left(5000)), KvBusFrameReader::Incomplete);
        QCOMPARE(r.feed(bytes.mid(5000)), KvBusFrameReader::Complete);
        QCOMPARE(r.buffer->bytesLeft(), payload.size());
    }

    void bytesBeyondAFullBufferAreRefusedNotWritten()
    {
        const QByteArray payload(KvBusBuffer::capacity - KvBusBuffer::minFrameSize, '\x5A');
        Reading r(9, 4);
        QCOMPARE(r.feed(frame(9, 0x84, payload) + QByteArray(5000, '\x01')), KvBusFrameReader::StrayBytes);
        // The 5000 extra bytes aren't counted: received() stops at the capacity.
        QCOMPARE(r.reader.received(), KvBusBuffer::capacity);
    }

    void moreBytesAfterACompleteFrameAreStray()
    {
        Reading r;
        QCOMPARE(r.feed(goldenAnswer), KvBusFrameReader::Complete);
        QCOMPARE(r.feed(hex("00")), KvBusFrameReader::StrayBytes);
    }

    void expectStartsAfresh()
    {
        Reading r;
        QCOMPARE(r.feed(goldenAnswer.left(10)), KvBusFrameReader::Incomplete);
        // The ten bytes of the unfinished answer must be forgotten; otherwise the new frame would
        // be read as their continuation.
        r.reader.expect(2, 3);
        QCOMPARE(r.reader.received(), 0);
        QCOMPARE(r.feed(frame(2, 0x83, hex("00000000000000"))), KvBusFrameReader::Complete);
        r.reader.expect(3, 3);
        QCOMPARE(r.reader.status(), KvBusFrameReader::Incomplete);
        QCOMPARE(r.feed(frame(2, 0x83, hex("00000000000000"))), KvBusFrameReader::WrongRequestNumber);
    }
};

WEM_TEST_MAIN(TestKvBusFrameReader)
#include "tst_kvbusframereader.moc"
