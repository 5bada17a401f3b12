// The frequency-converter drive: texts and categories of its status word, its fault
// table, its commands (computed from the command word read last and written once), the
// order of its refresh, its settings rows and its project check.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqfreqdlt.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/loggingtagprovider.h"
#include "tests/support/settingsrows.h"

#include <QSignalSpy>
#include <memory>

namespace {

// Register names are appended without a separator, which gives Line.K1Reg.R2101 for instance.
const QString base = QStringLiteral("Line.K1");
// The order matters: refreshOrder takes this list as the order in which a refresh reads the
// registers, with the network address first and the command word R2000 last.
const QStringList registers{"SYSTEM.NetAddr", "Reg.R2103", "Reg.R2104", "Reg.R210A", "Reg.R2109",
                            "Reg.R2100",      "Reg.R2101", "Reg.R2002", "Reg.R2001", "Reg.R2000"};

// A plant with drive K1 (tag base "Line.K1") on the logging provider, with the
// registers the test names (all by default).
struct Drive : EquipmentPlant
{
    LoggingTagProvider tags;
    // Member initialisers run after the EquipmentPlant base is built, so the plant is there when
    // the drive is added.
    EqFreqDlt *d = add(new EqFreqDlt);

    // The provider is set on the group, and the drive uses it from there. A register left out of
    // the list has no tag, which is how the tests make a lost one. Those present start at 0.
    explicit Drive(const QStringList &present = registers)
    {
        group.setDataProvider(WemLink(&tags));
        for (const QString &name : present)
            tags.addTag(base + name, IWemCurrentTag::TagInt, 0);
    }
    // Changes the value on the plant's side, past the drive. It does not count among the logged
    // writes, and the drive sees it at the next tick.
    void set(const QString &name, int value) { tags.setValue(base + name, value); }
    // One tick reads the registers; the network address needs a second one, as valueTexts shows.
    void runAndRead()
    {
        run();
        tick();
    }
    QList<int> writesTo(const QString &name) const { return tags.writesTo(base + name); }
};

} // namespace

