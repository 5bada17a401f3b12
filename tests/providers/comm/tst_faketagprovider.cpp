/*
 * Checks the scripted tag provider that other tests use in place of a real tag server. Each test
 * fills a fake with tags, then calls it directly or through the interfaces got with qobject_cast,
 * and compares the answers, the counters and the write log. Readiness gates the tag side: while it
 * is off, lookups answer TagsNotLoaded, reads are neutral, writes are dropped and no channel maps
 * are built. Writes go to the log and leave the stored values alone. Table-driven tests name the
 * accessor as text, which two helpers turn into a call. The last test lets a process controller
 * open and close the fake on the test clock.
 */
#include "tests/support/wemtest.h"

#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "tests/support/fakeprocessclient.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/testcomponents.h"

#include <memory>

namespace {

// Picks the getter by the name in a data row. A name that matches nothing falls through to
// getString, which is how the rows marked "text" are served. The long answer is cast to qlonglong
// so that the QVariant carries that type, since the caller compares types as well as values.
QVariant readAs(IWemCurrentTag *tags, int index, const QString &as)
{
    if (as == QLatin1String("bool"))
        return tags->getBool(index);
    if (as == QLatin1String("int"))
        return tags->getInt(index);
    if (as == QLatin1String("long"))
        return qlonglong(tags->getLong(index));
    if (as == QLatin1String("double"))
        return tags->getDouble(index);
    if (as == QLatin1String("readValue"))
        return tags->readValue(index);
    if (as == QLatin1String("readText"))
        return tags->readText(index);
    return tags->getString(index);
}

// The value is first converted by QVariant to the argument type of the chosen setter, and only
// then does the provider convert it to the tag's type. A row must therefore name the accessor
// whose conversion it means to test: -2.7 reaches the provider unrounded only through "double".
// Names not listed, such as "text", go to setString.
void writeAs(IWemCurrentTag *tags, int index, const QString &as, const QVariant &value)
{
    if (as == QLatin1String("bool"))
        tags->setBool(index, value.toBool());
    else if (as == QLatin1String("int"))
        tags->setInt(index, value.toInt());
    else if (as == QLatin1String("long"))
        tags->setLong(index, value.toLongLong());
    else if (as == QLatin1String("double"))
        tags->setDouble(index, value.toDouble());
    else if (as == QLatin1String("writeValue"))
        tags->writeValue(index, value.toInt());
    else if (as == QLatin1String("writeText"))
        tags->writeText(index, value.toString());
    else
        tags->setString(index, value.toString());
}

struct Maps
{
    QList<IOModChanMap *> list;
    // channelMaps fills the list with heap objects that the caller has to delete. Doing it in a
    // destructor also covers a failed QCOMPARE, which returns from the test at once.
    ~Maps() { qDeleteAll(list); }
};

} // namespace

