/*
 * Checks the byte layout of bus requests and the decoding of answers, with frames built in memory
 * and no connection. Requests go from a KvBusCommands append call between beginFrame and
 * finishFrame into a hex comparison of the payload. Answers go the other way: a payload is framed,
 * fed through the frame reader and handed to a KvBusCommands read call. Write tests first set tags
 * and take their pending writes, because appendWrite works on the taken positions. Refused answers
 * are expected to leave the caller's result untouched.
 */
#include "tests/support/wemtest.h"

#include "providers/comm/kvbusbuffer.h"
#include "providers/comm/kvbuscommands.h"
#include "providers/comm/kvbusframereader.h"
#include "providers/comm/kvbustag.h"

#include <QMutex>
#include <memory>

namespace {

// Adjacent string literals join before the call, so the tests can split a payload at its field
// borders without changing the bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Copies the bytes, so a frame can be kept after the buffer that built it is gone, as writeFrames
// needs.
QByteArray written(const KvBusBuffer &buffer)
{
    return QByteArray(buffer.data(), buffer.writeLen());
}

// The payload of a request frame: after the command, before the check.
QByteArray requestPayload(const KvBusBuffer &buffer)
{
    // 13 is the 9 bytes in front of the payload plus the 4 check bytes behind it. A three-byte
    // start index thus makes a 16-byte frame.
    return QByteArray(buffer.data() + 9, buffer.writeLen() - 13);
}

// An answer buffer holding this payload as a received, checked frame.
std::unique_ptr<KvBusBuffer> answer(const QByteArray &payload, quint8 command = 4)
{
    auto sent = std::make_unique<KvBusBuffer>();
    // An answer carries its request's command number plus 128, so command 4 is answered as 132.
    // The reader is told the plain number, and the id 5 must be the same on both sides.
    sent->beginFrame(5, static_cast<quint8>(command + 128));
    sent->appendBytes(payload.constData(), payload.size());
    sent->finishFrame();
    auto received = std::make_unique<KvBusBuffer>();
    KvBusFrameReader reader(received.get());
    reader.expect(5, command);
    // Going through the real reader leaves the buffer in the state the read calls meet in use,
    // with the read range set to the payload. A frame that is not accepted ends the whole run,
    // since no test result after it would mean anything.
    if (reader.feed(sent->data(), sent->writeLen()) != KvBusFrameReader::Complete)
        qFatal("test frame not accepted");
    return received;
}

// Tags of the given type codes, all on one value mutex.
class Tags
{
public:
    // A tag's position in the list is its index on the bus, so the order of the type codes decides
    // which index each test value gets.
    explicit Tags(const QVector<int> &types)
    {
        for (int i = 0; i < types.size(); ++i)
            list.append(KvBusTag::createTag(types.at(i), QStringLiteral("T%1").arg(i), &mutex));
    }
    // The tags go in the destructor body, before the members are destroyed, so the mutex they
    // point to outlives them.
    ~Tags() { qDeleteAll(list); }
    // Takes every pending write, as the thread does at the start of its step.
    QVector<int> take()
    {
        QVector<int> taken;
        // Running upwards gives the positions in ascending order, which lets neighbouring tags
        // share a frame without index prefixes.
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i)->takePending())
                taken.append(i);
        return taken;
    }

    // The tags hold this member's address. QMutex cannot be copied, which also keeps a Tags object
    // from being copied or moved away from under them.
    QMutex mutex;
    KvBusTagList list;
};

// A write frame read back: the index and value of every value in it, and where the
// last value (with its prefix) began.
struct DecodedWrite
{
    QVector<QPair<int, KvBusValue>> values;
    // An offset from the start of the frame, not of the payload; -1 if no value was read.
    int lastStart = -1;
    bool sound = false;
};

