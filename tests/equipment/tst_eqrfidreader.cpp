/*
 * Drives an RFID card reader component with tag values and checks what it answers. Most tests
 * write values into a fake tag provider, start the plant with run() and let tick() refresh the
 * reader; one test goes through a KvBus simulator instead. The reader's answers belong to its last
 * refresh, so a value set after a tick shows up at the next one. A changed counter tag announces a
 * card, while three word tags supply its code. hasNewCard() leaves the announcement standing and
 * takeCardCode() ends it, so the order of the checks within a test matters.
 */
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/wemclock.h"
#include "equipment/eqrfidreader.h"
#include "equipment/equipmentproject.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/kvbusplant.h"

#include <climits>

namespace {

// Each suffix starts with its own dot, so a tag path is put in front without a separator. Both
// plants, the missing-tag rows and the addressing test loop over this list, and
// refreshReadsAtOnce() expects one read for each of its five entries; a new suffix changes that
// number.
const char *const suffixes[] = {".SYSTEM.ErrorFlag", ".cnt.read", ".rec0.code0", ".rec0.code1", ".rec0.code2"};

// A reader "RF1" in the plant's folder (tag path "Line") with its five tags in the fake
// provider, all 0 unless the test sets them; the test calls run().
struct ReaderPlant : EquipmentPlant
{
    // The base class is complete before this initializer runs, so the folder is there to take the
    // reader. The tags follow in the constructor body, still ahead of run().
    EqRFIDReader *reader = addToFolder(new EqRFIDReader, "RF1");

    // `missing`: a suffix whose tag the provider does not have.
    explicit ReaderPlant(const QString &missing = QString())
    {
        // The default null string equals no suffix, so all five tags are added. With ".cnt.read"
        // the provider gets the other four.
        for (const char *suffix : suffixes) {
            if (missing != QLatin1String(suffix))
                provider.addTag(QStringLiteral("Line") + QLatin1String(suffix), IWemCurrentTag::TagInt, 0);
        }
    }
    void set(const char *suffix, int value) { provider.setValue(QStringLiteral("Line") + QLatin1String(suffix), value); }
    // Changes the three words and leaves the counter alone, so a call to this does not announce a
    // card by itself.
    void setCode(int word0, int word1, int word2)
    {
        set(".rec0.code0", word0);
        set(".rec0.code1", word1);
        set(".rec0.code2", word2);
    }
    void setCounter(int counter) { set(".cnt.read", counter); }
    void setError(int error) { set(".SYSTEM.ErrorFlag", error); }
};

// The state of a reader that has nothing to tell: before its first refresh, after a stop or
// without its tags. The empty code differs from the ten zeros that a reader gives for three zero
// words. A failing check returns from this helper, not from the test that called it, so the test
// runs on.
void verifyCleared(EqRFIDReader *reader)
{
    QVERIFY(!reader->isConnected());
    QVERIFY(!reader->isAvailable());
    QVERIFY(!reader->hasNewCard());
    QCOMPARE(reader->takeCardCode(), QString());
}

// The reader in a plant on the KvBus simulator.
struct SimulatedReader : KvBusPlant
{
    // The reader sits in the folder of the plant that KvBusPlant holds; its tags live in the
    // simulator, under the same "Line" path as in ReaderPlant.
    EqRFIDReader *reader = plant.addToFolder(new EqRFIDReader, "RF1");

    SimulatedReader()
    {
        for (const char *suffix : suffixes)
            sim.addTag(QStringLiteral("Line") + QLatin1String(suffix), KvBusTag::ttINT, 0);
    }
    // Writes to the simulator, not to the plant. The value has to travel over the bus first, so
    // tests tick in a loop until it arrives.
    void set(const char *suffix, int value) { sim.setValue(QStringLiteral("Line") + QLatin1String(suffix), value); }
};

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase(), init() and the slots ending
// in _data, which fill the rows for the test of the same name. Every test builds its own plant, so
// no reader state passes from one row to the next.
class TestEqRFIDReader : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. answersForTheInterfaceByNameAndId() creates the reader by its
    // class name and needs the registration.
    void initTestCase() { registerComponentClasses(); }
    // Runs before each test and each data row, so that they all work on the test clock.
    void init() { WemClock::useTestClock(); }