class TestFakeTagProvider : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs this before every test function and every data row, so each one starts on the
    // test clock.
    void init() { WemClock::useTestClock(); }

    void lookupAnswersByReadiness()
    {
        FakeTagProvider fake;
        IWemCurrentTag *tags = qobject_cast<IWemCurrentTag *>(&fake);
        QVERIFY(tags);
        fake.addTag("A_Sost");
        fake.addTag("B_Sost");
        fake.setReady(false);
        QVERIFY(!tags->isReady());
        // The tag exists, yet the answer is TagsNotLoaded and not NoSuchTag: a caller can tell
        // "ask again later" from "there is no such tag".
        QCOMPARE(tags->tagIndex("B_Sost"), int(IWemCurrentTag::TagsNotLoaded));
        fake.setReady(true);
        QCOMPARE(tags->tagIndex("B_Sost"), 1);
        QCOMPARE(tags->tagIndex("C_Sost"), int(IWemCurrentTag::NoSuchTag));
        // Three tagIndex calls were made, and the one refused while not ready counts too.
        QCOMPARE(fake.lookupCount(), 3);
    }

    void lookupIgnoresCaseAndFindsTheFirst()
    {
        FakeTagProvider fake;
        fake.addTag("m1_sost", IWemCurrentTag::TagInt, 1);
        fake.addTag("M1_SOST", IWemCurrentTag::TagInt, 2);
        // The spelling equals neither stored name exactly, so the match ignores case and the lower
        // index wins.
        QCOMPARE(fake.tagIndex("M1_Sost"), 0);
        fake.setValue("M1_SOST", 7); // the first match, as tagIndex finds it
        QCOMPARE(fake.value(0), QVariant(7));
        QCOMPARE(fake.value(1), QVariant(2));
    }

    void readsConvertLikeTheTagServer_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("as");
        QTest::addColumn<QVariant>("expected");
        // QTest checks the type of each streamed value against its column, so the enumerators are
        // copied into ints to suit the int column.
        const int b = IWemCurrentTag::TagBool, i = IWemCurrentTag::TagInt, l = IWemCurrentTag::TagLong,
                  d = IWemCurrentTag::TagDouble, s = IWemCurrentTag::TagString;
        QTest::newRow("bool as text") << b << QVariant(true) << "text" << QVariant("on");
        QTest::newRow("bool as double") << b << QVariant(true) << "double" << QVariant(1.0);
        QTest::newRow("int as long, sign kept") << i << QVariant(-5) << "long" << QVariant(qlonglong(-5));
        // 0x100000001 is 2^32 + 1; dropping the high half leaves 1, with no saturation to the
        // largest int.
        QTest::newRow("long as int, low 32 bits") << l << QVariant(qlonglong(0x100000001LL)) << "int" << QVariant(1);
        QTest::newRow("double tenth as int") << d << QVariant(0.1) << "int" << QVariant(0);
        // 0.1 becomes 0 as an int but true as a bool, so the bool is decided on the double itself
        // and not on its truncated value.
        QTest::newRow("double tenth as bool") << d << QVariant(0.1) << "bool" << QVariant(true);
        QTest::newRow("double tenth as text") << d << QVariant(0.1) << "text" << QVariant("0.1");
        // Six significant digits are kept: 1234567 is rounded to 1.23457e+06.
        QTest::newRow("double million as text") << d << QVariant(1234567.0) << "readText" << QVariant("1.23457e+06");
        QTest::newRow("negative double as int") << d << QVariant(-2.7) << "readValue" << QVariant(-2);
        // Text has to be a whole number to convert to int. "2.5" gives 0 and not 2, although the
        // same text reads as 2.5 through getDouble.
        QTest::newRow("fraction text as int") << s << QVariant("2.5") << "int" << QVariant(0);
        QTest::newRow("fraction text as double") << s << QVariant("2.5") << "double" << QVariant(2.5);
        QTest::newRow("text on as bool") << s << QVariant("on") << "bool" << QVariant(true);
        QTest::newRow("text On as bool") << s << QVariant("On") << "bool" << QVariant(false);
        QTest::newRow("number stored into a text tag") << s << QVariant(12) << "text" << QVariant("12");
        // An invalid QVariant stands for a tag that has not received a value.
        QTest::newRow("no value") << i << QVariant() << "int" << QVariant(0);
    }
    void readsConvertLikeTheTagServer()
    {
        QFETCH(int, type);
        QFETCH(QVariant, stored);
        QFETCH(QString, as);
        QFETCH(QVariant, expected);
        FakeTagProvider fake;
        const int index = fake.addTag("T", type, stored);
        QCOMPARE(fake.tagType(index), type);
        const QVariant read = readAs(&fake, index, as);
        // Comparing QVariants of different types may convert one of them first, so an int 1 would
        // equal a double 1.0. The type is checked on its own to catch an accessor that answers in
        // the wrong one.
        QCOMPARE(read.type(), expected.type());
        QCOMPARE(read, expected);
        QCOMPARE(fake.readCount(), 1);
    }

    void readsOutsideTheListAreNeutral_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("ready");
        QTest::newRow("index -1") << -1 << true;
        QTest::newRow("index = count") << 1 << true;
        QTest::newRow("not ready") << 0 << false;
    }
    void readsOutsideTheListAreNeutral()
    {
        QFETCH(int, index);
        QFETCH(bool, ready);
        FakeTagProvider fake;
        // The tag is a double holding 3.5, so the TagInt and zero answers below cannot come from
        // the tag itself. With one tag in the list, index 1 is the first one past the end.
        fake.addTag("T", IWemCurrentTag::TagDouble, 3.5);
        fake.setReady(ready);
        QCOMPARE(fake.tagType(index), int(IWemCurrentTag::TagInt));
        QCOMPARE(fake.getBool(index), false);
        QCOMPARE(fake.getInt(index), 0);
        QCOMPARE(fake.getLong(index), qint64(0));
        QCOMPARE(fake.getDouble(index), 0.0);
        QCOMPARE(fake.getString(index), QString());
        QCOMPARE(fake.readText(index), QString());
        fake.setDouble(index, 1.0);
        fake.writeValue(index, 1);
        QVERIFY(fake.writes().isEmpty());
        // The five typed getters and readText make six. Neutral answers are counted like real
        // ones, while tagType is not counted.
        QCOMPARE(fake.readCount(), 6);
    }

    void writesAreLoggedInTheTagsTypeAndChangeNoValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("as");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("logged");
        const int b = IWemCurrentTag::TagBool, i = IWemCurrentTag::TagInt, d = IWemCurrentTag::TagDouble;
        QTest::newRow("int into int") << i << "int" << QVariant(5) << QVariant(5);
        QTest::newRow("negative double into int") << i << "double" << QVariant(-2.7) << QVariant(-2);
        // Text that is not a number as a whole converts to 0; the leading 12 is not taken.
        QTest::newRow("text with a letter into int") << i << "text" << QVariant("12a") << QVariant(0);
        QTest::newRow("long into int") << i << "long" << QVariant(qlonglong(0x100000001LL)) << QVariant(1);
        QTest::newRow("text on into bool") << b << "writeText" << QVariant("on") << QVariant(true);
        QTest::newRow("text On into bool") << b << "text" << QVariant("On") << QVariant(false);
        QTest::newRow("value into double") << d << "writeValue" << QVariant(3) << QVariant(3.0);
        QTest::newRow("bool into double") << d << "bool" << QVariant(true) << QVariant(1.0);
    }
    void writesAreLoggedInTheTagsTypeAndChangeNoValue()
    {
        QFETCH(int, type);
        QFETCH(QString, as);
        QFETCH(QVariant, written);
        QFETCH(QVariant, logged);
        FakeTagProvider fake;
        // Pushes the written tag to index 1, so a log that always recorded index 0 would be
        // noticed.
        fake.addTag("Other");
        const int index = fake.addTag("M1_Control", type);
        const QVariant before = fake.value(index);
        writeAs(&fake, index, as, written);
        // The size is checked before first() is called, because first() must not be used on an
        // empty list; a failed QCOMPARE leaves the test here.
        QCOMPARE(fake.writes().size(), 1);
        const FakeTagProvider::Write &write = fake.writes().first();
        QCOMPARE(write.index, index);
        QCOMPARE(write.name, QStringLiteral("M1_Control"));
        QCOMPARE(write.value.type(), logged.type());
        QCOMPARE(write.value, logged);
        QCOMPARE(fake.value(index), before);
    }

    // The read-only switch holds back writeValue and writeText, but typed setters such as setInt
    // still reach the log. A test that expects no writes at all on a read-only station cannot rely
    // on this switch for the typed setters.
    void readOnlyStopsOnlyTheUntypedWrites()
    {
        FakeTagProvider fake;
        fake.addTag("T");
        fake.setReadOnly(true);
        fake.writeValue(0, 1);
        fake.writeText(0, "2");
        QVERIFY(fake.writes().isEmpty());
        fake.setInt(0, 3);
        QCOMPARE(fake.writes().size(), 1);
        QCOMPARE(fake.writes().first().value, QVariant(3));
    }

    void channelMapsFollowTheMapTags_data()
    {
        // name=value pairs of string tags, "|" between tags
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QStringList>("maps"); // per map: module, then ":"-joined channels
        QTest::newRow("continued in the tag ending in 1")
            << "A.SYSTEM.CHANNELMAP.0=DIO1 c1 c2|A.SYSTEM.CHANNELMAP.1=c3"
            << QStringList{"DIO1/c1:c2:c3"};
        QTest::newRow("a missing 1 ends the map even with a 2")
            << "A.SYSTEM.CHANNELMAP.0=DIO1 c1|A.SYSTEM.CHANNELMAP.2=c9"
            << QStringList{"DIO1/c1"};
        // The value is split at every single blank and empty parts are kept, so "DIO1 c1  c2"
        // gives the channels c1, empty and c2. Positions matter in the list, and a skipped channel
        // keeps its place.
        QTest::newRow("two blanks give an empty channel")
            << "A.SYSTEM.CHANNELMAP.0=DIO1 c1  c2" << QStringList{"DIO1/c1::c2"};
        QTest::newRow("empty value, empty module") << "A.SYSTEM.CHANNELMAP.0=" << QStringList{"/"};
        QTest::newRow("one map per map tag, in list order")
            << "B.SYSTEM.CHANNELMAP.0=M2 x|Plain=y|A.SYSTEM.CHANNELMAP.0=M1"
            << QStringList{"M2/x", "M1/"};
        QTest::newRow("the search is case-sensitive") << "A.system.channelmap.0=M1" << QStringList{};
    }
    void channelMapsFollowTheMapTags()
    {
        QFETCH(QString, tags);
        QFETCH(QStringList, maps);
        FakeTagProvider fake;
        // Only the first "=" separates name from value. A pair with nothing after it, such as
        // "A.SYSTEM.CHANNELMAP.0=", gives a tag with empty text, which still makes a map with an
        // empty module.
        for (const QString &pair : tags.split('|')) {
            const int eq = pair.indexOf('=');
            fake.addTag(pair.left(eq), IWemCurrentTag::TagString, pair.mid(eq + 1));
        }
        IWemIOModChan *channels = qobject_cast<IWemIOModChan *>(&fake);
        QVERIFY(channels);
        Maps got;
        auto *kept = new IOModChanMap; // maps already in the list stay
        got.list << kept;
        channels->channelMaps(got.list);
        QCOMPARE(got.list.first(), kept);
        QStringList texts;
        for (IOModChanMap *map : got.list.mid(1))
            texts << map->module + '/' + map->channels.join(':');
        QCOMPARE(texts, maps);
    }

    void continuationOfAnotherTypeIsReadAsText()
    {
        FakeTagProvider fake;
        fake.addTag("A.SYSTEM.CHANNELMAP.0", IWemCurrentTag::TagString, "M1 c1");
        // The first map tag is text, but its continuation is an int. The 7 is converted to "7" and
        // added as a channel instead of ending the map.
        fake.addTag("A.SYSTEM.CHANNELMAP.1", IWemCurrentTag::TagInt, 7);
        Maps got;
        fake.channelMaps(got.list);
        QCOMPARE(got.list.size(), 1);
        QCOMPARE(got.list.first()->channels, QStringList({"c1", "7"}));
    }

    void noChannelMapsWhileNotReady()
    {
        FakeTagProvider fake;
        fake.addTag("A.SYSTEM.CHANNELMAP.0", IWemCurrentTag::TagString, "M1 c1");
        fake.setReady(false);
        Maps got;
        fake.channelMaps(got.list);
        QVERIFY(got.list.isEmpty());
    }

    void processServerAnswersAsScripted()
    {
        FakeTagProvider fake;
        IWemProcessServer *server = qobject_cast<IWemProcessServer *>(&fake);
        QVERIFY(server);
        QVERIFY(server->isOnline());
        QVERIFY(!server->isFault());
        fake.setFault(true, "Нет связи с сервером данных!", "Plc(10.0.0.7:502)\n");
        QVERIFY(server->isFault());
        QCOMPARE(server->faultText(), QStringLiteral("Нет связи с сервером данных!"));
        QCOMPARE(server->stateText(), QStringLiteral("Plc(10.0.0.7:502)\n"));
        // One readiness flag drives both interfaces: isOnline of the process server and isReady of
        // the tag side turn false together.
        fake.setReady(false);
        QVERIFY(!server->isOnline());
        QVERIFY(!fake.isReady());
    }

    void controllerOpensAndClosesItOnceStarted()
    {
        TestComponent parent;
        auto *fake = new FakeTagProvider;
        QVERIFY(parent.addChild(fake));
        ProcessController controller;
        FakeProcessClient client;
        client.active = true;
        controller.addClient(&client);
        // Starting the parent with the controller is what hands the controller to the child, as
        // the next check shows.
        parent.start(&controller);
        QCOMPARE(fake->controller(), &controller);
        controller.start();
        // The controller works on the test clock, so two seconds of moved time are enough for it
        // to open the server for the active client. The later three seconds let it close the
        // server once no client is active.
        WemClock::advance(2000);
        QCOMPARE(fake->openCount(), 1);
        QVERIFY(fake->isOpen());
        client.active = false;
        WemClock::advance(3000);
        QCOMPARE(fake->closeCount(), 1);
        QVERIFY(!fake->isOpen());
        // The client is declared after the controller and is therefore destroyed first, so the
        // controller is stopped while its registered client still exists.
        controller.stop();
    }
};

WEM_TEST_MAIN(TestFakeTagProvider)
#include "tst_faketagprovider.moc"
