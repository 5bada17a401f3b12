/*
 * Tests a machine, EqMCHB, on a small plant with a fake provider: what its refresh makes of the
 * state, control and blocking registers, how its commands become register writes, and what it
 * reports when tags or the provider are missing. A test sets tag values, starts the plant and
 * ticks it; in a tick a register is read and then, if a command is queued for it, written.
 * Commands on the control register are computed from the value read last, so a reading has to come
 * first. Further tests cover tag names, settings rows, search, copying, renaming and creation by
 * class name.
 */
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqmchb.h"
#include "equipment/eqregisterfielddp.h"
#include "tests/support/equipmentplant.h"

#include <memory>

namespace {

// A full name is the tag path, a dot, MCHB_, the machine's tag name K1 and a suffix. These
// constants have to agree with the base that tagsAreNamedFromTheTagBase checks.
const QString sost = QStringLiteral("Line.MCHB_K1_Sost");
const QString plata = QStringLiteral("Line.MCHB_K1_Plata");
const QString control = QStringLiteral("Line.MCHB_K1_Control");
const QString blok = QStringLiteral("Line.MCHB_K1_Blok");
const QString channel1 = QStringLiteral("Line.MCHB_K1_Channel1");

// Logs reads and writes by tag name, to show the order of one refresh.
class OrderLoggingProvider : public FakeTagProvider
{
public:
    // Lookups are kept apart from reads and writes, so a test can clear the log between two
    // refreshes and still count the lookups made since the start.
    QStringList log;
    QStringList lookups;
    // The name is noted before the base class is asked, so a lookup that finds nothing is listed
    // too.
    int tagIndex(QString name) override
    {
        lookups << name;
        return FakeTagProvider::tagIndex(name);
    }
    // The entry is made before the call is passed on, so the log keeps the order in which the
    // machine calls. The same holds for writes.
    int readValue(int index) override
    {
        log << "read " + nameOf(index);
        return FakeTagProvider::readValue(index);
    }
    void writeValue(int index, int value) override
    {
        log << QStringLiteral("write %1 %2").arg(nameOf(index)).arg(value);
        FakeTagProvider::writeValue(index, value);
    }
    // Index 0 is the first tag added, so a test using this class has to add its tags in the order
    // of the suffixes. An index outside the list gives its number as text.
    QString nameOf(int index) const
    {
        // The tags are added in a known order; the suffix is enough to tell them apart.
        static const QStringList suffixes{"Sost", "Plata", "Control", "Blok", "Channel1"};
        return suffixes.value(index, QString::number(index));
    }
};

// A plant with one machine K1 and all its tags.
struct Machine : EquipmentPlant
{
    // The machine becomes K1 in unit U, as the problem texts show, which leads to the tag base
    // Line.MCHB_K1 used in the constants.
    EqMCHB *m = add(new EqMCHB);

    // State, control and blocking vary between tests. The other two tags get fixed values so that
    // none of the five is missing.
    explicit Machine(int sostValue = 0, int controlValue = 0, int blokValue = 0)
    {
        provider.addTag(sost, IWemCurrentTag::TagInt, sostValue);
        provider.addTag(plata, IWemCurrentTag::TagInt, 1);
        provider.addTag(control, IWemCurrentTag::TagInt, controlValue);
        provider.addTag(blok, IWemCurrentTag::TagInt, blokValue);
        provider.addTag(channel1, IWemCurrentTag::TagInt, 0x0305);
    }
    // Runs and reads once.
    void runAndRead()
    {
        // A command on the control register should follow this call, as it is computed from what
        // this first tick reads.
        run();
        tick();
    }
};

// Gives one line for each problem, such as Plant/U/K1|Line.MCHB_K1_Plata|Тэг потерян, so a whole
// list can be compared at once, order included. The middle part is empty when the provider itself
// is the problem.
QStringList problemTexts(const QList<ComponentProblem> &problems)
{
    QStringList texts;
    for (const ComponentProblem &p : problems)
        texts << p.component + "|" + p.tag + "|" + p.message;
    return texts;
}

} // namespace

