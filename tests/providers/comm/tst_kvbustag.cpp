/*
 * Tests a tag's two directions: values received from the server, and operator writes on their way
 * to the wire. A setter leaves a waiting write, takePending() moves it into the sent value, and
 * the receive functions change what the getters return. Both directions convert to the tag's own
 * type, which the tables check through readAs() and through the encoded bytes. The later tests
 * cover the order of calls, the value mutex that setters and takePending() wait for, and the
 * putting back of a write. Tests that pass a mutex declare it before the tag, so it outlives the
 * tag.
 */
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "providers/comm/kvbusbuffer.h"
#include "providers/comm/kvbustag.h"
#include "providers/comm/kvbustagrw.h"

#include <QMutex>
#include <QThread>
#include <memory>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// What a tag's taken write puts on the wire.
QByteArray sentBytes(const KvBusTagRW &tag)
{
    // sentValue() holds the write only after takePending() has returned true, so a test has to
    // take before it calls this.
    auto buffer = std::make_unique<KvBusBuffer>();
    buffer->appendValue(tag.sentValue());
    // The length is passed because the encoded bytes may contain zeros, as F80000... would; the
    // copy is made before the buffer goes.
    return QByteArray(buffer->data(), buffer->writeLen());
}

// Picks the setter by name, so one table can drive them all. A name outside the first four goes to
// setString(): the tables write "text", but a misspelt name would end there too.
void writeAs(KvBusTag &tag, const QString &as, const QVariant &value)
{
    if (as == QLatin1String("bool"))
        tag.setBool(value.toBool());
    else if (as == QLatin1String("int"))
        tag.setInt(value.toInt());
    else if (as == QLatin1String("long"))
        tag.setLong(value.toLongLong());
    else if (as == QLatin1String("double"))
        tag.setDouble(value.toDouble());
    else
        tag.setString(value.toString());
}

// The counterpart of writeAs() for reading, with the same fallback: "text" and unknown names read
// getString().
QVariant readAs(const KvBusTag &tag, const QString &as)
{
    if (as == QLatin1String("bool"))
        return tag.getBool();
    if (as == QLatin1String("int"))
        return tag.getInt();
    // The QVariant then holds a qlonglong, like the expected cells of the "long" rows.
    if (as == QLatin1String("long"))
        return qlonglong(tag.getLong());
    if (as == QLatin1String("double"))
        return tag.getDouble();
    return tag.getString();
}

// Gives the caller ownership of a new tag, or null when createTag() refuses the type code. The tag
// keeps the mutex pointer but does not get a mutex of its own here, so the default is a tag with
// none.
std::unique_ptr<KvBusTagRW> make(int type, QMutex *mutex = nullptr)
{
    return std::unique_ptr<KvBusTagRW>(KvBusTag::createTag(type, QStringLiteral("Line1.Motor"), mutex));
}

} // namespace

