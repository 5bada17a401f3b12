/*
 * Exercises an EqMDTA sensor through simulated tags: what it reads, the blocking command it
 * writes, the rows it gives to the settings table, and how it is copied, renamed, searched for and
 * created by name. Tag values go into the provider of a plant, run() starts the plant, and a
 * tick() carries values to the sensor and pending commands back out. Tests then compare the
 * sensor's getters with the tags, or look at the list of writes the provider recorded. Settings
 * tests skip the tick, because the table fetches its own values. Plants are built inside the test
 * functions, so no tag or pending write passes from one test to the next.
 */
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqmdta.h"
#include "equipment/eqregisterfielddp.h"
#include "tests/support/equipmentplant.h"

#include <memory>

namespace {

// These must equal the names the sensor builds for itself when it is added as T1. A mismatch would
// show up as lost tags and zero values.
const QString sost = QStringLiteral("Line.MDTA_T1_Sost");
const QString value = QStringLiteral("Line.MDTA_T1_Value");
const QString blok = QStringLiteral("Line.MDTA_T1_Blok");

// A plant in which the state, value and blocking tags exist from the start. Tests that need a tag
// missing or of another type use a bare EquipmentPlant instead.
struct Sensor : EquipmentPlant
{
    // The initializer runs after the EquipmentPlant base is built and before the constructor body,
    // so the sensor is already in the unit when its tags are added.
    EqMDTA *s = add(new EqMDTA, "T1");

    explicit Sensor(int sostValue = 0, int valueValue = 0, int blokValue = 0)
    {
        provider.addTag(sost, IWemCurrentTag::TagInt, sostValue);
        provider.addTag(value, IWemCurrentTag::TagInt, valueValue);
        provider.addTag(blok, IWemCurrentTag::TagInt, blokValue);
    }
    // One tick after run() is enough for the getters to show the tag values.
    void runAndRead()
    {
        run();
        tick();
    }
};

// Flattens each problem to "tag|message" and keeps the order, so a single comparison checks names,
// texts and sequence.
QStringList problemTexts(const QList<ComponentProblem> &problems)
{
    QStringList texts;
    for (const ComponentProblem &p : problems)
        texts << p.tag + "|" + p.message;
    return texts;
}

} // namespace

class TestEqMDTA : public QObject
{
    Q_OBJECT
private slots:
    // Has to come before createComponent() is asked for EqMDTA by its class name.
    void initTestCase() { registerComponentClasses(); }

    // --- States read ---

    void runStateDependsOnTheSensorType_data()
    {
        // The same code gives different states by sensor type: 2 is state 0 for the default type
        // but 2 for an alarm sensor, and 3 is 1 against 3. Codes 0, 1 and 4 come out equal for
        // both.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("infoState");
        QTest::addColumn<int>("alarmState");
        QTest::newRow("within") << 0 << 0 << 0;
        QTest::newRow("outside") << 1 << 1 << 1;
        QTest::newRow("within, signal") << 2 << 0 << 2;
        QTest::newRow("outside, signal") << 3 << 1 << 3;
        QTest::newRow("blocked") << 4 << 4 << 4;
        QTest::newRow("5 is other") << 5 << 5 << 5;
        // Codes below 0 or above 4 end in state 5, so an unexpected number is not taken for a
        // normal reading.
        QTest::newRow("negative is other") << -1 << 5 << 5;
        QTest::newRow("huge is other") << 0x7FFFFFFF << 5 << 5;
    }

    void runStateDependsOnTheSensorType()
    {
        QFETCH(int, code);
        QFETCH(int, infoState);
        QFETCH(int, alarmState);
        Sensor plant(code);
        plant.runAndRead();
        QCOMPARE(plant.s->sostValue(), code);
        QCOMPARE(plant.s->runState(), infoState);
        // No tick follows the type change: runState() must work from the code already read and the
        // current type.
        plant.s->setSensorType(EqSensor::alarm);
        QCOMPARE(plant.s->runState(), alarmState);
    }

    void valueAndBlockingAreRead()
    {
        Sensor plant(0, 1234, 1);
        plant.runAndRead();
        QCOMPARE(plant.s->valueValue(), 1234);
        QCOMPARE(plant.s->blokValue(), 1);
        QVERIFY(plant.s->isBlocked());
        QVERIFY(!plant.s->isManual());
        // Blocking the sensor also makes its unit count as blocked.
        QVERIFY(plant.unit->isBlocked());
    }