class TestEqFreqDlt : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this once before the first test. The logger has to exist before the link-loss
    // test connects its spy to saveToLog.
    void initTestCase()
    {
        initClassLogger(QString());
        classLogger()->addSender(QStringLiteral("EqBase"), WarningMessage);
        registerComponentClasses();
    }

    // The rows fit this layout: the low two bits give the state (0 stopped, 1 stopping, 2 waiting,
    // 3 running) and bits 3 and 4 the direction. 0x0B is state 3 with direction 1, 0x13 state 3
    // with direction 2, and 0x1B state 3 with direction 3. In states 0 and 2 the direction text is
    // empty.
    void statusWordGivesTextsAndCategories_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("directionText");
        QTest::addColumn<int>("runCategory");
        QTest::addColumn<int>("directionCategory");
        QTest::newRow("0 stopped") << 0 << "Стоп" << "" << 0 << 0;
        // Stopping shares category 1 with running and keeps its direction text, unlike stopped and
        // waiting.
        QTest::newRow("1 stopping runs") << 1 << "Останов" << "Вперед" << 1 << 0;
        QTest::newRow("2 waiting") << 2 << "Ожидание" << "" << 2 << 0;
        QTest::newRow("3 running forward") << 3 << "Работа" << "Вперед" << 1 << 0;
        QTest::newRow("running, change to forward") << 0x0B << "Работа" << "Смена на аверс" << 1 << 1;
        QTest::newRow("running, change to reverse") << 0x13 << "Работа" << "Смена на реверс" << 1 << 2;
        QTest::newRow("running backwards") << 0x1B << "Работа" << "Назад" << 1 << 1;
    }
    void statusWordGivesTextsAndCategories()
    {
        QFETCH(int, status);
        QFETCH(QString, statusText);
        QFETCH(QString, directionText);
        QFETCH(int, runCategory);
        QFETCH(int, directionCategory);
        Drive plant;
        plant.set("Reg.R2101", status);
        plant.runAndRead();
        // The refresh derives the categories: the scheme follows with no panel open.
        QCOMPARE(plant.d->runCategory(), runCategory);
        QCOMPARE(plant.d->directionCategory(), directionCategory);
        // The run state only tells running from not running here: waiting has a category of its
        // own, 2, but run state 0.
        QCOMPARE(plant.d->runState(), runCategory == 1 ? 1 : 0);
        QCOMPARE(plant.d->statusText(), statusText);
        QCOMPARE(plant.d->directionText(), directionText);
    }

    // 0x18 is state 0 with both direction bits still set. The category of the last run, 1, is kept
    // and does not fall back to 0, while the direction text is emptied.
    void stoppedKeepsTheDirectionOfItsLastRun()
    {
        Drive plant;
        plant.set("Reg.R2101", 0x1B);
        plant.runAndRead();
        QCOMPARE(plant.d->directionCategory(), 1);
        plant.set("Reg.R2101", 0x18); // stopped: the direction bits mean nothing
        plant.tick();
        QCOMPARE(plant.d->runCategory(), 0);
        QCOMPARE(plant.d->directionCategory(), 1);
        QCOMPARE(plant.d->directionText(), QString());
    }

    // The codes sit at the edges of the table: 36 and 39 are the ends of a gap between 35 and 40,
    // 42 has a text and 43 has none. A code without an entry gives an empty text, negative ones
    // included, whereas 4, 29 and 33 have entries made of dashes.
    void faultTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "";
        QTest::newRow("1") << 1 << "Over Current";
        QTest::newRow("4") << 4 << "-----";
        QTest::newRow("8") << 8 << "External Fault";
        QTest::newRow("18") << 18 << "CF-1.0";
        QTest::newRow("28") << 28 << "IGBT overheat";
        QTest::newRow("29") << 29 << "----";
        QTest::newRow("33") << 33 << "---";
        QTest::newRow("35") << 35 << "PGEr";
        QTest::newRow("36") << 36 << "";
        QTest::newRow("39") << 39 << "";
        QTest::newRow("40") << 40 << "CP10";
        QTest::newRow("42") << 42 << "ACL";
        QTest::newRow("43") << 43 << "";
        QTest::newRow("-1") << -1 << "";
    }
    void faultTable()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(EqFreqDlt::faultText(code), text);
    }

    void anyFaultCodeMakesAFault_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("runState");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("7 in the table") << 7 << 4;
        // 36 has no text, yet it counts as a fault: the code being nonzero decides, not the table.
        // Run state 4 can therefore come with an empty fault text.
        QTest::newRow("36 outside") << 36 << 4;
        QTest::newRow("43 outside") << 43 << 4;
        QTest::newRow("-1") << -1 << 4;
    }
    void anyFaultCodeMakesAFault()
    {
        QFETCH(int, fault);
        QFETCH(int, runState);
        Drive plant;
        // The status word says running, so the run state would be 1 without a fault. A nonzero
        // fault code overrides it with 4.
        plant.set("Reg.R2101", 3);
        plant.set("Reg.R2100", fault);
        plant.runAndRead();
        QCOMPARE(plant.d->runState(), runState);
        QCOMPARE(plant.d->faultText(), EqFreqDlt::faultText(fault));
    }

    // Run and stop set the low bits to 2 and 1, forward and reverse set bits 4 and 5 to 1 and 2,
    // and either pair keeps the other part as it was read. So run on 0x31 gives 0x32, and reverse
    // on 0x12 gives 0x22, still with run in it.
    void commandsFromTheLastCommandWord_data()
    {
        QTest::addColumn<int>("commandWord");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("written");
        QTest::newRow("run on 0x12") << 0x12 << "run" << "Reg.R2000" << 0x12;
        QTest::newRow("run on 0x31") << 0x31 << "run" << "Reg.R2000" << 0x32;
        QTest::newRow("stop on 0x32") << 0x32 << "stop" << "Reg.R2000" << 0x31;
        // 0x1F2 & 0x30 leaves 0x30, and stop adds 1, which gives 0x31.
        QTest::newRow("stop drops the bits above 5") << 0x1F2 << "stop" << "Reg.R2000" << 0x31;
        QTest::newRow("reverse on 0x12") << 0x12 << "reverse" << "Reg.R2000" << 0x22;
        QTest::newRow("forward on 0x21") << 0x21 << "forward" << "Reg.R2000" << 0x11;
        // External fault and reset are plain codes, 1 and 2, for R2002 and do not depend on the
        // command word. The set point goes to R2001 unscaled.
        QTest::newRow("external fault") << 0 << "fault" << "Reg.R2002" << 1;
        QTest::newRow("reset") << 0 << "reset" << "Reg.R2002" << 2;
        QTest::newRow("set point") << 0 << "frequency" << "Reg.R2001" << 500;
    }
    void commandsFromTheLastCommandWord()
    {
        QFETCH(int, commandWord);
        QFETCH(QString, command);
        QFETCH(QString, tag);
        QFETCH(int, written);
        Drive plant;
        plant.set("Reg.R2000", commandWord);
        plant.runAndRead();
        EqFreqDlt *d = plant.d;
        // A command name missing from this map would yield an empty std::function, and calling
        // that throws std::bad_function_call. New table rows therefore need an entry here.
        const QMap<QString, std::function<void()>> commands{
            {"run", [d] { d->commandRun(); }},         {"stop", [d] { d->commandStop(); }},
            {"forward", [d] { d->commandForward(); }}, {"reverse", [d] { d->commandReverse(); }},
            {"fault", [d] { d->commandExternalFault(); }}, {"reset", [d] { d->commandReset(); }},
            {"frequency", [d] { d->setFrequency(500); }}};
        commands.value(command)();
        plant.tick();
        // Comparing the whole list also proves that there was one write and no more.
        QCOMPARE(plant.writesTo(tag), QList<int>{written});
    }

    void aCommandIsWrittenOnceOnly()
    {
        // Rewritten every second, a reset would keep re-asserting itself and a run
        // command would restart a drive stopped on the spot.
        Drive plant;
        plant.runAndRead();
        plant.d->commandReset();
        plant.d->commandRun();
        // The first of the four ticks sends both commands, and the other three must add nothing.
        // Run is built on a word of 0 here, so it writes 2.
        plant.tick(4);
        QCOMPARE(plant.writesTo("Reg.R2002"), QList<int>{2});
        QCOMPARE(plant.writesTo("Reg.R2000"), QList<int>{2});
    }

    // Commands on the word do not add up between two refreshes, as each starts from the value read
    // last. Built on the queued 0x21, run would give 0x22; the expected 0x12 shows that the
    // reversal is gone. A caller who wants both has to let the register be read again in between.
    void secondCommandOnTheWordReplacesTheFirst()
    {
        Drive plant;
        plant.set("Reg.R2000", 0x11);
        plant.runAndRead();
        plant.d->commandReverse(); // 0x21, never sent
        plant.d->commandRun();     // from 0x11 read, not from 0x21
        plant.tick();
        QCOMPARE(plant.writesTo("Reg.R2000"), QList<int>{0x12});
    }

    void refreshOrder()
    {
        Drive plant;
        plant.run();
        plant.tick();
        // The first refresh looks the address up without reading it, while the other registers are
        // read right after their own lookup.
        QStringList first{"look " + base + "SYSTEM.NetAddr"};
        for (const QString &name : registers.mid(1))
            first << "look " + base + name << "read " + base + name;
        QCOMPARE(plant.tags.log, first);
        plant.tags.log.clear();
        // The commands are given in another order than they are sent. Each write follows the read
        // of its own register, so the reset goes out first, then the set point, and the command
        // word last.
        plant.d->commandRun();
        plant.d->commandReset();
        plant.d->setFrequency(40);
        plant.tick();
        QStringList second;
        for (const QString &name : registers) {
            second << "read " + base + name;
            if (name == "Reg.R2002")
                second << "write " + base + name + " 2";
            else if (name == "Reg.R2001")
                second << "write " + base + name + " 40";
            else if (name == "Reg.R2000")
                second << "write " + base + name + " 2";
        }
        QCOMPARE(plant.tags.log, second);
    }

    void absentRegistersAreAskedForAgainOnlyInAChangedListAndNeverWritten()
    {
        QStringList withoutCommandWord = registers;
        withoutCommandWord.removeOne("Reg.R2000");
        Drive plant(withoutCommandWord);
        // The stop is given while R2000 has no tag, and two refreshes later nothing has been
        // written to any register.
        plant.runAndRead();
        plant.d->commandStop();
        plant.tick(2);
        // Asked for once: the provider's list has not changed since.
        QCOMPARE(plant.tags.entries("look").count("look " + base + "Reg.R2000"), 1);
        QVERIFY(plant.tags.entries("write").isEmpty());
        QStringList texts;
        // The problem spells the tag Line.K1_Reg2000, while the lookup asks for Line.K1Reg.R2000.
        // The two texts must not be expected to match.
        for (const ComponentProblem &p : plant.d->problems(0))
            texts << p.tag + "|" + p.message;
        QCOMPARE(texts, QStringList{base + "_Reg2000|Тэг потерян"});
        // The list gains it: found and read at the next refresh.
        plant.tags.addTag(base + "Reg.R2000", IWemCurrentTag::TagInt, 5);
        plant.tags.log.clear();
        plant.tick();
        // Just the absent register is looked up again; the nine found before keep their binding.
        QCOMPARE(plant.tags.entries("look"), QStringList{"look " + base + "Reg.R2000"});
        QVERIFY(plant.tags.entries("read").contains("read " + base + "Reg.R2000"));
        QVERIFY(plant.d->problems(0).isEmpty());
    }

    void lostNetworkAddressAndNoProvider()
    {
        QStringList withoutAddress = registers;
        withoutAddress.removeOne("SYSTEM.NetAddr");
        withoutAddress.removeOne("Reg.R2109"); // not reported
        Drive plant(withoutAddress);
        plant.runAndRead();
        QStringList texts;
        for (const ComponentProblem &p : plant.d->problems(3))
            texts << p.tag;
        QCOMPARE(texts, QStringList{base + "_NetAddr"});
        // The argument selects which problems are listed: lost tags come for 3, as here, and for
        // 0, as in the test above, but not for 1 or 2.
        QVERIFY(plant.d->problems(2).isEmpty());
        QVERIFY(plant.d->problems(1).isEmpty());

        // This unit is in no group and has no provider. A single problem about the provider takes
        // the place of a list of lost registers, and the status text is that of a zero word.
        EquipmentUnit unit;
        auto *orphan = new EqFreqDlt;
        unit.addChild(orphan);
        orphan->start(nullptr);
        orphan->refreshState();
        QCOMPARE(orphan->problems(0).size(), 1);
        QCOMPARE(orphan->problems(0).first().message, QString("не указан DataProvider"));
        QCOMPARE(orphan->statusText(), QString("Стоп"));
    }

    void theLinkGoingDropsTheCommandAndTheWordMustBeReadAgain()
    {
        Drive plant;
        plant.set("Reg.R2000", 0x12);
        plant.runAndRead();
        QVERIFY(plant.d->commandWordTag().wasRead());
        // The spy starts after the first reading, so the count of 1 covers just the time in which
        // the link goes.
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        // The stop is computed from 0x12, and the link goes before a refresh can send it. It is
        // dropped because the word it was built on may be out of date when the link returns.
        plant.d->commandStop();
        plant.tags.setReady(false);
        plant.tick();
        QVERIFY(!plant.d->commandWordTag().wasRead());
        QCOMPARE(plant.d->commandWord(), 0);
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().at(0).toString().contains(plant.d->fullName()));
        plant.tags.setReady(true);
        // Two refreshes with the link back would give a kept command its chance to go out.
        plant.tick(2);
        QVERIFY(plant.tags.entries("write").isEmpty());
        QVERIFY(plant.d->commandWordTag().wasRead());
    }

    void aDriveWhoseLinkDropsShowsNoRun()
    {
        Drive plant;
        plant.set("Reg.R2101", 0x1B); // running backwards
        plant.runAndRead();
        QCOMPARE(plant.d->runCategory(), 1);
        QCOMPARE(plant.d->runState(), 1);
        plant.tags.setReady(false);
        plant.tick();
        // The registers are reset: the picture and the panel show what they hold now.
        QCOMPARE(plant.d->statusWord(), 0);
        QCOMPARE(plant.d->runCategory(), 0);
        QCOMPARE(plant.d->runState(), 0);
        QCOMPARE(plant.d->statusText(), QStringLiteral("Стоп"));
        // The provider still holds 0x1B, so one refresh after the link returns brings the running
        // category back.
        plant.tags.setReady(true);
        plant.tick();
        QCOMPARE(plant.d->runCategory(), 1);
    }

    void valueTexts()
    {
        Drive plant;
        // Each register gets a different value, so a text taken from the wrong one would show. The
        // texts are the raw ints: 5000 stays "5000", with no decimal point put in.
        const QList<QPair<QString, int>> values{{"Reg.R2001", 5000}, {"Reg.R2103", 4990}, {"Reg.R2104", 12},
                                                {"Reg.R2109", 380},  {"Reg.R210A", 41},   {"SYSTEM.NetAddr", 7}};
        for (const auto &v : values)
            plant.set(v.first, v.second);
        plant.runAndRead();
        plant.tick(); // the address is read from the second refresh on
        const EqFreqDlt &d = *plant.d;
        QCOMPARE((QStringList{d.referenceFrequencyText(), d.outputFrequencyText(), d.currentText(),
                              d.voltageText(), d.temperatureText(), d.netAddressText()}),
                 (QStringList{"5000", "4990", "12", "380", "41", "7"}));
    }

    void settingsRowsAndTheLowerCaseRegister()
    {
        Drive plant;
        plant.d->setTitle(QStringLiteral("Привод"));
        plant.set("Reg.R210A", 41);
        plant.runAndRead();
        // The caller owns the new table, hence the unique_ptr.
        std::unique_ptr<EqDynamicParameters> table(plant.unit->createDynamicParameters());
        // The heading joins the unit's title "Silo 4" and the drive's own title without a blank.
        QStringList expected{"1|Silo 4Привод|"};
        // 2102 is among the rows although the refresh does not read it and no tag exists for it
        // here: rows are declared whatever the provider holds. %1 stands twice in the pattern, and
        // arg fills both places.
        for (const char *number : {"2000", "2001", "2002", "2100", "2101", "2102", "2103", "2104", "2109", "210a"})
            expected << QStringLiteral("2|R%1|%2Reg.R%1").arg(QLatin1String(number), base);
        QCOMPARE(settingsRows(*table), expected);
        // The providers look names up ignoring case: the row's "R210a" is the register
        // "R210A" that the refresh reads.
        table->resetTags();
        table->refresh();
        // Row 0 is the heading, so 210a, the tenth number, is row 10.
        QCOMPARE(table->row(10)->value(), QVariant(41));
    }
};

WEM_TEST_MAIN(TestEqFreqDlt)
#include "tst_eqfreqdlt.moc"