class TestKvBusTag : public QObject
{
    Q_OBJECT
private slots:
    // Covers the five codes that have a class and the values just outside them. An empty class
    // name marks a code that must be refused.
    void createTagMakesTheClassOfTheTypeCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("className");
        QTest::newRow("1") << 1 << "KvBusTagBool";
        QTest::newRow("2") << 2 << "KvBusTagInt";
        QTest::newRow("3") << 3 << "KvBusTagLong";
        QTest::newRow("4") << 4 << "KvBusTagDouble";
        QTest::newRow("5") << 5 << "KvBusTagString";
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("6") << 6 << QString();
        QTest::newRow("-1") << -1 << QString();
    }
    void createTagMakesTheClassOfTheTypeCode()
    {
        QFETCH(int, code);
        QFETCH(QString, className);
        QMutex mutex;
        auto tag = make(code, &mutex);
        bool ok = false;
        // The code is checked by two routes, the factory and tagTypeFromCode(), which must agree
        // on what is known.
        const int type = KvBusTag::tagTypeFromCode(code, &ok);
        if (className.isEmpty()) {
            QVERIFY(!tag);
            QVERIFY(!ok);
            // A refused code still yields ttINT, which is a real type, so a caller has to look at
            // ok and not at the result.
            QCOMPARE(type, int(KvBusTag::ttINT));
            // There is no tag to look into from here on.
            return;
        }
        QVERIFY(tag);
        QVERIFY(ok);
        QCOMPARE(type, code);
        // The meta object names the class actually created, although the pointer is a KvBusTagRW.
        QCOMPARE(QString::fromLatin1(tag->metaObject()->className()), className);
        QCOMPARE(tag->type(), code);
        QCOMPARE(tag->name(), QStringLiteral("Line1.Motor"));
        QCOMPARE(tag->valueMutex(), &mutex);
        // A new tag starts with a bad status, and its empty value is readable all the same.
        QCOMPARE(tag->status(), int(KvBusTag::tsBAD));
        QVERIFY(!tag->isPending());
        // With a QObject parent the tag would have two owners: the parent and the unique_ptr.
        QVERIFY(!tag->parent());
    }

    // The text is what tells the types apart here: a bool tag reads "off" where the numeric ones
    // read "0" and the string tag reads empty.
    void newTagReadsItsTypesEmptyValue_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("bool") << 1 << "off";
        QTest::newRow("int") << 2 << "0";
        QTest::newRow("long") << 3 << "0";
        QTest::newRow("double") << 4 << "0";
        QTest::newRow("string") << 5 << "";
    }
    void newTagReadsItsTypesEmptyValue()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        auto tag = make(code);
        QCOMPARE(tag->getString(), text);
        QCOMPARE(tag->getInt(), 0);
        QCOMPARE(tag->getBool(), false);
    }

    // Each row gives the tag's type, the value as it arrives and the type it is read back as. The
    // loss happens on receipt, in the conversion to the tag's type, and the read may convert once
    // more.
    void receivedValueIsKeptInTheTagsType_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<KvBusValue>("received");
        QTest::addColumn<QString>("as");
        QTest::addColumn<QVariant>("expected");
        // Text becomes true only as the exact lower-case "on"; "ON" in the next row gives false.
        QTest::newRow("bool tag, text on") << 1 << KvBusValue::fromText("on") << "bool" << QVariant(true);
        QTest::newRow("bool tag, text ON") << 1 << KvBusValue::fromText("ON") << "bool" << QVariant(false);
        // Reading 1 and not 7 shows that the tag kept a bool, not the received int.
        QTest::newRow("bool tag, int 7") << 1 << KvBusValue::fromInt(7) << "int" << QVariant(1);
        QTest::newRow("bool tag, text off") << 1 << KvBusValue::fromText("off") << "text" << QVariant("off");
        // Reading as long shows that the upper half was already dropped: 4294967297 is kept as its
        // low 32 bits, 1.
        QTest::newRow("int tag, long 2^32+1") << 2 << KvBusValue::fromLong((qint64(1) << 32) + 1) << "long"
                                              << QVariant(qlonglong(1));
        // A double beyond the int range is clamped, here to 2147483647, unlike the long above,
        // which wraps.
        QTest::newRow("int tag, double 1e12") << 2 << KvBusValue::fromDouble(1e12) << "int"
                                              << QVariant(std::numeric_limits<int>::max());
        QTest::newRow("long tag, int -1") << 3 << KvBusValue::fromInt(-1) << "long" << QVariant(qlonglong(-1));
        QTest::newRow("long tag, double NaN") << 3 << KvBusValue::fromDouble(qQNaN()) << "long" << QVariant(qlonglong(0));
        // The same 0.1 is 0 as int but true as bool, so the bool is a test for non-zero and does
        // not go through int.
        QTest::newRow("double tag 0.1 as int") << 4 << KvBusValue::fromDouble(0.1) << "int" << QVariant(0);
        QTest::newRow("double tag 0.1 as bool") << 4 << KvBusValue::fromDouble(0.1) << "bool" << QVariant(true);
        QTest::newRow("double tag 0.1 as text") << 4 << KvBusValue::fromDouble(0.1) << "text" << QVariant("0.1");
        // Text keeps six significant digits, so 1234567 comes back as 1.23457e+06.
        QTest::newRow("double tag 1234567 as text") << 4 << KvBusValue::fromDouble(1234567.0) << "text"
                                                    << QVariant("1.23457e+06");
        QTest::newRow("double tag, text 2.5") << 4 << KvBusValue::fromText("2.5") << "double" << QVariant(2.5);
        // Text is not read as a double and cut: "2.5" is no integer and gives 0, while the next
        // row reads it as 2.5.
        QTest::newRow("string tag 2.5 as int") << 5 << KvBusValue::fromText("2.5") << "int" << QVariant(0);
        QTest::newRow("string tag 2.5 as double") << 5 << KvBusValue::fromText("2.5") << "double" << QVariant(2.5);
        QTest::newRow("string tag, double 1234567") << 5 << KvBusValue::fromDouble(1234567.0) << "text"
                                                    << QVariant("1.23457e+06");
        QTest::newRow("string tag, int 42 as long") << 5 << KvBusValue::fromInt(42) << "long" << QVariant(qlonglong(42));
    }
    void receivedValueIsKeptInTheTagsType()
    {
        QFETCH(int, code);
        QFETCH(KvBusValue, received);
        QFETCH(QString, as);
        QFETCH(QVariant, expected);
        auto tag = make(code);
        tag->receive(received);
        QCOMPARE(readAs(*tag, as), expected);
        // Nothing was written, so the sent value still has its initial kind, that of the tag.
        // Equal kinds mean that receiving did not turn the tag into the received type.
        QCOMPARE(tag->value().kind(), tag->sentValue().kind());
    }

    // The bytes depend on the value after conversion, not on the setter called. Zero and one take
    // a single byte, F0 or F1, in the bool, int and long rows alike.
    void writeReachesTheWireInTheTagsType_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("as");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("bool tag, text on") << 1 << "text" << QVariant("on") << hex("F1");
        QTest::newRow("bool tag, text On") << 1 << "text" << QVariant("On") << hex("F0");
        QTest::newRow("bool tag, text 1") << 1 << "text" << QVariant("1") << hex("F0");
        QTest::newRow("bool tag, empty text") << 1 << "text" << QVariant("") << hex("F0");
        // 0.5 is not zero, hence true; going through int would have given F0.
        QTest::newRow("bool tag, double 0.5") << 1 << "double" << QVariant(0.5) << hex("F1");
        // -2.7 is cut toward zero to -2, sent as F8 and four bytes, high byte first: FFFFFFFE.
        QTest::newRow("int tag, double -2.7") << 2 << "double" << QVariant(-2.7) << hex("F8FFFFFFFE");
        QTest::newRow("int tag, text 12a") << 2 << "text" << QVariant("12a") << hex("F0");
        QTest::newRow("int tag, long 2^32+1") << 2 << "long" << QVariant(qlonglong((qint64(1) << 32) + 1)) << hex("F1");
        // 3000000000 is above the int maximum and goes out as that maximum, 7FFFFFFF.
        QTest::newRow("int tag, double 3e9 saturates") << 2 << "double" << QVariant(3e9) << hex("F87FFFFFFF");
        QTest::newRow("int tag, double NaN") << 2 << "double" << QVariant(qQNaN()) << hex("F0");
        QTest::newRow("int tag, bool") << 2 << "bool" << QVariant(true) << hex("F1");
        // The sign is extended to 64 bits, so -1 takes F9 and eight bytes of FF.
        QTest::newRow("long tag, int -1") << 3 << "int" << QVariant(-1) << hex("F9FFFFFFFFFFFFFFFF");
        QTest::newRow("long tag, double -1e30 saturates") << 3 << "double" << QVariant(-1e30) << hex("F98000000000000000");
        // A long that fits a shorter form uses it: 65535 is sent as F3 and two bytes.
        QTest::newRow("long tag, text 65535") << 3 << "text" << QVariant("65535") << hex("F3FFFF");
        // A double keeps its full eight bytes even for a whole number; 2.0 is 4000000000000000 in
        // IEEE 754.
        QTest::newRow("double tag, int 2") << 4 << "int" << QVariant(2) << hex("FA4000000000000000");
        QTest::newRow("double tag, bool") << 4 << "bool" << QVariant(true) << hex("FA3FF0000000000000");
        // Text is FB, a two-byte length and the characters: 0003, then "off".
        QTest::newRow("string tag, bool") << 5 << "bool" << QVariant(false) << hex("FB00036F6666");
        // 000B is 11, the length of "1.23457e+06".
        QTest::newRow("string tag, double 1234567") << 5 << "double" << QVariant(1234567.0)
                                                    << hex("FB000B") + QByteArray("1.23457e+06");
        QTest::newRow("string tag, int -3") << 5 << "int" << QVariant(-3) << hex("FB00022D33");
    }
    void writeReachesTheWireInTheTagsType()
    {
        QFETCH(int, code);
        QFETCH(QString, as);
        QFETCH(QVariant, written);
        QFETCH(QByteArray, bytes);
        QMutex mutex;
        auto tag = make(code, &mutex);
        writeAs(*tag, as, written);
        QVERIFY(tag->isPending());
        // Moves the waiting write into the sent value, which sentBytes() reads next.
        QVERIFY(tag->takePending());
        QCOMPARE(sentBytes(*tag), bytes);
    }

    void writeLeavesTheValueUntilTheServerReportsIt()
    {
        QMutex mutex;
        auto tag = make(KvBusTag::ttINT, &mutex);
        tag->setInt(5);
        // The write waits and shows in no getter yet; after the take it shows in sentInt(), and in
        // getInt() only once received.
        QCOMPARE(tag->getInt(), 0);
        QVERIFY(tag->takePending());
        QCOMPARE(tag->sentInt(), 5);
        QCOMPARE(tag->getInt(), 0);
        tag->receiveInt(5);
        QCOMPARE(tag->getInt(), 5);
    }

    void secondWriteBeforeTheTakeReplacesTheFirst()
    {
        QMutex mutex;
        auto tag = make(KvBusTag::ttSTRING, &mutex);
        tag->setString(QStringLiteral("first"));
        // A tag holds one waiting write. The int replaces the text and is converted to "2", the
        // type of the tag.
        tag->setInt(2);
        QVERIFY(tag->takePending());
        QCOMPARE(tag->sentString(), QStringLiteral("2"));
        QVERIFY(!tag->isPending());
        // A take with nothing waiting returns false and leaves the last sent value as it was.
        QVERIFY(!tag->takePending());
        QCOMPARE(tag->sentString(), QStringLiteral("2"));
    }

    void receivedValueLeavesAWaitingWrite()
    {
        QMutex mutex;
        auto tag = make(KvBusTag::ttDOUBLE, &mutex);
        tag->setDouble(1.5);
        // The received value and the waiting write are kept apart, so 9.0 is read while 1.5 is
        // still to be sent.
        tag->receiveDouble(9.0);
        QVERIFY(tag->isPending());
        QCOMPARE(tag->getDouble(), 9.0);
        QVERIFY(tag->takePending());
        QCOMPARE(tag->sentDouble(), 1.5);
    }

    void tagWithoutAMutexStillWorks()
    {
        auto tag = make(KvBusTag::ttLONG);
        // 2^40 does not fit 32 bits, so a narrowing anywhere on the way would show.
        tag->setLong(qint64(1) << 40);
        QVERIFY(tag->takePending());
        QCOMPARE(tag->sentLong(), qint64(1) << 40);
        // Requeueing has to cope with the null mutex as well, and converts the int 3 to the tag's
        // long.
        QVERIFY(tag->requeue(KvBusValue::fromInt(3), 0));
        QVERIFY(tag->takePending());
        QCOMPARE(tag->sentLong(), qint64(3));
    }

    void operatorWriteWaitsForTheValueMutex()
    {
        QMutex mutex;
        auto tag = make(KvBusTag::ttINT, &mutex);
        mutex.lock();
        std::unique_ptr<QThread> writer(QThread::create([&tag] { tag->setInt(11); }));
        writer->start();
        // Held by the protocol thread: the write cannot land meanwhile.
        QVERIFY(!writer->wait(50));
        // This thread holds the mutex, which is not recursive: isPending() has to answer without
        // locking it, or the test would hang here.
        QVERIFY(!tag->isPending());
        mutex.unlock();
        // The limit turns a setter that never returns into a failure; once the thread has
        // finished, its write can be checked.
        QVERIFY(writer->wait(5000));
        QVERIFY(tag->isPending());
    }

    void takeWaitsForTheValueMutex()
    {
        QMutex mutex;
        auto tag = make(KvBusTag::ttINT, &mutex);
        tag->setInt(4);
        mutex.lock();
        // Written by the taker thread and read by this one.
        std::atomic_bool taken{false};
        std::unique_ptr<QThread> taker(QThread::create([&] { taken = tag->takePending(); }));
        taker->start();
        QVERIFY(!taker->wait(50));
        // The write must still be waiting, as the take is blocked; this too calls isPending() with
        // the mutex held.
        QVERIFY(tag->isPending());
        mutex.unlock();
        QVERIFY(taker->wait(5000));
        QVERIFY(taken);
        QCOMPARE(tag->sentInt(), 4);
    }

    void requeuePutsBackAWriteUnlessANewerWaits()
    {
        QMutex mutex;
        auto tag = make(KvBusTag::ttINT, &mutex);
        // With nothing waiting, requeue() accepts the write, converts "8" to the tag's int and
        // keeps the time given, not the present one.
        QVERIFY(tag->requeue(KvBusValue::fromText("8"), 1234));
        QVERIFY(tag->takePending());
        QCOMPARE(tag->sentInt(), 8);
        QCOMPARE(tag->sentWrittenMs(), qint64(1234));

        tag->setInt(9);
        // The newer 9 wins: requeue() returns false and drops the old 8, so an earlier write
        // cannot overtake a later one.
        QVERIFY(!tag->requeue(KvBusValue::fromInt(8), 1234));
        QVERIFY(tag->takePending());
        QCOMPARE(tag->sentInt(), 9);
    }

    void sentWriteRemembersWhenTheOperatorMadeIt()
    {
        QMutex mutex;
        auto tag = make(KvBusTag::ttBOOL, &mutex);
        const qint64 written = WemClock::elapsedMs();
        tag->setBool(true);
        // Sets the moments of write and take 700 ms apart, so a time stamped at the take would not
        // match.
        WemClock::advance(700);
        QVERIFY(tag->takePending());
        QCOMPARE(tag->sentWrittenMs(), written);
    }
};

WEM_TEST_MAIN(TestKvBusTag)
#include "tst_kvbustag.moc"