    void sendBlockIsWrittenAfterTheRead()
    {
        Sensor plant(0, 0, 0);
        plant.runAndRead();
        plant.s->sendBlock(1);
        // sendBlock() only leaves a request; the provider sees nothing until the next tick.
        QVERIFY(plant.provider.writes().isEmpty());
        plant.tick();
        QCOMPARE(plant.provider.writes().size(), 1);
        QCOMPARE(plant.provider.writes().at(0).name, blok);
        QCOMPARE(plant.provider.writes().at(0).value, QVariant(1));
        // The tick reads before it writes, so the sensor still holds the old 0 although the 1 has
        // gone out. It can show as blocked only after a later read.
        QVERIFY(!plant.s->isBlocked());
    }

    void sendBlockIsASlotForStoredActions()
    {
        Sensor plant;
        plant.runAndRead();
        // invokeMethod() finds the method by name and argument types at run time and returns false
        // if there is no match, so renaming the slot or changing its int parameter breaks this
        // call without a compile error.
        QVERIFY(QMetaObject::invokeMethod(plant.s, "sendBlock", Q_ARG(int, 1)));
        plant.tick();
        QCOMPARE(plant.provider.writes().size(), 1);
    }

    void valueOfAnotherTagTypeIsReadAsInt_data()
    {
        QTest::addColumn<int>("tagType");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("double") << int(IWemCurrentTag::TagDouble) << QVariant(12.0) << 12;
        QTest::newRow("number text") << int(IWemCurrentTag::TagString) << QVariant("-5") << -5;
        QTest::newRow("text that is no number") << int(IWemCurrentTag::TagString) << QVariant("n/a") << 0;
    }

    void valueOfAnotherTagTypeIsReadAsInt()
    {
        QFETCH(int, tagType);
        QFETCH(QVariant, stored);
        QFETCH(int, read);
        // A bare plant, because Sensor would already have added the value tag as an integer.
        EquipmentPlant plant;
        EqMDTA *s = plant.add(new EqMDTA, "T1");
        plant.provider.addTag(value, tagType, stored);
        plant.run();
        plant.tick();
        QCOMPARE(s->valueValue(), read);
    }

    void withoutAReadyProviderAllIsZeroAndBlockingIsDropped()
    {
        Sensor plant(4, 99, 1);
        plant.runAndRead();
        // The stored tag is 1, so a surviving request for 0 would be a visible change. The tick
        // without a ready provider discards it, and the empty write list after the return to ready
        // proves it is not held for later.
        plant.s->sendBlock(0);
        plant.provider.setReady(false);
        plant.tick();
        QCOMPARE(plant.s->runState(), 0);
        QCOMPARE(plant.s->valueValue(), 0);
        QVERIFY(!plant.s->isBlocked());
        plant.provider.setReady(true);
        plant.tick();
        QVERIFY(plant.provider.writes().isEmpty());
    }

    void problemsNameTheLostTags()
    {
        EquipmentPlant plant;
        EqMDTA *s = plant.add(new EqMDTA, "T1");
        // Only the value tag exists, so the state and blocking tags are reported, in that order,
        // and the request to block produces no write.
        plant.provider.addTag(value, IWemCurrentTag::TagInt, 1);
        plant.run();
        plant.tick();
        s->sendBlock(1);
        plant.tick();
        QVERIFY(plant.provider.writes().isEmpty());
        QCOMPARE(problemTexts(s->problems(0)), (QStringList{sost + "|Тэг потерян", blok + "|Тэг потерян"}));
        QVERIFY(s->problems(2).isEmpty());
    }

    // --- Settings rows ---