    // --- The card code ---

    void cardCodeIsThreeHexWords_data()
    {
        QTest::addColumn<int>("word0");
        QTest::addColumn<int>("word1");
        QTest::addColumn<int>("word2");
        QTest::addColumn<QString>("code");
        QTest::newRow("words fit their widths") << 0x12 << 0x3456 << 0x789a << "123456789a";
        // Word 0 is padded to two hex digits, words 1 and 2 to four: 0x5, 0x7 and 0xabc become
        // "05", "0007" and "0abc".
        QTest::newRow("small words padded") << 0x5 << 0x7 << 0xabc << "0500070abc";
        QTest::newRow("zero words") << 0 << 0 << 0 << "0000000000";
        QTest::newRow("widest words that fit") << 0xff << 0xffff << 0xffff << "ffffffffff";
        // The widths are minimums, nothing is cut off: 0x1ab gives three digits and the code grows
        // to eleven characters.
        QTest::newRow("word 0 wider keeps its digits") << 0x1ab << 0x1 << 0x2 << "1ab00010002";
        QTest::newRow("word 1 wider keeps its digits") << 0x12 << 0x12345 << 0x1 << "12123450001";
        QTest::newRow("word 2 wider keeps its digits") << 0x12 << 0 << INT_MAX << "1200007fffffff";
        // Registers that reached the provider sign-extended.
        QTest::newRow("negative 16-bit words") << 0x12 << -1 << -21555 << "12ffffabcd";
        // A small negative number is taken as a 16-bit register, for word 0 too: -1 gives "ffff",
        // not "ff" and not eight digits.
        QTest::newRow("negative word 0") << -1 << 0x1 << 0x2 << "ffff00010002";
        // INT_MIN lies outside the signed 16-bit range, so it is not cut to 16 bits and shows all
        // eight digits, "80000000".
        QTest::newRow("negative beyond 16 bits") << 0x12 << INT_MIN << 0x1 << "12800000000001";
    }

    void cardCodeIsThreeHexWords()
    {
        QFETCH(int, word0);
        QFETCH(int, word1);
        QFETCH(int, word2);
        QFETCH(QString, code);
        ReaderPlant plant;
        plant.setCode(word0, word1, word2);
        // The first refresh finds 1 where a started reader assumes 0, and that difference
        // announces the card.
        plant.setCounter(1);
        plant.run();
        plant.tick();
        QVERIFY(plant.reader->hasNewCard());
        QCOMPARE(plant.reader->takeCardCode(), code);
        // The static function must give the same text as the way through the tags, so both are
        // held against one expected code.
        QCOMPARE(EqRFIDReader::composeCardCode(word0, word1, word2), code);
    }

    // The code follows the words on every refresh; only the counter makes a card new.
    void newCardOnlyWhenTheCounterChanges()
    {
        ReaderPlant plant;
        plant.setCounter(5);
        plant.setCode(0x01, 0x0203, 0x0405);
        plant.run();
        plant.tick();
        QVERIFY(plant.reader->hasNewCard());
        QCOMPARE(plant.reader->takeCardCode(), QString("0102030405"));
        QVERIFY(!plant.reader->hasNewCard());

        // The counter still says 5, so this refresh brings no second card.
        plant.tick();
        QVERIFY(!plant.reader->hasNewCard());
        // The words change while the counter stays. The code follows them, but no card is
        // announced.
        plant.setCode(0xaa, 0xbbbb, 0xcccc);
        plant.tick();
        QVERIFY(!plant.reader->hasNewCard());
        QCOMPARE(plant.reader->takeCardCode(), QString("aabbbbcccc"));

        // Now the counter alone moves, from 5 to 6, and the words already in place become the code
        // of a new card.
        plant.setCounter(6);
        plant.tick();
        QVERIFY(plant.reader->hasNewCard());
        // Asking does not take it.
        QVERIFY(plant.reader->hasNewCard());
        QCOMPARE(plant.reader->takeCardCode(), QString("aabbbbcccc"));
        QVERIFY(!plant.reader->hasNewCard());
        plant.tick();
        QVERIFY(!plant.reader->hasNewCard());

        // Any change counts, a wrap to 0 as well.
        plant.setCounter(0);
        plant.tick();
        QVERIFY(plant.reader->hasNewCard());
    }