DecodedWrite decodeWrite(const QByteArray &frameBytes)
{
    DecodedWrite d;
    auto buffer = std::make_unique<KvBusBuffer>();
    buffer->appendBytes(frameBytes.constData(), frameBytes.size());
    // The second argument is an end offset, not a length: reading stops where the 4 check bytes
    // begin.
    buffer->setReadRange(9, frameBytes.size() - 4);
    int index = static_cast<int>(buffer->readUint24());
    const int n = static_cast<int>(buffer->readUint24());
    for (int i = 0; i < n && !buffer->failed(); ++i) {
        d.lastStart = buffer->readPos();
        // Changes the index only if a prefix stands here; otherwise the value belongs to the index
        // after the previous one. With first index 4 and a prefix for 9 before the third value,
        // the indexes come out as 4, 5, 9.
        buffer->readIndexPrefix(&index);
        d.values.append({index, buffer->readValue()});
        ++index;
    }
    // Left-over bytes count as an error too, so a count field that is too small does not pass
    // unnoticed.
    d.sound = !buffer->failed() && buffer->bytesLeft() == 0;
    return d;
}

// Writes every taken value in as many frames as it takes; answers the frames' bytes.
QList<QByteArray> writeFrames(const QVector<int> &taken, const KvBusTagList &tags)
{
    QList<QByteArray> frames;
    int p = 0;
    while (p < taken.size()) {
        auto request = std::make_unique<KvBusBuffer>();
        request->beginFrame(10 + frames.size(), KvBusCommands::WriteValues);
        const int next = KvBusCommands::appendWrite(*request, taken, tags, p);
        request->finishFrame();
        // A call that takes no value would keep this loop running forever. The empty list makes
        // the calling test fail on its frame count instead.
        if (next <= p || request->failed())
            return {};
        frames.append(written(*request));
        p = next;
    }
    return frames;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name without that ending, which then runs once per row.
class TestKvBusCommands : public QObject
{
    Q_OBJECT
private slots:
    void announceSendsFilterNameAndVersion()
    {
        auto request = std::make_unique<KvBusBuffer>();
        request->beginFrame(1, KvBusCommands::Announce);
        KvBusCommands::appendAnnounce(*request, QStringLiteral("*"), QStringLiteral("KvBusClient"), 1);
        request->finishFrame();
        // Filter and name each have a one-byte length in front: 01 2A is the asterisk, 0B starts
        // the eleven letters of the name. The version follows as two bytes.
        QCOMPARE(requestPayload(*request), hex("012A" "0B4B7642757343" "6C69656E74" "0001"));
        // The length field at the start does not count its own two bytes. Here the frame has 9 +
        // 16 + 4 = 29 bytes, so the field holds 27.
        QCOMPARE(request->peekUint16(0), quint16(request->writeLen() - 2));
    }

    void announceCutsALongFilterTo254Bytes()
    {
        auto request = std::make_unique<KvBusBuffer>();
        request->beginFrame(1, KvBusCommands::Announce);
        KvBusCommands::appendAnnounce(*request, QString(300, QLatin1Char('f')), QStringLiteral("KvBusClient"), 1);
        request->finishFrame();
        const QByteArray payload = requestPayload(*request);
        // The cast matters where char is signed: there the byte FE would read as -2 and not as
        // 254.
        QCOMPARE(quint8(payload.at(0)), quint8(254));
        QCOMPARE(payload.mid(1, 254), QByteArray(254, 'f'));
        // The name must start right behind the cut filter, at 1 + 254 = 255. If the length byte
        // and the number of bytes written differed, everything after them would shift.
        QCOMPARE(payload.mid(255), hex("0B4B76427573436C69656E740001"));
    }

    void startIndexIsAUint24()
    {
        auto request = std::make_unique<KvBusBuffer>();
        request->beginFrame(3, KvBusCommands::ReadChanges);
        KvBusCommands::appendStartIndex(*request, 0x0A0B0C);
        request->finishFrame();
        QCOMPARE(requestPayload(*request), hex("0A0B0C"));
    }

    void writeFramePrefixesOnlyAnIndexThatJumps()
    {
        Tags tags({2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
        tags.list[4]->setInt(7);
        tags.list[5]->setInt(0);
        tags.list[9]->setInt(300);
        const QVector<int> taken = tags.take();
        QCOMPARE(taken, QVector<int>({4, 5, 9}));

        auto request = std::make_unique<KvBusBuffer>();
        request->beginFrame(2, KvBusCommands::WriteValues);
        // The result is a position in the taken list, not a tag index: 3 means all three entries
        // fitted and nothing is left for another frame.
        QCOMPARE(KvBusCommands::appendWrite(*request, taken, tags.list, 0), 3);
        request->finishFrame();
        // First index 4, count 3; 4 and 5 follow on; FE 00 09 before the value for 9.
        QCOMPARE(requestPayload(*request), hex("000004" "000003" "F207" "F0" "FE0009" "F3012C"));
        QVERIFY(!request->failed());
    }

    void writeFramePrefixesFarIndexesWith24Bits()
    {
        QVector<int> types;
        // Type 1 at both ends and type 2 between them. Only the two ends are written, so the
        // distance between the values is as large as the list allows.
        for (int i = 0; i < 70001; ++i)
            types.append(i == 0 || i == 70000 ? 1 : 2);
        Tags tags(types);
        tags.list[0]->setBool(true);
        // Text set on a tag of type 1 is turned into that tag's own type, so the frame carries F1
        // and not a text value.
        tags.list[70000]->setString(QStringLiteral("on"));
        const QVector<int> taken = tags.take();
        auto request = std::make_unique<KvBusBuffer>();
        request->beginFrame(2, KvBusCommands::WriteValues);
        KvBusCommands::appendWrite(*request, taken, tags.list, 0);
        request->finishFrame();
        // 70000 is 0x011170 and does not fit the two bytes behind FE, hence FF with three. Index 0
        // needs no prefix, as the frame header already names it.
        QCOMPARE(requestPayload(*request), hex("000000" "000002" "F1" "FF011170" "F1"));
    }

    void writeFrameCarriesTheTakenValueNotANewerOne()
    {
        Tags tags({5});
        tags.list[0]->setString(QStringLiteral("first"));
        const QVector<int> taken = tags.take();
        // Set after the take but before the frame is built, as another thread could do in between.
        tags.list[0]->setString(QStringLiteral("second"));
        auto request = std::make_unique<KvBusBuffer>();
        request->beginFrame(2, KvBusCommands::WriteValues);
        KvBusCommands::appendWrite(*request, taken, tags.list, 0);
        request->finishFrame();
        QCOMPARE(requestPayload(*request), hex("000000" "000001" "FB0005") + "first");
        // The newer value must still be waiting, or it would never be sent: the next take has to
        // pick it up.
        QVERIFY(tags.list[0]->isPending());
    }

    void manyWritesAreSplitIntoFramesThatFit_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("tagCount");
        QTest::addColumn<int>("step");  // every step-th tag is written
        QTest::addColumn<QVariant>("value");
        QTest::newRow("longest texts") << 5 << 7 << 1 << QVariant(QString(KvBusBuffer::textValueMax, QLatin1Char('t')));
        // 300 takes three bytes, F3 01 2C, so 6000 of them make 18000 bytes without a single
        // prefix and spread over several frames.
        QTest::newRow("small ints in a row") << 2 << 6000 << 1 << QVariant(300);
        QTest::newRow("ints with gaps") << 2 << 9000 << 3 << QVariant(-5);
        // Steps of 97 pass the two-byte border between 65475 and 65572, so the values before it
        // use FE prefixes and those after it FF.
        QTest::newRow("doubles far apart, both prefix forms") << 4 << 200000 << 97 << QVariant(0.5);
    }
    void manyWritesAreSplitIntoFramesThatFit()
    {
        QFETCH(int, type);
        QFETCH(int, tagCount);
        QFETCH(int, step);
        QFETCH(QVariant, value);
        Tags tags(QVector<int>(tagCount, type));
        for (int i = 0; i < tagCount; i += step) {
            if (type == 5)
                tags.list[i]->setString(value.toString());
            else if (type == 4)
                tags.list[i]->setDouble(value.toDouble());
            else
                tags.list[i]->setInt(value.toInt());
        }
        const QVector<int> taken = tags.take();
        const QList<QByteArray> frames = writeFrames(taken, tags.list);
        QVERIFY(frames.size() > 1);

        QVector<int> sentIndexes;
        for (int f = 0; f < frames.size(); ++f) {
            const QByteArray &bytes = frames.at(f);
            QVERIFY(bytes.size() <= KvBusBuffer::capacity);
            const DecodedWrite d = decodeWrite(bytes);
            QVERIFY(d.sound);
            // A value is added only below the limit, and a frame ends only at it.
            QVERIFY(d.lastStart < KvBusBuffer::roomLimit);
            // The last frame is left out because it ends when the values run out, however much
            // room remains. The check bytes are subtracted because finishFrame adds them after the
            // room has been tested.
            if (f + 1 < frames.size())
                QVERIFY(bytes.size() - KvBusBuffer::crcSize >= KvBusBuffer::roomLimit);
            for (const auto &v : d.values) {
                // The comparison is with the value kept by the take, which is what appendWrite
                // puts in the frame.
                QCOMPARE(v.second, tags.list.at(v.first)->sentValue());
                sentIndexes.append(v.first);
            }
        }
        // Equal lists mean that no value was lost, repeated or reordered where one frame ends and
        // the next begins.
        QCOMPARE(sentIndexes, taken);
    }

    void longestTextsGoTwoToAFrame()
    {
        // 4099 bytes a value: at 4114 bytes a frame still takes a second one, then is full.
        Tags tags(QVector<int>(5, 5));
        // The letter takes two bytes in UTF-8, so 5000 of them are 10000 bytes and get cut. What
        // remains is 4096 bytes, or 2048 letters, behind the code byte and a two-byte length: 4099
        // in all.
        for (KvBusTagRW *tag : tags.list)
            tag->setString(QString(5000, QChar(0x0416)));
        const QList<QByteArray> frames = writeFrames(tags.take(), tags.list);
        QCOMPARE(frames.size(), 3);
        QCOMPARE(decodeWrite(frames.at(0)).values.size(), 2);
        QCOMPARE(decodeWrite(frames.at(1)).values.size(), 2);
        QCOMPARE(decodeWrite(frames.at(2)).values.size(), 1);
        // Nine bytes of frame start, six for first index and count, two values and the check: 8217
        // bytes.
        QCOMPARE(frames.at(0).size(), 9 + 6 + 2 * 4099 + 4);
    }

    void tagCountIsRead()
    {
        auto a = answer(hex("010000"), KvBusCommands::Announce);
        int count = -1;
        QVERIFY(KvBusCommands::readTagCount(*a, &count));
        QCOMPARE(count, 65536);
    }

    void tagCountIsBounded_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("accepted");
        // 0x0186A0 is 100000, the largest count that is accepted.
        QTest::newRow("at the bound") << hex("0186A0") << true;
        QTest::newRow("one more") << hex("0186A1") << false;
        QTest::newRow("largest a server can announce") << hex("FFFFFF") << false;
    }
    void tagCountIsBounded()
    {
        // A count is taken as a list to build before any chunk of it has been seen.
        QFETCH(QByteArray, payload);
        QFETCH(bool, accepted);
        auto a = answer(payload, KvBusCommands::Announce);
        int count = -1;
        QCOMPARE(KvBusCommands::readTagCount(*a, &count), accepted);
        // On refusal the caller's variable must keep its old value, so a rejected count can't be
        // used by mistake.
        QCOMPARE(count, accepted ? KvBusCommands::maxTagCount : -1);
        if (!accepted)
            QVERIFY2(a->errorText().contains(QStringLiteral("100000")), qPrintable(a->errorText()));
    }

    void tagChunkIsReadWhole()
    {
        // Start 0, two entries, then a three-byte field this test does not look at. Each entry is
        // a type byte and two texts with one-byte lengths; the first text is the name. The second
        // name is one letter in two bytes, so lengths count bytes, not letters.
        auto a = answer(hex("000000" "000002" "00ABCD" "01" "0141" "0178" "05" "02D091" "00"), KvBusCommands::TagList);
        KvBusTagChunk chunk;
        QVERIFY(KvBusCommands::readTagChunk(*a, 0, &chunk));
        QCOMPARE(chunk.start, 0);
        QCOMPARE(chunk.entries.size(), 2);
        QCOMPARE(chunk.entries.at(0).type, 1);
        QCOMPARE(chunk.entries.at(0).name, QStringLiteral("A"));
        QCOMPARE(chunk.entries.at(1).type, 5);
        QCOMPARE(chunk.entries.at(1).name, QStringLiteral("Б"));
    }

    void badTagChunkIsRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("error");
        QTest::newRow("starts elsewhere") << hex("000003" "000001" "000000" "01014100")
                                          << "Tag-list chunk starts at 3, asked for 0";
        QTest::newRow("no entries") << hex("000000" "000000" "000000") << "Empty tag-list chunk at 0";
        // The count is compared with the bytes left before any entry is read, so a false count is
        // reported as such and not as a frame that ends too early.
        QTest::newRow("more entries than bytes") << hex("000000" "FFFFFF" "000000" "01014100")
                                                 << "Tag-list chunk of 16777215 entries in 4 bytes";
        // The first entry is good and the second is not. The result must still stay empty, so
        // entries can't go straight into the caller's chunk while they are being read.
        QTest::newRow("type code 0") << hex("000000" "000002" "000000" "01014100" "00014200")
                                     << "Unknown tag type: 0";
        QTest::newRow("type code 6") << hex("000000" "000001" "000000" "06014100") << "Unknown tag type: 6";
        // Positions in these messages count from the start of the frame. Entries begin at 9 + 9 =
        // 18, with the type at 18, the name length at 19 and the name itself at 20, where nine
        // bytes are wanted and two are left.
        QTest::newRow("name beyond the frame") << hex("000000" "000001" "000000" "01094100")
                                               << "Frame ends inside a field at byte 20";
        QTest::newRow("second entry missing") << hex("000000" "000002" "000000" "01014100" "010142")
                                              << "Frame ends inside a field at byte 25";
        QTest::newRow("header cut short") << hex("000000" "0000") << "Frame ends inside a field at byte 12";
    }
    void badTagChunkIsRefusedWhole()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, error);
        auto a = answer(payload, KvBusCommands::TagList);
        KvBusTagChunk chunk;
        // A value no answer can produce, so any write to the chunk during a failed read shows up
        // below.
        chunk.start = -7;
        QVERIFY(!KvBusCommands::readTagChunk(*a, 0, &chunk));
        QCOMPARE(a->errorText(), error);
        QCOMPARE(chunk.start, -7);
        QVERIFY(chunk.entries.isEmpty());
    }

    void changeSummaryIsRead_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("tagSetChanged");
        QTest::newRow("tag set kept") << hex("000002" "000007" "00") << 2 << 7 << false;
        QTest::newRow("tag set changed") << hex("FFFFFF" "000000" "FF") << 0xFFFFFF << 0 << true;
        // Only FF means that the tag set changed. FE differs from it by one bit and must not be
        // read as true in the way a plain non-zero test would.
        QTest::newRow("other flag values mean kept") << hex("000000" "000000" "FE") << 0 << 0 << false;
    }
    void changeSummaryIsRead()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, changed);
        QFETCH(int, first);
        QFETCH(bool, tagSetChanged);
        auto a = answer(payload, KvBusCommands::ChangeSummary);
        KvBusChangeSummary s;
        QVERIFY(KvBusCommands::readChangeSummary(*a, &s));
        QCOMPARE(s.changed, changed);
        QCOMPARE(s.first, first);
        QCOMPARE(s.tagSetChanged, tagSetChanged);
    }

    // Each row is at least one byte too short for its answer: a tag count needs three bytes, a
    // summary seven and a check four.
    void shortFixedAnswersFail_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("tag count") << 1 << hex("0100");
        QTest::newRow("change summary") << 3 << hex("000002000007");
        QTest::newRow("tag-set check") << 6 << hex("AABBCC");
        QTest::newRow("change summary, empty") << 3 << QByteArray();
    }
    void shortFixedAnswersFail()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        auto a = answer(payload, static_cast<quint8>(command));
        int count = -1;
        KvBusChangeSummary s;
        s.changed = -1;
        quint32 check = 1;
        // Starts as true, so the test passes only if the chosen read call really reports the
        // failure.
        bool ok = true;
        if (command == 1)
            ok = KvBusCommands::readTagCount(*a, &count);
        else if (command == 3)
            ok = KvBusCommands::readChangeSummary(*a, &s);
        else
            ok = KvBusCommands::readTagSetCheck(*a, &check);
        QVERIFY(!ok);
        QCOMPARE(count, -1);
        QCOMPARE(s.changed, -1);
        QCOMPARE(check, 1u);
    }

    void tagSetCheckIsRead()
    {
        auto a = answer(hex("E8786FFD"), KvBusCommands::TagSetCheck);
        quint32 check = 0;
        QVERIFY(KvBusCommands::readTagSetCheck(*a, &check));
        QCOMPARE(check, 0xE8786FFDu);
    }

    // A prefix sets the index for its own value, and counting goes on from there: after FE 00 0A
    // come 10 and 11. The last value would be 12 without its FF prefix, which moves it to 65536.
    void changesAreReadWithTheirIndexes()
    {
        // From 3, four values: 3 has none, then FE 00 0A, then one that follows on (11),
        // then FF 01 00 00; the next index to ask for is 0x123.
        auto a = answer(hex("000003" "000004" "000123" "F1" "FE000A" "F205" "F90000010000000000" "FF010000" "FB00026869"));
        KvBusChanges c;
        QVERIFY(KvBusCommands::readChanges(*a, &c));
        QCOMPARE(c.first, 3);
        // The next index comes from the header and has no link to the values read: it is 0x123
        // although the last value is at 65536.
        QCOMPARE(c.next, 0x123);
        QCOMPARE(c.values.size(), 4);
        QCOMPARE(c.values.at(0).index, 3);
        QCOMPARE(c.values.at(0).value, KvBusValue::fromInt(1));
        QCOMPARE(c.values.at(1).index, 10);
        QCOMPARE(c.values.at(1).value, KvBusValue::fromInt(5));
        QCOMPARE(c.values.at(2).index, 11);
        QCOMPARE(c.values.at(2).value, KvBusValue::fromLong(qint64(1) << 40));
        QCOMPARE(c.values.at(3).index, 65536);
        QCOMPARE(c.values.at(3).value, KvBusValue::fromText("hi"));
    }

    void badChangeAnswerIsRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("error");
        QTest::newRow("value code F5") << hex("000000" "000002" "000000" "F1" "F5") << "Unknown value code: 245";
        // Two good values stand before the bad code, and neither may reach the caller.
        QTest::newRow("value code after good ones") << hex("000000" "000003" "000000" "F1" "F207" "FC")
                                                    << "Unknown value code: 252";
        // A value takes at least its code byte, so five values can't fit in three bytes and the
        // count is refused at once.
        QTest::newRow("more values than bytes") << hex("000000" "000005" "000000" "F1F1F1")
                                                << "5 values in 3 bytes";
        QTest::newRow("huge count") << hex("000000" "FFFFFF" "000000" "F1") << "16777215 values in 1 bytes";
        // F8 stands at byte 19 and its data should begin at 20, where only one byte is left. The
        // message names the start of the field that did not fit.
        QTest::newRow("value cut short") << hex("000000" "000002" "000000" "F1" "F800")
                                         << "Frame ends inside a field at byte 20";
        QTest::newRow("prefix at the end") << hex("000000" "000002" "000000" "F1" "FE00")
                                           << "Frame ends inside a field at byte 20";
        QTest::newRow("prefix without a value") << hex("000000" "000002" "000000" "F1" "FE0009")
                                                << "Frame ends inside a field at byte 22";
        // One prefix is allowed per value. After it a value code must follow, so the second FE is
        // taken as a code and refused as 254.
        QTest::newRow("two prefixes in a row") << hex("000000" "000001" "000000" "FE0001" "FE0002" "F1")
                                               << "Unknown value code: 254";
        // The text length at 19 and 20 says 16 bytes, but a single one follows, so the failure is
        // reported at 21, where the text starts.
        QTest::newRow("text beyond the frame") << hex("000000" "000001" "000000" "FB0010" "41")
                                               << "Frame ends inside a field at byte 21";
        QTest::newRow("header cut short") << hex("000000" "000001") << "Frame ends inside a field at byte 15";
    }
    void badChangeAnswerIsRefusedWhole()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, error);
        auto a = answer(payload);
        KvBusChanges c;
        // Marks the result as untouched; a refused answer must not move the place from which the
        // next changes are asked for.
        c.next = -9;
        QVERIFY(!KvBusCommands::readChanges(*a, &c));
        QCOMPARE(a->errorText(), error);
        QCOMPARE(c.next, -9);
        QVERIFY(c.values.isEmpty());
    }

    void changesGoToTheirTagsAndBeyondTheListAreDropped()
    {
        Tags tags({2, 1, 5});
        // From index 1: true for tag 1, 7 for index 7, which a list of three does not have, then 7
        // for tag 0 and a text for tag 2. Prefixes may lead backwards, and a dropped value must
        // not stop the ones after it.
        auto a = answer(hex("000001" "000004" "000000" "F1" "FE0007" "F207" "FE0000" "F207" "FE0002" "FB0002" "6F6E"));
        KvBusChanges c;
        QVERIFY(KvBusCommands::readChanges(*a, &c));
        {
            // The tags' shared mutex is held for the whole of applyTo and released at the end of
            // this block, before the getters are called.
            QMutexLocker lock(&tags.mutex);
            c.applyTo(tags.list);
        }
        QCOMPARE(tags.list.at(0)->getInt(), 7);
        QCOMPARE(tags.list.at(1)->getBool(), true);
        QCOMPARE(tags.list.at(2)->getString(), QStringLiteral("on"));
    }

    // Texts enter the check as a 32-bit hash that multiplies by 31 and adds the next unit: for
    // "Ab", 65 * 31 + 98 = 2113, or 0x0841. Numbers enter with their high byte first, each in the
    // width of its tag's type.
    void tagSetCheckCoversEveryTypeInOrder_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<KvBusValue>>("values");
        QTest::addColumn<quint32>("check");
        QTest::newRow("no tags") << QList<int>() << QList<KvBusValue>() << 0u;
        // 01 | FF FF FF FE | 00 00 01 00 00 00 00 00 | 3F E0 00 .. 00 | 00 00 08 41 ("Ab").
        QTest::newRow("one of each type")
            << QList<int>({1, 2, 3, 4, 5})
            << QList<KvBusValue>({KvBusValue::fromBool(true), KvBusValue::fromInt(-2),
                                  KvBusValue::fromLong(qint64(1) << 40), KvBusValue::fromDouble(0.5),
                                  KvBusValue::fromText("Ab")})
            << 0xE8786FFDu;
        // The hash runs over UTF-16 code units and wraps at 32 bits.
        QTest::newRow("text beyond Latin-1 and the BMP")
            << QList<int>({5}) << QList<KvBusValue>({KvBusValue::fromText(QString::fromUtf8("Привет, мир! \xF0\x9F\x98\x80"))})
            << 0x6071A72Fu;
    }
    void tagSetCheckCoversEveryTypeInOrder()
    {
        QFETCH(QList<int>, types);
        QFETCH(QList<KvBusValue>, values);
        QFETCH(quint32, check);
        Tags tags(types.toVector());
        // Every tag gets a value of its own type, so the check is computed over exactly the values
        // in the table, in list order.
        for (int i = 0; i < types.size(); ++i)
            tags.list[i]->receive(values.at(i));
        QCOMPARE(KvBusCommands::tagSetCheck(tags.list), check);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the definition.
WEM_TEST_MAIN(TestKvBusCommands)
#include "tst_kvbuscommands.moc"