    void settingsRowsDependOnTheDecimalPlaces_data()
    {
        // Each expected row reads "caption|kind|tag suffix". The heading row has no tag, so its
        // text ends with the bar.
        QTest::addColumn<int>("places");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no decimals: 14 rows") << 0 << QStringList{
            "Silo 4 T1|1|",
            "Канал|4|_Channel",
            "Текущее значение (только чтение)|5|_Value",
            "Нижний предел|5|_Low",
            "Верхний предел|5|_High",
            "Задержка срабатывания, с|2|_DlyOutput",
            "Антидребезг, с|2|_DlyDrebezg",
            "Триггер датчика|3|_Flags",
            "Когда срабатывать|3|_Flags",
            "Не преобразованное значение (только чтение)|2|_Primeval",
            "Исходное значение, нижняя точка (X1)|2|_PointP",
            "Требуемое значение, нижняя точка (Y1)|5|_PointV",
            "Исходное значение, верхняя точка (X2)|2|_PointP1",
            "Требуемое значение, верхняя точка (Y2)|5|_PointV1",
        };
        // Five rows of kind 5 (value, low, high, Y1, Y2) are each followed by a kind 2 row on the
        // same tag: 14 + 5 = 19.
        QTest::newRow("two decimals: 19 rows") << 2 << QStringList{
            "Silo 4 T1|1|",
            "Канал|4|_Channel",
            "Текущее значение (только чтение)|5|_Value",
            "Текущее значение (только чтение / тег)|2|_Value",
            "Нижний предел|5|_Low",
            "Нижний предел (тег)|2|_Low",
            "Верхний предел|5|_High",
            "Верхний предел (тег)|2|_High",
            "Задержка срабатывания, с|2|_DlyOutput",
            "Антидребезг, с|2|_DlyDrebezg",
            "Триггер датчика|3|_Flags",
            "Когда срабатывать|3|_Flags",
            "Не преобразованное значение (только чтение)|2|_Primeval",
            "Исходное значение, нижняя точка (X1)|2|_PointP",
            "Требуемое значение, нижняя точка (Y1)|5|_PointV",
            "Требуемое значение, нижняя точка (Y1 / тег)|2|_PointV",
            "Исходное значение, верхняя точка (X2)|2|_PointP1",
            "Требуемое значение, верхняя точка (Y2)|5|_PointV1",
            "Требуемое значение, верхняя точка (Y2 / тег)|2|_PointV1",
        };
    }

    void settingsRowsDependOnTheDecimalPlaces()
    {
        QFETCH(int, places);
        QFETCH(QStringList, rows);
        Sensor plant;
        plant.s->setTitle("T1");
        plant.s->setValuePointPos(places);
        plant.run();
        // The caller owns the table that createDynamicParameters() returns.
        std::unique_ptr<EqDynamicParameters> table(plant.unit->createDynamicParameters());
        QStringList got;
        for (EqDynamicParameter *row : table->rows()) {
            QString tag = row->tagName();
            tag.remove("Line.MDTA_T1");
            got << row->caption() + "|" + QString::number(row->kind()) + "|" + tag;
            if (row->kind() == EqDynamicParameter::DecimalRow)
                QCOMPARE(row->decimals(), places);
        }
        QCOMPARE(got, rows);
        // Both _Flags rows have the same kind and suffix, so only their classes tell them apart.
        // With decimals, three extra rows come before them (value, low, high), which moves 7 to 10
        // and 8 to 11.
        QVERIFY(dynamic_cast<EqMdtaRegimeTrgDP *>(table->row(places ? 10 : 7)));
        QVERIFY(dynamic_cast<EqMdtaRegimeOutputDP *>(table->row(places ? 11 : 8)));
    }

    void fixedPointRowsShowTheScaledValue_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QVariant>("shown");
        // The stored integer is shifted by the number of places: 1234 with two places is shown as
        // 12.34.
        QTest::newRow("two places") << 2 << 19 << QVariant(12.34);
        QTest::newRow("none") << 0 << 14 << QVariant(1234);
        // Read through the property a negative number is 0: no raw rows, and the rows
        // with their negative decimals show the raw integer.
        QTest::newRow("negative stored") << -1 << 14 << QVariant(1234);
    }

    void fixedPointRowsShowTheScaledValue()
    {
        QFETCH(int, places);
        QFETCH(int, rowCount);
        QFETCH(QVariant, shown);
        Sensor plant(0, 1234);
        plant.s->setValuePointPos(places);
        plant.run();
        std::unique_ptr<EqDynamicParameters> table(plant.unit->createDynamicParameters());
        QCOMPARE(table->rowCount(), rowCount);
        table->resetTags();
        table->refresh();
        EqDynamicParameter *current = table->row(2);
        QCOMPARE(current->tagName(), value);
        QCOMPARE(current->decimals(), places);
        QCOMPARE(current->value(), shown);
        // Row 3 is the unscaled twin of the value only when there are decimals; otherwise it is
        // the low limit.
        if (places > 0)
            QCOMPARE(table->row(3)->value(), QVariant(1234));
    }

    void settingsHeading_data()
    {
        QTest::addColumn<bool>("inUnit");
        QTest::addColumn<QString>("unitTitle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("heading");
        QTest::newRow("unit and title") << true << "Silo 4" << "T1" << "" << "Silo 4 T1";
        QTest::newRow("alias wins") << true << "Silo 4" << "T1" << "Level" << "Silo 4 Level";
        QTest::newRow("no unit, alias") << false << "" << "T1" << "Level" << "Level";
        QTest::newRow("no unit, title") << false << "" << "T1" << "" << "T1";
        QTest::newRow("no unit, nothing") << false << "" << "" << "" << "---";
        // Inside a unit the heading is unit title, blank, then alias or title, so two empty titles
        // leave " ". The "---" fallback applies only without a unit.
        QTest::newRow("unit without titles keeps the blank") << true << "" << "" << "" << " ";
    }

    void settingsHeading()
    {
        QFETCH(bool, inUnit);
        QFETCH(QString, unitTitle);
        QFETCH(QString, title);
        QFETCH(QString, alias);
        QFETCH(QString, heading);
        EquipmentPlant plant;
        plant.unit->setTitle(unitTitle);
        EqMDTA *s = inUnit ? plant.add(new EqMDTA, "T1") : new EqMDTA(&plant.group);
        s->setTitle(title);
        s->setStrAlias(alias);
        EqDynamicParameters table;
        // Called directly on the sensor, since one placed in the group has no unit to build the
        // table for it.
        s->declareParameters(&table);
        QCOMPARE(table.row(0)->caption(), heading);
    }

    // --- Copy, rename, search, creation ---

    void copyKeepsTheAliasAndDecimalPlacesOfTheTarget()
    {
        EqMDTA s;
        s.setTitle("T1");
        s.setTagName("T1");
        s.setStrAlias("Level");
        s.setSensorType(EqSensor::alarm);
        s.setValuePointPos(2);
        EqMDTA copy;
        // The target keeps its own defaults, 0 places and an empty alias, while title, tag name
        // and sensor type are taken over.
        s.copyContentTo(&copy);
        QCOMPARE(copy.title(), QString("T1"));
        QCOMPARE(copy.tagName(), QString("T1"));
        QCOMPARE(copy.sensorType(), EqSensor::alarm);
        QCOMPARE(copy.valuePointPos(), 0);
        QCOMPARE(copy.strAlias(), QString());
    }

    void renameLeavesTheAlias()
    {
        EqMDTA s;
        s.setObjectName("T1");
        s.setTagName("T1");
        s.setStrAlias("T1 level");
        // The alias contains T1 too, which shows that the replacement passes it by.
        s.replaceInName("T1", "T2", 0);
        QCOMPARE(s.objectName(), QString("T2"));
        QCOMPARE(s.tagName(), QString("T2"));
        QCOMPARE(s.strAlias(), QString("T1 level"));
    }

    void searchComparesTheTagBase()
    {
        EquipmentPlant plant;
        EqMDTA *s = plant.add(new EqMDTA, "T1");
        ComponentSearchFlags flags;
        flags.setFlag(4);
        int found = 0;
        // The lower-case text matches Line.MDTA_T1, so case is ignored here, and the hit is added
        // to the counter passed in.
        s->matchSearch("line.mdta_t1", flags, found);
        QCOMPARE(found, 1);
    }

    void createdByNameWithItsProperties()
    {
        std::unique_ptr<Component> made(createComponent("EqMDTA"));
        QVERIFY(qobject_cast<EqMDTA *>(made.get()));
        QVERIFY(made->setProperty("strAlias", "Level"));
        QCOMPARE(made->property("strAlias").toString(), QString("Level"));
        // setProperty() returns true only for a declared property, so this also proves
        // valuePointPos is one. The -3 is accepted but reads back as 0.
        QVERIFY(made->setProperty("valuePointPos", -3));
        QCOMPARE(made->property("valuePointPos").toInt(), 0);
    }
};

WEM_TEST_MAIN(TestEqMDTA)
#include "tst_eqmdta.moc"