    // A card not taken stays new over later refreshes.
    void newCardWaitsUntilTaken()
    {
        ReaderPlant plant;
        plant.setCounter(3);
        plant.run();
        // The first of the three refreshes sees the counter go from 0 to 3. The other two see no
        // change and must not wipe out the announcement.
        plant.tick(3);
        QVERIFY(plant.reader->hasNewCard());
    }

    void refreshReadsAtOnce()
    {
        ReaderPlant plant;
        plant.run();
        plant.tick();
        QVERIFY(plant.reader->isAvailable());
        QVERIFY(!plant.reader->hasNewCard());
        // Set after the tick, so the reader still answers from the old values until refresh() is
        // called below.
        plant.setCode(1, 2, 3);
        plant.setCounter(1);
        // The rest goes through the interface pointer, which is all that a user of a card reader
        // needs.
        IWemCardReader *card = plant.reader;
        // The answers are those of the last refresh: asking reads nothing.
        plant.provider.resetCounters();
        QVERIFY(!card->hasNewCard());
        QVERIFY(card->isConnected());
        QCOMPARE(plant.provider.readCount(), 0);
        card->refresh();
        // One refresh reads each of the five tags once.
        QCOMPARE(plant.provider.readCount(), 5);
        QVERIFY(card->hasNewCard());
        QCOMPARE(card->takeCardCode(), QString("0100020003"));
    }

    // --- Start, stop and lost connections ---

