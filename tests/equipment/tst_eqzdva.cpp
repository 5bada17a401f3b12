// The gate valve: its state texts and control modes, the order of its refresh with the
// writes right after their reads, what a provider that is not ready or a missing tag
// does to it, its settings rows and its project check.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqregisterfielddp.h"
#include "equipment/eqzdva.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/loggingtagprovider.h"
#include "tests/support/settingsrows.h"

#include <QSignalSpy>
#include <memory>

namespace {

// The names share the base Line.ZDVA_K1, which the rows of the settings test also start from. A
// tag missing from the provider under exactly these names counts as lost for the valve, so the
// names here and the valve's own suffixes have to change together.
const QString sost = QStringLiteral("Line.ZDVA_K1_Sost");
const QString control = QStringLiteral("Line.ZDVA_K1_Control");
const QString blok = QStringLiteral("Line.ZDVA_K1_Blok");

// A plant with gate valve K1 and its three tags.
struct Valve : EquipmentPlant
{
    // Member initialisers run after the EquipmentPlant base is built and before the constructor
    // body, so the valve joins the plant before its tags exist. That works because tags are looked
    // up at the first refresh and not when the valve is added.
    EqZDVA *v = add(new EqZDVA);

    // The arguments follow the order state, control, block, so Valve(1, 0, 3) is a closed valve in
    // automatic mode with 3 in the block tag.
    explicit Valve(int sostValue = 0, int controlValue = 0, int blokValue = 0)
    {
        provider.addTag(sost, IWemCurrentTag::TagInt, sostValue);
        provider.addTag(control, IWemCurrentTag::TagInt, controlValue);
        provider.addTag(blok, IWemCurrentTag::TagInt, blokValue);
    }
    // run() alone reads nothing. The first tick looks the tags up and reads them, so the values
    // given to the constructor show in the valve only after both calls.
    void runAndRead()
    {
        run();
        tick();
    }
};

// Joins tag and message with "|" so that a whole list compares at once, order included. A problem
// that belongs to no tag has an empty tag part and its text starts with "|".
QStringList problemTexts(const QList<ComponentProblem> &problems)
{
    QStringList texts;
    for (const ComponentProblem &p : problems)
        texts << p.tag + "|" + p.message;
    return texts;
}

} // namespace