class TestEqMCHB : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The logger has to exist before modeOutOfRangeIsRefused connects its spy to it, and the
        // classes have to be registered before createdByNameInAUnitOnly makes one by name.
        initClassLogger(QString());
        classLogger()->addSender("EqMCHB", WarningMessage);
        registerComponentClasses();
    }

    // --- States read ---

    void runStateFollowsTheStateCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("runState");
        QTest::newRow("stopped") << 0 << 0;
        QTest::newRow("running") << 1 << 1;
        QTest::newRow("starting") << 2 << 3;
        QTest::newRow("stopping") << 3 << 3;
        QTest::newRow("alarm") << 4 << 2;
        QTest::newRow("suspended") << 5 << 3;
        QTest::newRow("6 shows as alarm") << 6 << 2;
        QTest::newRow("stopped with phase") << 7 << 3;
        QTest::newRow("wrong module address") << 8 << 4;
        QTest::newRow("9 is a fault") << 9 << 4;
        QTest::newRow("negative is a fault") << -1 << 4;
        QTest::newRow("huge is a fault") << 0x7FFFFFFF << 4;
    }

    void runStateFollowsTheStateCode()
    {
        QFETCH(int, code);
        QFETCH(int, runState);
        Machine plant(code);
        plant.runAndRead();
        // The raw code stays readable even where the run state lumps several codes together.
        QCOMPARE(plant.m->sostValue(), code);
        QCOMPARE(plant.m->runState(), runState);
        QCOMPARE(plant.m->plataValue(), 1);
    }

    // Bit 0 means manual, and bit 1 means on but counts just when bit 0 is set. 0x02 is therefore
    // automatic and not manual on. 0x27 ends in the bits 11 and gives mode 2, while 0x1F4 ends in
    // 00 and gives mode 0, whatever stands above them.
    void controlRegisterGivesModeAndManual_data()
    {
        QTest::addColumn<int>("controlValue");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("manual");
        QTest::newRow("00 automatic") << 0x00 << 0 << false;
        QTest::newRow("01 manual off") << 0x01 << 1 << true;
        QTest::newRow("10 automatic, not manual") << 0x02 << 0 << false;
        QTest::newRow("11 manual on") << 0x03 << 2 << true;
        QTest::newRow("0x27 manual on") << 0x27 << 2 << true;
        QTest::newRow("high bits ignored") << 0x1F4 << 0 << false;
        // -1 has all its bits set, so the low two are 11: manual on.
        QTest::newRow("negative") << -1 << 2 << true;
    }

    void controlRegisterGivesModeAndManual()
    {
        QFETCH(int, controlValue);
        QFETCH(int, mode);
        QFETCH(bool, manual);
        Machine plant(0, controlValue);
        plant.runAndRead();
        QCOMPARE(plant.m->controlValue(), controlValue);
        QCOMPARE(plant.m->controlMode(), mode);
        QCOMPARE(plant.m->isManual(), manual);
    }

    void blockingRegisterGivesBlocked_data()
    {
        QTest::addColumn<int>("blokValue");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("0 released") << 0 << false;
        QTest::newRow("1 blocked") << 1 << true;
        QTest::newRow("any other value blocked") << -7 << true;
    }

    void blockingRegisterGivesBlocked()
    {
        QFETCH(int, blokValue);
        QFETCH(bool, blocked);
        Machine plant(0, 0, blokValue);
        plant.runAndRead();
        QCOMPARE(plant.m->isBlocked(), blocked);
        // The unit shows the blocked state of the machine it holds, in the same tick.
        QCOMPARE(plant.unit->isBlocked(), blocked);
    }

    // Tags the provider keeps as doubles or texts reach the machine as ints.
    void stateOfAnotherTagTypeIsReadAsInt_data()
    {
        QTest::addColumn<int>("tagType");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("runState");
        // 4.0 becomes 4, the alarm code, hence run state 2. The text "x" becomes 0 and so looks
        // just like a stopped machine.
        QTest::newRow("double") << int(IWemCurrentTag::TagDouble) << QVariant(4.0) << 2;
        QTest::newRow("number text") << int(IWemCurrentTag::TagString) << QVariant("1") << 1;
        QTest::newRow("text that is no number") << int(IWemCurrentTag::TagString) << QVariant("x") << 0;
        QTest::newRow("bool") << int(IWemCurrentTag::TagBool) << QVariant(true) << 1;
    }

    void stateOfAnotherTagTypeIsReadAsInt()
    {
        QFETCH(int, tagType);
        QFETCH(QVariant, stored);
        QFETCH(int, runState);
        EquipmentPlant plant;
        EqMCHB *m = plant.add(new EqMCHB);
        // Just the state tag exists here. The other four being missing does not keep the state
        // from being read.
        plant.provider.addTag(sost, tagType, stored);
        plant.run();
        plant.tick();
        QCOMPARE(m->runState(), runState);
    }

    // --- Commands ---

    void commandsRewriteTheControlRegister_data()
    {
        QTest::addColumn<int>("controlValue");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("written");
        QTest::newRow("manual off on 0x27") << 0x27 << "mode 1" << 0x21;
        QTest::newRow("automatic on 0x27") << 0x27 << "mode 0" << 0x20;
        QTest::newRow("manual on on 0x27") << 0x27 << "mode 2" << 0x23;
        // 0x27 & 0xF3 = 0x23, and 0x04 makes it 0x27 again. The value equals the one read and is
        // written all the same.
        QTest::newRow("alarm reset on 0x27") << 0x27 << "reset" << 0x27;
        QTest::newRow("manual alarm on 0x27") << 0x27 << "alarm" << 0x2B;
        // 0x3A5 & 0xF0 = 0xA0, and manual on adds 3. Bits 8 and 9 are not carried over.
        QTest::newRow("manual on clears bits above 7") << 0x3A5 << "mode 2" << 0xA3;
        QTest::newRow("alarm reset clears bits above 7") << 0x1F8 << "reset" << 0xF4;
        // 0x05 is manual off with the reset bit. The mask 0xF3 leaves 0x01 and the alarm adds
        // 0x08, so the two requests do not stand in the register together.
        QTest::newRow("manual alarm replaces a reset") << 0x05 << "alarm" << 0x09;
        QTest::newRow("automatic from nothing") << 0x00 << "mode 0" << 0x00;
    }

    void commandsRewriteTheControlRegister()
    {
        QFETCH(int, controlValue);
        QFETCH(QString, command);
        QFETCH(int, written);
        Machine plant(0, controlValue);
        plant.runAndRead();
        // The mode number starts after the five characters of "mode ". A command that is neither a
        // mode nor "reset" ends up as the manual alarm, so a misspelt table row would not be
        // noticed here.
        if (command.startsWith("mode "))
            plant.m->setControlMode(command.mid(5).toInt());
        else if (command == "reset")
            plant.m->requestAlarmReset();
        else
            plant.m->requestManualAlarm();
        // Only queued: nothing reaches the plant before the next refresh.
        QVERIFY(plant.provider.writes().isEmpty());
        plant.tick();
        QCOMPARE(plant.provider.writes().size(), 1);
        QCOMPARE(plant.provider.writes().at(0).name, control);
        QCOMPARE(plant.provider.writes().at(0).value, QVariant(written));
        // Another refresh must not repeat the write, as the queue is empty once the value has been
        // sent.
        plant.tick();
        QCOMPARE(plant.provider.writes().size(), 1);
    }

    void modeOutOfRangeIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("3") << 3;
        QTest::newRow("-1") << -1;
        QTest::newRow("large") << 1000;
    }

    void modeOutOfRangeIsRefused()
    {
        QFETCH(int, mode);
        // The spy is set up before the plant, so the single message counted is the only one of the
        // whole test, start and refreshes included.
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        Machine plant(0, 0x27);
        plant.runAndRead();
        plant.m->setControlMode(mode);
        plant.tick();
        QVERIFY(plant.provider.writes().isEmpty());
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.at(0).at(0).toString().contains("no control mode"));
    }

    void blockingIsQueuedAndWritten_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("queued");
        QTest::newRow("block") << 0 << 1;
        QTest::newRow("release") << 1 << 0;
    }

    void blockingIsQueuedAndWritten()
    {
        QFETCH(int, before);
        QFETCH(int, queued);
        Machine plant(0, 0, before);
        plant.runAndRead();
        plant.m->setControlBlocked(queued);
        // Queuing leaves the shown state alone: isBlocked gives what was read last, not what was
        // asked for.
        QCOMPARE(plant.m->isBlocked(), before != 0);
        plant.tick();
        QCOMPARE(plant.provider.writes().size(), 1);
        QCOMPARE(plant.provider.writes().at(0).name, blok);
        QCOMPARE(plant.provider.writes().at(0).value, QVariant(queued));
        // Read before the write: the new state shows once the plant reports it.
        QCOMPARE(plant.m->isBlocked(), before != 0);
        plant.provider.setValue(blok, queued);
        plant.tick();
        QCOMPARE(plant.m->isBlocked(), queued != 0);
    }

    // The control register has one place for a queued value, and the second command takes it.
    // Built on the queued 0x21 the reset would give 0x25; the expected 0x27 shows that it was
    // built on the value read and that the mode change is lost.
    void commandsBuildOnTheLastReadNotOnAQueuedValue()
    {
        Machine plant(0, 0x27);
        plant.runAndRead();
        plant.m->setControlMode(1);   // would queue 0x21
        plant.m->requestAlarmReset(); // built on 0x27, replaces it
        plant.tick();
        QCOMPARE(plant.provider.writes().size(), 1);
        QCOMPARE(plant.provider.writes().at(0).value, QVariant(0x27));
    }

    void refreshReadsInItsOrderAndWritesAfterTheRead()
    {
        // Declared before the plant and so destroyed after it, as the plant's group links to this
        // provider.
        OrderLoggingProvider tags;
        // nameOf counts on the order of this list. It differs from the refresh order checked
        // below, in which Blok comes before Control.
        for (const QString &name : {sost, plata, control, blok, channel1})
            tags.addTag(name, IWemCurrentTag::TagInt, 3);
        EquipmentPlant plant;
        plant.group.setDataProvider(WemLink(&tags));
        EqMCHB *m = plant.add(new EqMCHB);
        plant.run();
        plant.tick();
        QCOMPARE(tags.lookups, (QStringList{sost, plata, blok, control, channel1}));
        // The channel tag is looked up but not read. The lookup is enough to report it as a
        // problem when it is missing.
        QCOMPARE(tags.log, (QStringList{"read Sost", "read Plata", "read Blok", "read Control"}));
        tags.log.clear();
        // Control holds 3, so automatic writes 3 & 0xF0 = 0. Each write stands right behind the
        // read of its own register and not at the end of the refresh.
        m->setControlBlocked(1);
        m->setControlMode(0);
        plant.tick();
        QCOMPARE(tags.log, (QStringList{"read Sost", "read Plata", "read Blok", "write Blok 1", "read Control",
                                        "write Control 0"}));
        // Each tag was looked up once.
        QCOMPARE(tags.lookups.size(), 5);
    }

    // --- Without a provider or with tags missing ---

    void withoutAReadyProviderAllIsZeroAndCommandsAreDropped()
    {
        // State, control and blocking all start at values other than zero, so each check made
        // without a ready provider shows a real change.
        Machine plant(4, 0x03, 1);
        plant.runAndRead();
        QCOMPARE(plant.m->runState(), 2);
        plant.m->setControlMode(0);
        plant.provider.setReady(false);
        plant.tick();
        QCOMPARE(plant.m->runState(), 0);
        QCOMPARE(plant.m->controlMode(), 0);
        QVERIFY(!plant.m->isBlocked());
        QVERIFY(!plant.m->isManual());
        plant.provider.setReady(true);
        plant.tick();
        // The mode command was queued before the provider went away. Nothing goes out after its
        // return, so the refresh in between dropped the command, which had been computed from a
        // reading that is now old.
        QVERIFY(plant.provider.writes().isEmpty());
        QCOMPARE(plant.m->runState(), 2);
    }

    void missingControlTagKeepsTheCommandQueued()
    {
        EquipmentPlant plant;
        EqMCHB *m = plant.add(new EqMCHB);
        // With the control tag missing, the alarm request has no register to go to, and the
        // refresh makes no write at all.
        plant.provider.addTag(sost, IWemCurrentTag::TagInt, 1);
        plant.run();
        plant.tick();
        m->requestManualAlarm();
        plant.tick();
        QVERIFY(plant.provider.writes().isEmpty());
        // The problems come in the order Plata, Control, Blok, Channel1, which is not the order of
        // the refresh. The state tag exists and is not listed.
        QCOMPARE(problemTexts(m->problems(3)),
                 (QStringList{"Plant/U/K1|" + plata + "|Тэг потерян", "Plant/U/K1|" + control + "|Тэг потерян",
                              "Plant/U/K1|" + blok + "|Тэг потерян", "Plant/U/K1|" + channel1 + "|Тэг потерян"}));
        // Lost tags are listed for the arguments 3 and 0, but not for 1 or 2.
        QVERIFY(m->problems(2).isEmpty());
        QCOMPARE(m->problems(0).size(), 4);
        QVERIFY(m->problems(1).isEmpty());
    }

    void missingChannelShowsOnlyInTheProblems()
    {
        EquipmentPlant plant;
        EqMCHB *m = plant.add(new EqMCHB);
        for (const QString &name : {sost, plata, control, blok})
            plant.provider.addTag(name, IWemCurrentTag::TagInt, 1);
        plant.run();
        plant.tick();
        // The run state comes from the state register, 1 here, so a missing channel does not show
        // as a fault on the machine.
        QCOMPARE(m->runState(), 1);
        QCOMPARE(problemTexts(m->problems(0)), QStringList{"Plant/U/K1|" + channel1 + "|Тэг потерян"});
    }

    void withoutProviderTheProblemIsTheProvider()
    {
        EquipmentPlant plant;
        // An empty link takes the provider away from the group. The one problem then has no tag
        // part, and no lost tags are listed beside it, as nothing can be looked up.
        plant.group.setDataProvider(WemLink());
        EqMCHB *m = plant.add(new EqMCHB);
        plant.run();
        plant.tick();
        QVERIFY(!m->currentTag());
        QCOMPARE(problemTexts(m->problems(0)), QStringList{"Plant/U/K1||не указан DataProvider"});
        // Unlike a lost tag, the missing provider is not listed for 3, so a caller asking for that
        // list alone will not learn of it.
        QVERIFY(m->problems(3).isEmpty());
        // A command given without a provider has to pass without effect; the run state stays at 0.
        m->setControlBlocked(1);
        plant.tick();
        QCOMPARE(m->runState(), 0);
    }

    // --- Names ---

    void tagsAreNamedFromTheTagBase_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << "Line" << "" << "K1" << "Line.MCHB_K1";
        QTest::newRow("root everywhere") << "Line^" << "2" << "K^" << "Line2.MCHB_K2";
        QTest::newRow("empty path starts with a dot") << "" << "" << "K1" << ".MCHB_K1";
        QTest::newRow("semicolon is no mark for a machine") << "Line" << "" << "K;1" << "Line.MCHB_K;1";
    }

    void tagsAreNamedFromTheTagBase()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(QString, tagName);
        QFETCH(QString, base);
        EquipmentPlant plant;
        plant.group.setTagPath(path);
        plant.group.setTagRoot(root);
        EqMCHB *m = plant.add(new EqMCHB, "K1");
        m->setTagName(tagName);
        plant.provider.addTag(base + "_Sost", IWemCurrentTag::TagInt, 1);
        plant.provider.addTag(base + "_Control", IWemCurrentTag::TagInt, 3);
        // tagBase gives the full base before the start already, while cachedTagBase is compared
        // after the run. Path, root and tag name are therefore set before the plant runs.
        QCOMPARE(m->tagBase(), base);
        plant.run();
        plant.tick();
        QCOMPARE(m->cachedTagBase(), base);
        QCOMPARE(m->runState(), 1);
        QCOMPARE(m->controlMode(), 2);
    }

    // --- Settings rows ---

    void settingsRowsOfTheMachine()
    {
        Machine plant;
        plant.unit->setTitle("Conveyor 3");
        plant.m->setTitle("Drive");
        // The rows take their tag names from the base cached at the start, so the plant has to run
        // before the table is made. Otherwise a name would be just _Channel1.
        plant.run();
        std::unique_ptr<EqDynamicParameters> table(plant.unit->createDynamicParameters());
        QCOMPARE(table->rowCount(), 7);
        struct Expected
        {
            QString caption;
            int kind;
            QString tag;
        };
        const QList<Expected> expected{
            {"Conveyor 3Drive", 1, ""},
            {"Канал управления 1", 4, "Line.MCHB_K1_Channel1"},
            {"Канал управления 2", 4, "Line.MCHB_K1_Channel2"},
            {"Время запуска, с", 2, "Line.MCHB_K1_TimeStart"},
            {"Время останова, с", 2, "Line.MCHB_K1_TimeStop"},
            {"Положительное значение контроля", 2, "Line.MCHB_K1_Flags"},
            {"Режим", 3, "Line.MCHB_K1_Flags"},
        };
        // The row count was checked to be 7, the length of this list, so no row goes uncompared.
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(table->row(i)->caption(), expected[i].caption);
            QCOMPARE(table->row(i)->kind(), expected[i].kind);
            QCOMPARE(table->row(i)->tagName(), expected[i].tag);
        }
        // Rows 5 and 6 share the Flags tag and differ by their class, each showing its own part of
        // the register.
        QVERIFY(dynamic_cast<EqMchbFlagDP *>(table->row(5)));
        QVERIFY(dynamic_cast<EqMchbRegimeDP *>(table->row(6)));

        // The flags rows read and write the register through the table.
        plant.provider.addTag("Line.MCHB_K1_Flags", IWemCurrentTag::TagInt, 0x13);
        table->resetTags();
        table->refresh();
        QCOMPARE(table->row(6)->value(), QVariant("эмуляция"));
        QCOMPARE(table->row(5)->value(), QVariant(0));
        // Code 2 takes the place of the 3 in 0x13, and the 0x10 is kept, which gives 0x12. The
        // part of the register that belongs to the other row has to survive such a write.
        table->row(6)->setValue(2);
        table->refresh();
        QCOMPARE(plant.provider.writes().last().value, QVariant(0x12));
    }

    // The titles are joined as they stand, so a blank between them has to be part of one of them.
    // With both empty the heading falls back to three dashes.
    void settingsHeading_data()
    {
        QTest::addColumn<QString>("unitTitle");
        QTest::addColumn<QString>("ownTitle");
        QTest::addColumn<QString>("heading");
        QTest::newRow("unit and own, no blank") << "Conveyor 3" << "Drive" << "Conveyor 3Drive";
        QTest::newRow("unit only") << "Conveyor 3" << "" << "Conveyor 3";
        QTest::newRow("own only") << "" << "Drive" << "Drive";
        QTest::newRow("neither") << "" << "" << "---";
    }

    void settingsHeading()
    {
        QFETCH(QString, unitTitle);
        QFETCH(QString, ownTitle);
        QFETCH(QString, heading);
        EquipmentPlant plant;
        plant.unit->setTitle(unitTitle);
        plant.add(new EqMCHB)->setTitle(ownTitle);
        // The plant need not run for this, as the captions do not depend on the cached tag base.
        std::unique_ptr<EqDynamicParameters> table(plant.unit->createDynamicParameters());
        QCOMPARE(table->row(0)->caption(), heading);
    }

    void settingsRowsBeforeTheStartNameTheEmptyBase()
    {
        // This machine has no parent and was not started. The heading is then its own title alone,
        // and the tag names begin with an empty base.
        EqMCHB m;
        m.setTitle("Drive");
        EqDynamicParameters table;
        m.declareParameters(&table);
        QCOMPARE(table.row(0)->caption(), QString("Drive"));
        QCOMPARE(table.row(1)->tagName(), QString("_Channel1"));
        m.declareParameters(nullptr); // no table: nothing
    }

    // --- Search, copy, rename, creation ---

    void searchComparesNamesAndTheTagBase_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("result");
        QTest::newRow("full name contains") << 2 << "u/k" << 2;
        QTest::newRow("full name equal") << 2 << "plant/u/k1" << 1;
        QTest::newRow("object name equal") << 7 << "K1" << 1;
        QTest::newRow("tag base equal") << 4 << "line.mchb_k1" << 1;
        QTest::newRow("tag base contains") << 4 << "MCHB_" << 2;
        QTest::newRow("tag base without its flag") << 2 << "MCHB_" << 0;
        QTest::newRow("no match") << 4 << "MDTA" << 0;
    }

    void searchComparesNamesAndTheTagBase()
    {
        QFETCH(int, flag);
        QFETCH(QString, pattern);
        QFETCH(int, result);
        EquipmentPlant plant;
        EqMCHB *m = plant.add(new EqMCHB);
        ComponentSearchFlags flags;
        flags.setFlag(flag);
        int found = 0;
        // The plant has not been run, so the search finds the tag base without a start.
        m->matchSearch(pattern, flags, found);
        QCOMPARE(found, result);
    }

    void copyTakesAddressingAndNames()
    {
        EquipmentPlant plant;
        EqMCHB *m = plant.add(new EqMCHB);
        m->setTitle("Drive");
        m->setTagRootId('#');
        m->setTagPath("Own");
        m->setTagRoot("R");
        m->setDataProvider(WemLink(&plant.provider));
        EqMCHB copy;
        m->copyContentTo(&copy);
        QCOMPARE(copy.title(), QString("Drive"));
        QCOMPARE(copy.tagRootId(), QChar('#'));
        QCOMPARE(copy.tagName(), QString("K1"));
        QCOMPARE(copy.tagPath(), QString("Own"));
        QCOMPARE(copy.tagRoot(), QString("R"));
        // The copy links to the same provider object; the provider itself is not duplicated.
        QCOMPARE(copy.dataProvider().object(), &plant.provider);
    }

    void renameTurnsDotsOfTheTagNameIntoUnderscores()
    {
        EqMCHB m;
        m.setObjectName("K1");
        m.setTitle("K1 drive");
        m.setTagName("K1");
        m.setTagPath("Line.K1");
        // A dot separates the parts of a tag path, so Line.K1 may become Line.K.2. The object name
        // and the tag name get K_2 instead, which keeps each a single part, and the title keeps
        // the dot as plain text.
        m.replaceInName("K1", "K.2", 0x01);
        QCOMPARE(m.objectName(), QString("K_2"));
        QCOMPARE(m.title(), QString("K.2 drive"));
        QCOMPARE(m.tagName(), QString("K_2"));
        QCOMPARE(m.tagPath(), QString("Line.K.2"));
    }

    void createdByNameInAUnitOnly()
    {
        // The test takes over the component it gets, and the cast checks that the class made is
        // the one named.
        std::unique_ptr<Component> made(createComponent("EqMCHB"));
        QVERIFY(qobject_cast<EqMCHB *>(made.get()));
        QCOMPARE(made->refreshGroup(), 0);
        EquipmentPlant plant;
        // A machine belongs in a unit: it refuses the group as its parent and accepts no child,
        // not even another EqMCHB.
        QVERIFY(made->canBeChildOf(plant.unit, 0));
        QVERIFY(!made->canBeChildOf(&plant.group, 0));
        QVERIFY(!made->canAddChild(new EqMCHB(made.get())));
    }
};

WEM_TEST_MAIN(TestEqMCHB)
#include "tst_eqmchb.moc"