    void firstCounterAfterAStart_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<bool>("newCard");
        // A fresh start compares with 0. A reader that already counts 7 therefore announces a card
        // at once, and one at 0 does not.
        QTest::newRow("counter holds 7") << 7 << true;
        QTest::newRow("counter at 0") << 0 << false;
    }

    void firstCounterAfterAStart()
    {
        QFETCH(int, counter);
        QFETCH(bool, newCard);
        ReaderPlant plant;
        plant.setCounter(counter);
        plant.setCode(0x10, 0x2000, 0x3000);
        plant.run();
        // The tags hold values already, but starting does not read them; that takes the first
        // refresh.
        verifyCleared(plant.reader);
        plant.tick();
        QVERIFY(plant.reader->isAvailable());
        QCOMPARE(plant.reader->hasNewCard(), newCard);
        // The code comes out in both rows: takeCardCode() returns the current words whether or not
        // a card was announced.
        QCOMPARE(plant.reader->takeCardCode(), QString("1020003000"));

        // A stop and a new start forget the counter: the same count is a card again.
        plant.reader->workStop();
        verifyCleared(plant.reader);
        // Only the reader is started again. The provider's tags keep their values, so a different
        // result could come only from what the reader remembers.
        plant.reader->start(&plant.controller);
        plant.tick();
        QCOMPARE(plant.reader->hasNewCard(), newCard);
    }

    void providerReadyOnlyAfterTheStart()
    {
        ReaderPlant plant;
        plant.setCounter(7);
        // The provider turns not ready before run(), so the first refresh finds nothing to read.
        // The count of 7 must still be announced once the provider is ready.
        plant.provider.setReady(false);
        plant.run();
        plant.tick();
        verifyCleared(plant.reader);
        plant.provider.setReady(true);
        plant.tick();
        QVERIFY(plant.reader->hasNewCard());
    }

    // A lost connection clears the state, but a card seen before it is not handed out
    // again when the reader comes back with the same count; a card read meanwhile is.
    void lostConnectionKeepsTheCounter_data()
    {
        QTest::addColumn<int>("counterAfter");
        QTest::addColumn<bool>("newCard");
        QTest::newRow("same count") << 7 << false;
        QTest::newRow("card read meanwhile") << 8 << true;
    }

    void lostConnectionKeepsTheCounter()
    {
        QFETCH(int, counterAfter);
        QFETCH(bool, newCard);
        ReaderPlant plant;
        plant.setCounter(7);
        plant.setCode(1, 2, 3);
        plant.run();
        plant.tick();
        // Takes the card, so that after the reconnect an announcement can come only from comparing
        // the counter with the remembered 7.
        plant.reader->takeCardCode();

        plant.provider.setReady(false);
        plant.tick();
        verifyCleared(plant.reader);
        // The counter moves while the reader cannot see it. At the return 8 differs from 7 and
        // announces a card, while 7 again does not.
        plant.setCounter(counterAfter);
        plant.provider.setReady(true);
        plant.tick();
        QVERIFY(plant.reader->isAvailable());
        QCOMPARE(plant.reader->hasNewCard(), newCard);
        QCOMPARE(plant.reader->takeCardCode(), QString("0100020003"));
    }

    void withoutProviderNothingIsRead()
    {
        EquipmentGroup group;
        group.setObjectName("Plant");
        auto *reader = new EqRFIDReader;
        reader->setObjectName("RF1");
        QVERIFY(group.addChild(reader));
        ProcessController controller;
        group.start(&controller);
        // There is no fixture here to tick, so the reader is refreshed directly.
        reader->refresh();
        verifyCleared(reader);
        const QList<ComponentProblem> problems = reader->problems(0);
        // The missing provider is the single problem; the five tags are not listed as lost on top
        // of it.
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0].component, QString("Plant/RF1"));
        QCOMPARE(problems[0].tag, QString());
        QCOMPARE(problems[0].message, QString("не указан DataProvider"));
        QCOMPARE(problems[0].details, QString());
        QVERIFY(reader->problems(2).isEmpty());
        QVERIFY(reader->problems(3).isEmpty());
    }

    // --- Faults of the reader ---

    void missingTagMakesTheReaderUnavailable_data()
    {
        QTest::addColumn<QString>("missing");
        // One row for each suffix, because any one missing tag must be enough to make the reader
        // unavailable.
        for (const char *suffix : suffixes)
            QTest::newRow(suffix) << QString::fromLatin1(suffix);
    }

    void missingTagMakesTheReaderUnavailable()
    {
        QFETCH(QString, missing);
        ReaderPlant plant(missing);
        plant.setCounter(4);
        plant.setCode(1, 2, 3);
        plant.run();
        plant.tick();
        verifyCleared(plant.reader);
        // Nothing is read while a tag is missing.
        QCOMPARE(plant.provider.readCount(), 0);

        // The lost tag is reported under both kinds, with the same text and with the full tag
        // name, such as "Line.cnt.read".
        for (int kind : {0, 3}) {
            const QList<ComponentProblem> problems = plant.reader->problems(kind);
            QCOMPARE(problems.size(), 1);
            QCOMPARE(problems[0].component, QString("Plant/RF1"));
            QCOMPARE(problems[0].tag, QString("Line") + missing);
            QCOMPARE(problems[0].message, QString("Тэг потерян"));
            QCOMPARE(problems[0].details, QString());
        }
        QVERIFY(plant.reader->problems(1).isEmpty());
        QVERIFY(plant.reader->problems(2).isEmpty());

        // A tag that appears later is found only after a reset.
        plant.provider.addTag(QStringLiteral("Line") + missing, IWemCurrentTag::TagInt, 0);
        // The added tag starts at 0, so the row that was missing the counter needs its value set
        // again.
        plant.setCounter(4);
        plant.tick();
        QVERIFY(!plant.reader->isAvailable());
        // This is the reset: one refresh with the provider not ready, then one with it ready.
        // Without the tick in between the reader would not notice the loss and would not look for
        // its tags again.
        plant.provider.setReady(false);
        plant.tick();
        plant.provider.setReady(true);
        plant.tick();
        QVERIFY(plant.reader->isAvailable());
        QVERIFY(plant.reader->problems(0).isEmpty());
    }

    void errorFlagMeansNotConnected_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("connected");
        QTest::newRow("no error") << 0 << true;
        QTest::newRow("error 1") << 1 << false;
        // Every value other than 0 counts as an error, negative ones included.
        QTest::newRow("any other value") << -1 << false;
    }

    void errorFlagMeansNotConnected()
    {
        QFETCH(int, error);
        QFETCH(bool, connected);
        ReaderPlant plant;
        plant.setError(error);
        plant.run();
        plant.tick();
        // Two separate answers: isAvailable() tells that the tags were found and read,
        // isConnected() follows the error flag. A reader with an error is available but not
        // connected.
        QVERIFY(plant.reader->isAvailable());
        QCOMPARE(plant.reader->isConnected(), connected);

        // Code and counter are read all the same.
        plant.setCode(0xab, 0xcdef, 0x0123);
        plant.setCounter(2);
        plant.tick();
        QCOMPARE(plant.reader->isConnected(), connected);
        QVERIFY(plant.reader->hasNewCard());
        QCOMPARE(plant.reader->takeCardCode(), QString("abcdef0123"));
    }

    // --- Addressing, interface, placement ---

    void tagsLieUnderTheEffectiveTagPath_data()
    {
        QTest::addColumn<QString>("ownPath");
        QTest::addColumn<QString>("groupPath");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("the folder's path") << "" << "Line" << "Line";
        QTest::newRow("own path") << "Gate.RF" << "Line" << "Gate.RF";
        // The group has the root "X", yet the path is used with its "^" as written; if the root
        // were put in, the tags below would not be found.
        QTest::newRow("root character stays") << "Gate^" << "Line" << "Gate^";
        // With no path at all the tag names are the bare suffixes, leading dot included.
        QTest::newRow("no path at all") << "" << "" << "";
    }

    void tagsLieUnderTheEffectiveTagPath()
    {
        QFETCH(QString, ownPath);
        QFETCH(QString, groupPath);
        QFETCH(QString, prefix);
        // The plain plant is used because ReaderPlant fixes its tags under "Line", and here the
        // prefix varies.
        EquipmentPlant plant;
        plant.group.setTagPath(groupPath);
        plant.group.setTagRoot("X");
        auto *reader = plant.addToFolder(new EqRFIDReader, "RF1");
        reader->setTagPath(ownPath);
        // Decoys: the folder's tags, when the reader has a path of its own.
        if (!ownPath.isEmpty()) {
            // If the reader took the folder's tags, the 9s would show: the error flag would mean
            // not connected and the code would be "0900090009".
            for (const char *suffix : suffixes)
                plant.provider.addTag(groupPath + QLatin1String(suffix), IWemCurrentTag::TagInt, 9);
        }
        for (const char *suffix : suffixes)
            plant.provider.addTag(prefix + QLatin1String(suffix), IWemCurrentTag::TagInt, 1);
        // The loop above set the error flag to 1 as well, which would mean not connected.
        plant.provider.setValue(prefix + ".SYSTEM.ErrorFlag", 0);
        plant.run();
        plant.tick();
        QVERIFY(reader->isAvailable());
        QVERIFY(reader->isConnected());
        QVERIFY(reader->hasNewCard());
        QCOMPARE(reader->takeCardCode(), QString("0100010001"));
    }

    // --- End to end ---

    void cardShownAtTheSimulatedReaderComesOut()
    {
        SimulatedReader line;
        QVERIFY(line.connect());
        line.plant.run();
        QVERIFY(line.tick());
        // The first values may need more than one tick over the bus. The loop allows two more and
        // then lets the check below decide, so a reader that stays silent fails the test instead
        // of hanging it.
        for (int i = 0; i < 2 && !line.reader->isAvailable(); ++i)
            QVERIFY(line.tick());
        QVERIFY(line.reader->isAvailable());
        QVERIFY(line.reader->isConnected());
        QVERIFY(!line.reader->hasNewCard());

        // The words first: the counter announces a card whose code is in place.
        line.set(".rec0.code0", 0x0c);
        line.set(".rec0.code1", 0x00af);
        line.set(".rec0.code2", 0x3e9b);
        line.set(".cnt.read", 1);
        for (int i = 0; i < 3 && !line.reader->hasNewCard(); ++i)
            QVERIFY(line.tick());
        QVERIFY(line.reader->hasNewCard());
        QCOMPARE(line.reader->takeCardCode(), QString("0c00af3e9b"));

        // An error after the card was taken: the connection goes, the tags stay readable and no
        // card appears.
        line.set(".SYSTEM.ErrorFlag", 1);
        for (int i = 0; i < 3 && line.reader->isConnected(); ++i)
            QVERIFY(line.tick());
        QVERIFY(!line.reader->isConnected());
        QVERIFY(line.reader->isAvailable());
        QVERIFY(!line.reader->hasNewCard());
    }

    void answersForTheInterfaceByNameAndId()
    {
        std::unique_ptr<Component> made(createComponent("EqRFIDReader"));
        auto *reader = qobject_cast<EqRFIDReader *>(made.get());
        QVERIFY(reader);
        void *byName = made->qt_metacast("IWemCardReader");
        QVERIFY(byName);
        // An interface base can lie at another address than the object itself. The lookup by name,
        // the one by id and qobject_cast must all return the address of the interface part, or a
        // caller would use a wrong pointer.
        QCOMPARE(byName, static_cast<void *>(static_cast<IWemCardReader *>(reader)));
        QCOMPARE(made->qt_metacast("wem.equipment.IWemCardReader/1.0"), byName);
        QCOMPARE(static_cast<void *>(qobject_cast<IWemCardReader *>(made.get())), byName);
        verifyCleared(reader);
        // Polled by the login and the rights check, refreshed with the equipment.
        QCOMPARE(made->refreshGroup(), 0);
        // indexOfSlot() gives -1 for an unknown slot, so this holds the refresh to being callable
        // by name.
        QVERIFY(made->metaObject()->indexOfSlot("refreshState()") >= 0);
    }

    void sitsInAnEquipmentGroupOnly()
    {
        EqRFIDReader reader;
        EquipmentPlant plant;
        EquipmentProject project;
        // canBeChildOf() only answers the question; nothing is added, so these objects can live on
        // the stack.
        QVERIFY(reader.canBeChildOf(&plant.group, 0));
        QVERIFY(reader.canBeChildOf(&project, 0));
        QVERIFY(!reader.canBeChildOf(plant.unit, 0));
        QVERIFY(!reader.canBeChildOf(nullptr, 0));
        EqRFIDReader other;
        QVERIFY(!reader.canBeChildOf(&other, 0));
        QVERIFY(!reader.canAddChild(&other));
    }

    void searchNeverFindsIt_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("pattern");
        // The three patterns are real names of this reader: its full name, its object name and one
        // of its tags. A count of 0 therefore means that the reader stays out of the search, not
        // that the text was wrong.
        QTest::newRow("full name") << 2 << "Plant/RF1";
        QTest::newRow("object name") << 7 << "RF1";
        QTest::newRow("tag name") << 4 << "Line.cnt.read";
    }

    void searchNeverFindsIt()
    {
        QFETCH(int, flag);
        QFETCH(QString, pattern);
        ReaderPlant plant;
        ComponentSearchFlags flags;
        flags.setFlag(flag);
        int found = 0;
        plant.reader->matchSearch(pattern, flags, found);
        QCOMPARE(found, 0);
    }
};

WEM_TEST_MAIN(TestEqRFIDReader)
#include "tst_eqrfidreader.moc"