class TestEqZDVA : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots. The registry has to be filled for
    // createComponent("EqZDVA") to find the class, and the log test spies on the logger prepared
    // here.
    void initTestCase()
    {
        initClassLogger(QString());
        classLogger()->addSender(QStringLiteral("EqBase"), WarningMessage);
        classLogger()->addSender(QStringLiteral("EqZDVA"), WarningMessage);
        registerComponentClasses();
    }

    void stateTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("closedName");
        QTest::addColumn<QString>("openedName");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 default names") << 0 << "" << "" << "Ожидание \"Закрыто\"";
        QTest::newRow("1 default") << 1 << "" << "" << "Закрыто";
        QTest::newRow("2 default") << 2 << "" << "" << "Ожидание \"Закрыто\"";
        QTest::newRow("3") << 3 << "" << "" << "Ошибка";
        QTest::newRow("4 default") << 4 << "" << "" << "Ожидание \"Открыто\"";
        QTest::newRow("5 default") << 5 << "" << "" << "Ожидание \"Открыто\"";
        QTest::newRow("6 default") << 6 << "" << "" << "Открыто";
        QTest::newRow("7") << 7 << "" << "" << "Ошибка";
        QTest::newRow("8") << 8 << "" << "" << "Ошибка адреса";
        QTest::newRow("0 own names") << 0 << "На силос" << "На норию" << "Ожидание \"На силос\"";
        QTest::newRow("1 own") << 1 << "На силос" << "На норию" << "На силос";
        QTest::newRow("5 own") << 5 << "На силос" << "На норию" << "Ожидание \"На норию\"";
        QTest::newRow("6 own") << 6 << "На силос" << "На норию" << "На норию";
        QTest::newRow("9") << 9 << "" << "" << "???";
        QTest::newRow("-1") << -1 << "" << "" << "???";
        QTest::newRow("130") << 130 << "" << "" << "???";
        QTest::newRow("255") << 255 << "" << "" << "???";
    }
    // The code travels through the state tag and is not handed straight to stateText(). Comparing
    // state() first separates a reading error from a wrong text, and the row -1 also proves that
    // the sign survives the reading.
    void stateTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, closedName);
        QFETCH(QString, openedName);
        QFETCH(QString, text);
        Valve plant(code);
        plant.v->setClosedName(closedName);
        plant.v->setOpenedName(openedName);
        plant.runAndRead();
        QCOMPARE(plant.v->state(), code);
        QCOMPARE(plant.v->stateText(plant.v->state()), text);
    }

    // An unset name reads back through the property as the default word and not as an empty
    // string, so whatever saves the properties stores the word itself. A name that was set
    // replaces it.
    void unsetNamesAreSavedAsTheDefaults()
    {
        // createComponent() leaves the new object to the caller, hence the unique_ptr. The valve
        // stands in no unit here, and its name properties need none.
        std::unique_ptr<Component> valve(createComponent("EqZDVA"));
        QVERIFY(valve);
        QCOMPARE(valve->property("closedName").toString(), QString("Закрыто"));
        QCOMPARE(valve->property("openedName").toString(), QString("Открыто"));
        valve->setProperty("closedName", QStringLiteral("Влево"));
        QCOMPARE(valve->property("closedName").toString(), QString("Влево"));
    }

    // Bits 0 and 1 select the mode and the higher bits must not matter: 0x06 is binary 0110, so
    // its low bits are 10. The mode numbers do not equal the bit pairs: 10 gives mode 3 and 11
    // gives mode 2, so a plain "value & 3" would swap closed and open.
    void controlModeFromTheLowBits_data()
    {
        QTest::addColumn<int>("controlValue");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("manual");
        QTest::newRow("00 automatic") << 0xF0 << 0 << false;
        QTest::newRow("01 manual off") << 0x01 << 1 << true;
        QTest::newRow("10 manual closed") << 0x06 << 3 << true;
        QTest::newRow("11 manual open") << 0x1F3 << 2 << true;
    }
    // The three non-zero bit pairs count as manual, including 01, where the valve is switched off
    // by hand.
    void controlModeFromTheLowBits()
    {
        QFETCH(int, controlValue);
        QFETCH(int, mode);
        QFETCH(bool, manual);
        Valve plant(0, controlValue);
        plant.runAndRead();
        QCOMPARE(plant.v->controlMode(), mode);
        QCOMPARE(plant.v->isManual(), manual);
    }

    // The word sent is (last & 0xF0) plus the mode bits. For open on 0x1F5 that is 0xF0 + 3 =
    // 0xF3: bit 8 and the old bits 0 to 3 are dropped. Automatic on 0x2D leaves 0x20. A mode
    // outside 0 to 3 queues nothing, which the empty list stands for.
    void modeCommandKeepsBits4To7_data()
    {
        QTest::addColumn<int>("lastControl");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("written");
        QTest::newRow("open on 0x1F5") << 0x1F5 << 2 << QList<int>{0xF3};
        QTest::newRow("closed on 0x1F5") << 0x1F5 << 3 << QList<int>{0xF2};
        QTest::newRow("off on 0x1F5") << 0x1F5 << 1 << QList<int>{0xF1};
        QTest::newRow("automatic on 0x2D") << 0x2D << 0 << QList<int>{0x20};
        QTest::newRow("mode 7 refused") << 0x1F5 << 7 << QList<int>{};
        QTest::newRow("mode -1 refused") << 0x1F5 << -1 << QList<int>{};
    }
    void modeCommandKeepsBits4To7()
    {
        QFETCH(int, lastControl);
        QFETCH(int, mode);
        QFETCH(QList<int>, written);
        Valve plant(0, lastControl);
        // The command is built on the last word read, so the register must have been read before
        // the mode is set.
        plant.runAndRead();
        plant.v->setControlMode(mode);
        // setControlMode() only queues the word. It leaves with the next refresh, and without this
        // tick the refused and the accepted rows would look alike.
        plant.tick();
        QCOMPARE(plant.provider.writesTo(control), written);
    }

    // Fixes the sequence of provider calls as text. The order is state, block, control, and a
    // queued write follows directly on the read of its own tag, not after all the reads.
    void refreshReadsInItsOrderAndWritesRightAfterTheRead()
    {
        // Declared before the plant so that it is destroyed after it, since the plant's group is
        // given its address.
        LoggingTagProvider tags;
        // The tags are added with control before block, unlike the order the valve reads them in.
        // The order found in the log therefore comes from the valve and not from the provider.
        for (const QString &name : {sost, control, blok})
            tags.addTag(name, IWemCurrentTag::TagInt, 0x10);
        EquipmentPlant plant;
        // The group gets the logging provider before run(), so the first lookups already go to it.
        plant.group.setDataProvider(WemLink(&tags));
        auto *v = plant.add(new EqZDVA);
        plant.run();
        plant.tick();
        // A lookup comes before the first read of each tag. The later refreshes show reads without
        // "look", because the tags found are kept.
        QCOMPARE(tags.log, (QStringList{"look " + sost, "read " + sost, "look " + blok, "read " + blok,
                                        "look " + control, "read " + control}));
        tags.log.clear();
        // The mode is commanded before the block, yet the block is written first: the refresh
        // decides the order and not the calls. The control word is 0x10 + 3 = 0x13, which the log
        // shows as decimal 19.
        v->setControlMode(EqZDVA::ManualOpenMode);
        v->setControlBlocked(1);
        plant.tick();
        QCOMPARE(tags.log, (QStringList{"read " + sost, "read " + blok, "write " + blok + " 1", "read " + control,
                                        "write " + control + " 19"}));
        // Written once; the value read is the plant's until it answers.
        tags.log.clear();
        plant.tick();
        QCOMPARE(tags.entries("write"), QStringList());
        QCOMPARE(v->controlValue(), 0x10);
    }

    // Each tag holds one pending value and a later command replaces it. On 0x30 the closed mode
    // would send 0x32, but the following off mode leaves 0x31 as the only write.
    void onlyTheLastCommandBeforeARefreshIsSent()
    {
        Valve plant(0, 0x30);
        plant.runAndRead();
        plant.v->setControlMode(EqZDVA::ManualClosedMode);
        plant.v->setControlMode(EqZDVA::ManualOffMode);
        plant.v->setControlBlocked(1);
        plant.v->setControlBlocked(0);
        plant.tick();
        QCOMPARE(plant.provider.writesTo(control), QList<int>{0x31});
        // The 0 is sent although the block tag already reads 0. A command is not skipped for being
        // equal to the value last read.
        QCOMPARE(plant.provider.writesTo(blok), QList<int>{0});
    }

    // The block tag holds 3 at first, so being blocked does not depend on the value being exactly
    // 1. The state follows the tag at the next refresh, in both directions.
    void blockingFollowsTheBlokTag()
    {
        Valve plant(1, 0, 3);
        plant.runAndRead();
        QVERIFY(plant.v->isBlocked());
        plant.provider.setValue(blok, 0);
        plant.tick();
        QVERIFY(!plant.v->isBlocked());
    }

    // A command queued just before the link is lost must not reach the plant later, when it may no
    // longer fit. It is thrown away at the first refresh without a ready provider, and the log
    // names the valve and the tag.
    void commandQueuedWhenTheLinkGoesIsDroppedAndLogged()
    {
        Valve plant(6, 0x03, 0);
        plant.runAndRead();
        // Guards the check further down: the register must count as read now for its later change
        // to unread to mean anything.
        QVERIFY(plant.v->controlTag().wasRead());
        // The spy starts after the first refresh, so messages from the start-up cannot pass for
        // the one expected.
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        // On the word 0x03 this queues 0x00. The link goes before the tick, so the command is
        // still pending when the refresh finds the provider not ready.
        plant.v->setControlMode(EqZDVA::AutomaticMode);
        plant.provider.setReady(false);
        plant.tick();
        // Everything reads 0 and the register counts as unread until the link is back.
        QCOMPARE(plant.v->state(), 0);
        QVERIFY(!plant.v->controlTag().wasRead());
        bool found = false;
        // The logger may report other things too, so one entry that holds both the valve's full
        // name and the control tag is enough.
        for (const QList<QVariant> &entry : logged) {
            const QString text = entry.at(0).toString();
            found = found || (text.contains(plant.v->fullName()) && text.contains(control));
        }
        QVERIFY2(found, "the dropped command was not logged with the valve's name");
        plant.provider.setReady(true);
        // The link is back and the valve has refreshed twice. State 6 shows that reading works
        // again, so the empty write list means the command is gone and not merely late.
        plant.tick(2);
        QCOMPARE(plant.provider.writesTo(control), QList<int>());
        QCOMPARE(plant.v->state(), 6);
    }

    // The block tag is left out on purpose. A command for it comes to nothing, and the project
    // check reports the tag as lost.
    void absentTagIsNeverWrittenAndReported()
    {
        EquipmentPlant plant;
        auto *v = plant.add(new EqZDVA);
        plant.provider.addTag(sost, IWemCurrentTag::TagInt, 1);
        plant.provider.addTag(control, IWemCurrentTag::TagInt, 0);
        plant.run();
        plant.tick();
        // Taken after the first refresh, which has already asked for the missing tag once. An
        // unchanged count later proves that the failed lookup is remembered.
        const int lookups = plant.provider.lookupCount();
        v->setControlBlocked(1);
        plant.tick();
        QVERIFY(plant.provider.writes().isEmpty());
        // The absent tag is not asked for again.
        QCOMPARE(plant.provider.lookupCount(), lookups);
        // The argument of problems() selects the kind of check: 0 takes them all together and 3
        // the lost tags. Kinds 1 and 2 stay empty here because the provider itself is there.
        QCOMPARE(problemTexts(v->problems(0)), QStringList{blok + "|Тэг потерян"});
        QCOMPARE(problemTexts(v->problems(3)), QStringList{blok + "|Тэг потерян"});
        QVERIFY(v->problems(1).isEmpty());
        QVERIFY(v->problems(2).isEmpty());
    }

    // Lost tags are listed as state, control, block, which is not the order of the refresh. A
    // missing provider is reported once, without a tag, in place of the three lost tags.
    void lostTagsInTheirOrderAndAMissingProvider()
    {
        EquipmentPlant plant;
        auto *v = plant.add(new EqZDVA);
        // The provider works and holds a tag, but none of the valve's, so all three are lost while
        // the provider itself gives no cause for a report.
        plant.provider.addTag(QStringLiteral("Other"), IWemCurrentTag::TagInt, 0);
        plant.run();
        // Not looked up yet: nothing to report.
        QVERIFY(v->problems(0).isEmpty());
        plant.tick();
        QCOMPARE(problemTexts(v->problems(3)),
                 (QStringList{sost + "|Тэг потерян", control + "|Тэг потерян", blok + "|Тэг потерян"}));

        EquipmentUnit unit;
        auto *orphan = new EqZDVA;
        // This unit belongs to no plant or group, so the valve finds no provider through it.
        unit.addChild(orphan);
        orphan->start(nullptr);
        QCOMPARE(problemTexts(orphan->problems(0)), QStringList{"|не указан DataProvider"});
        QCOMPARE(problemTexts(orphan->problems(2)), QStringList{"|не указан DataProvider"});
        // Without a provider no tag was looked up, so none counts as lost. The fault shows under
        // kinds 0 and 2 instead.
        QVERIFY(orphan->problems(3).isEmpty());
        // A refresh without a provider has to be harmless and leave the state at 0.
        orphan->refreshState();
        QCOMPARE(orphan->state(), 0);
    }

    // The "^" in a tag name stands for the tag root of the group. With the root S2, "^_Z1" becomes
    // S2_Z1 and the base Line.ZDVA_S2_Z1, so the same tag name can serve groups with different
    // roots.
    void tagBaseTakesTheRoot()
    {
        EquipmentPlant plant;
        plant.group.setTagRoot(QStringLiteral("S2"));
        auto *v = plant.add(new EqZDVA, QStringLiteral("Z1"));
        v->setTagName(QStringLiteral("^_Z1"));
        QCOMPARE(v->tagBase(), QString("Line.ZDVA_S2_Z1"));
    }

    // Each row reads as kind, caption and tag. Channel 2 belongs to the closed side and channel 1
    // to the open side, for outputs and inputs alike. The heading joins the unit's title and the
    // valve's without a space, and the open side keeps its default word because only the closed
    // name is set.
    void declaresItsSettingsRows()
    {
        Valve plant;
        plant.v->setTitle(QStringLiteral("Задвижка"));
        plant.v->setClosedName(QStringLiteral("Влево"));
        plant.run();
        // The caller owns the table, which is built from the unit and so covers all the equipment
        // in it.
        std::unique_ptr<EqDynamicParameters> table(plant.unit->createDynamicParameters());
        const QString base = QStringLiteral("Line.ZDVA_K1");
        QCOMPARE(settingsRows(*table), (QStringList{
                                           "1|Silo 4Задвижка|",
                                           "4|Канал управления: Влево|" + base + "_Chnl2Out",
                                           "4|Канал управления: Открыто|" + base + "_Chnl1Out",
                                           "4|Канал датчика: Влево|" + base + "_Chnl2In",
                                           "4|Канал датчика: Открыто|" + base + "_Chnl1In",
                                           "2|Время попыток подачи сигнала управления, с|" + base + "_TimeOut",
                                           "2|Время после которого отображать аварию, с|" + base + "_DlyAlarm",
                                           "3|Тип управления|" + base + "_Flags",
                                           "3|Режим выходов|" + base + "_Flags",
                                           "3|Режим входов|" + base + "_Flags",
                                           "3|Сработка входа|" + base + "_Flags",
                                       }));
        // The last four rows have the same kind and the same _Flags tag, so the texts alone cannot
        // tell whether each caption has its own field class. The casts check that, and a row of
        // another class gives null. Row 0 is the heading, which puts these at 7 to 10.
        QVERIFY(dynamic_cast<EqZdvaRegimeZdvDP *>(table->row(7)));
        QVERIFY(dynamic_cast<EqZdvaRegimeOutDP *>(table->row(8)));
        QVERIFY(dynamic_cast<EqZdvaRegimeInDP *>(table->row(9)));
        QVERIFY(dynamic_cast<EqZdvaRegimeLevelDP *>(table->row(10)));
    }

    // Neither the unit nor the valve has a title, and the heading becomes "---" instead of an
    // empty caption. declareParameters() is called directly on a table made here, so the valve
    // needs no running plant for it.
    void headingWithoutTitles()
    {
        EquipmentUnit unit;
        auto *v = new EqZDVA;
        unit.addChild(v);
        EqDynamicParameters table(nullptr);
        v->declareParameters(&table);
        QCOMPARE(table.row(0)->caption(), QString("---"));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it for the
// Q_OBJECT code to be built.
WEM_TEST_MAIN(TestEqZDVA)
#include "tst_eqzdva.moc"
