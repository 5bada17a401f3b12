// The thermometry modules: the tags they read, how raw tenths become degrees or status
// codes, the maximum and the vector of a suspension, the serial module behind a
// version-5 module without tags, and the reset while the provider is not ready.

#include "tests/support/equipmentplant.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "providers/comm/cpmtermo5.h"
#include "providers/comm/serialline.h"
#include "thermo/eqtermombbot.h"
#include "thermo/eqtermombst5.h"
#include "thermo/eqtermosk.h"
#include "thermo/termovalue.h"
#include "tools/modulesim/modulesim.h"

#include <QSerialPort>

#include <memory>

namespace {

// A silo in the plant's folder with one module whose own tag path is "TT1".
template <class Module>
struct ModulePlant
{
    // Members are initialised in declaration order, and the silo's initializer already calls
    // plant.addToFolder(), so the plant has to stay above it.
    EquipmentPlant plant;
    EqTermoSK *silo = plant.addToFolder(new EqTermoSK, QStringLiteral("S1"));
    Module *module = new Module;

    // Does not start the plant: counts, change tables and tags can still be added, and the test
    // (or St5Plant's constructor) then calls plant.run() and plant.tick().
    ModulePlant()
    {
        module->setObjectName(QStringLiteral("M1"));
        module->setTagPath(QStringLiteral("TT1"));
        // qFatal ends the whole test program, so no test goes on with a module that hangs outside
        // the silo.
        if (!silo->addChild(module))
            qFatal("ModulePlant: the module does not fit in the silo");
    }
    // The suffix brings its own leading dot. The result identifies the tag: a test can compare it
    // with the index recorded for a write.
    int tag(const QString &suffix, int value = 0)
    {
        return plant.provider.addTag(QStringLiteral("TT1") + suffix, IWemCurrentTag::TagInt, value);
    }
    // Changes the provider's side only; tests call plant.tick() before they expect the module to
    // show the new value.
    void set(const QString &suffix, int value) { plant.provider.setValue(QStringLiteral("TT1") + suffix, value); }
};

// One version-5 suspension (index 3) with every tag, the sensors at 20.0 degrees.
struct St5Plant : ModulePlant<EqTermoMbST5>
{
    // Raw values are tenths, so 200 reads as 20.0 degrees. The other eleven suspensions get no
    // tags on purpose and serve as the missing ones.
    St5Plant()
    {
        for (int s = 0; s < 6; ++s)
            tag(QStringLiteral(".PDV3.T%1").arg(s), 200);
        tag(QStringLiteral(".PDV3.TMax"), 200);
        tag(QStringLiteral(".PDV3.Time"), 10);
        tag(QStringLiteral(".SYSTEM.ErrorFlag"), 0);
        // The tags are all in place before the start, so a single tick is enough for the module to
        // bind them.
        plant.run();
        plant.tick();
    }
};

} // namespace

class TestEqTermoModules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this pair around each test function and each data row, also when the test
    // fails, so the test clock does not leak into the next one.
    void init() { WemClock::useTestClock(); }
    void cleanup() { WemClock::useRealClock(); }

    void st5NamesItsTagsUnderItsOwnPath()
    {
        St5Plant p;
        // Both indexes start at zero and go into the name without padding. The name is formed
        // whether or not the tag exists: suspension 0 has none here.
        QCOMPARE(p.module->sensorTagName(0, 0), QStringLiteral("TT1.PDV0.T0"));
        QCOMPARE(p.module->sensorTagName(11, 5), QStringLiteral("TT1.PDV11.T5"));
        QCOMPARE(p.module->temperature(3, 2), 20.0f);
        // Tags it does not find read as missing sensors, not as zero degrees.
        QCOMPARE(p.module->temperature(0, 0), TermoValue::NoSensor);
    }

    // Both temperature limits belong to the valid range (-500 to 1200 raw), and so does the age
    // limit of 600. Each limit has a row on it and a row one step beyond it.
    void st5TurnsRawTenthsIntoDegreesOrCodes_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("errorFlag");
        QTest::addColumn<float>("temperature");
        QTest::newRow("215") << 215 << 10 << 0 << 21.5f;
        QTest::newRow("1200 is the top") << 1200 << 10 << 0 << 120.0f;
        QTest::newRow("1201 open circuit") << 1201 << 10 << 0 << TermoValue::OpenCircuit;
        QTest::newRow("-500 is the bottom") << -500 << 10 << 0 << -50.0f;
        QTest::newRow("-501 short circuit") << -501 << 10 << 0 << TermoValue::ShortCircuit;
        QTest::newRow("age 600 still fresh") << 215 << 600 << 0 << 21.5f;
        QTest::newRow("age 601 stale") << 215 << 601 << 0 << TermoValue::Stale;
        // The age of 601 alone would give Stale, so this row also fixes the order: the error flag
        // is judged before the age.
        QTest::newRow("error flag") << 215 << 601 << 1 << TermoValue::LinkLost;
        // The flag is not a plain "non-zero" test: 2 leaves the reading at 21.5.
        QTest::newRow("error flag 2 is no error") << 215 << 10 << 2 << 21.5f;
    }
    void st5TurnsRawTenthsIntoDegreesOrCodes()
    {
        QFETCH(int, raw);
        QFETCH(int, age);
        QFETCH(int, errorFlag);
        QFETCH(float, temperature);
        St5Plant p;
        p.set(QStringLiteral(".PDV3.T1"), raw);
        p.set(QStringLiteral(".PDV3.Time"), age);
        p.set(QStringLiteral(".SYSTEM.ErrorFlag"), errorFlag);
        // One tick carries all three changed tags, so reading, age and flag are judged together.
        p.plant.tick();
        QCOMPARE(p.module->temperature(3, 1), temperature);
        // The vector follows the same rules: no bad reading passes as a temperature.
        QCOMPARE(p.module->temperatures(3).value(1), temperature);
        QCOMPARE(p.module->temperatures(3).size(), 6);
    }

    void st5MaximumTakesTheHighestTemperatureElseTheLowestCode()
    {
        St5Plant p;
        const int raws[6] = {0, 215, 1201, 180, 220, 0};
        for (int s = 0; s < 6; ++s)
            p.set(QStringLiteral(".PDV3.T%1").arg(s), raws[s]);
        // Removing the tags is not enough: the module still holds the bindings made in St5Plant's
        // constructor. A tick while the provider is not ready drops them, and the tick after
        // setReady(true) looks the new set up.
        p.plant.provider.clearTags();
        p.plant.provider.setReady(false);
        p.plant.tick();
        // Only sensors 1 to 4 exist now.
        for (int s = 1; s <= 4; ++s)
            p.tag(QStringLiteral(".PDV3.T%1").arg(s), raws[s]);
        p.tag(QStringLiteral(".PDV3.Time"), 10);
        p.tag(QStringLiteral(".SYSTEM.ErrorFlag"), 0);
        p.plant.provider.setReady(true);
        p.plant.tick();
        bool error = false;
        // Sensor 4 gives the maximum, 220 / 10 = 22.0. No TMax tag was added again, so the value
        // comes from the sensors. A valid maximum does not hide the trouble beside it: sensor 2
        // has an open circuit and sensors 0 and 5 have no tag, so error is set as well.
        QCOMPARE(p.module->maxTemperature(3, &error), 22.0f);
        QVERIFY(error);
        // Suspension 5 has no tags, so there are six NoSensor codes and no temperature; the code
        // itself is the answer.
        QCOMPARE(p.module->maxTemperature(5, &error), TermoValue::NoSensor);
        QVERIFY(error);
        // The error pointer is optional.
        QCOMPARE(p.module->maxTemperature(3, nullptr), 22.0f);
    }

    void st5AnswersOutsideItsSuspensions_data()
    {
        QTest::addColumn<int>("pdv");
        QTest::addColumn<int>("sensor");
        QTest::addColumn<float>("temperature");
        QTest::addColumn<int>("vectorSize");
        QTest::newRow("13th name") << 12 << 0 << TermoValue::NoSuspension << 0;
        QTest::newRow("negative suspension") << -1 << 0 << TermoValue::NoSuspension << 0;
        // The size of the vector depends on the suspension alone, so a bad sensor index still goes
        // with six values.
        QTest::newRow("negative sensor") << 3 << -1 << TermoValue::NoSensor << 6;
        QTest::newRow("seventh sensor") << 3 << 6 << TermoValue::NoSensor << 6;
    }
    void st5AnswersOutsideItsSuspensions()
    {
        QFETCH(int, pdv);
        QFETCH(int, sensor);
        QFETCH(float, temperature);
        QFETCH(int, vectorSize);
        St5Plant p;
        QStringList names;
        for (int i = 0; i < 14; ++i)
            names << QStringLiteral("P%1").arg(i);
        // Fourteen names for twelve suspensions: the list is not cut, so P12 is found at index 12,
        // yet asking for that index gives NoSuspension. A found name is therefore no proof of a
        // valid index.
        p.module->setNames(names);
        QCOMPARE(p.module->indexOfName(QStringLiteral("P12")), 12);
        QCOMPARE(p.module->temperature(pdv, sensor), temperature);
        QCOMPARE(p.module->temperatures(pdv).size(), vectorSize);
        // The maximum takes no sensor index, so the two rows with a bad sensor on suspension 3
        // have nothing to check here.
        if (pdv != 3)
            QCOMPARE(p.module->maxTemperature(pdv, nullptr), TermoValue::NoSuspension);
    }

    void providerNotReadyResetsTheBindings()
    {
        St5Plant p;
        QCOMPARE(p.module->temperature(3, 0), 20.0f);
        p.plant.provider.setReady(false);
        // The reset happens in this tick; setReady(false) is followed by it in order to make the
        // module notice.
        p.plant.tick();
        QCOMPARE(p.module->temperature(3, 0), TermoValue::NoSensor);
        // Reset before the provider returns, so that the count holds the lookups of the
        // reconnection and nothing from the constructor.
        p.plant.provider.resetCounters();
        p.plant.provider.setReady(true);
        p.plant.tick();
        QCOMPARE(p.module->temperature(3, 0), 20.0f);
        // Every tag looked up again: 12 suspensions of 6 sensors, maximum and age, the flag.
        QCOMPARE(p.plant.provider.lookupCount(), 12 * 8 + 1);
        // Of the 97 names just looked up only 9 exist. The next tick still makes no lookup, so the
        // module does not seek the 88 missing tags again on each tick, unlike a single EqTermoPdv.
        p.plant.provider.resetCounters();
        p.plant.tick();
        QCOMPARE(p.plant.provider.lookupCount(), 0);
    }

    void st5DiagnosticTagsGoUnderItsPath()
    {
        St5Plant p;
        // Added after the last tick and read without another one, so tagValue() does not depend on
        // the refreshed bindings.
        p.tag(QStringLiteral(".PDV1.R2"), 77);
        const int mode = p.tag(QStringLiteral(".Mode"));
        QCOMPARE(p.module->tagValue(QStringLiteral(".PDV1.R2")), 77);
        // A tag that does not exist reads as 0, which the caller cannot tell from a tag holding 0.
        QCOMPARE(p.module->tagValue(QStringLiteral(".PDV1.U9")), 0);
        p.module->setTagValue(QStringLiteral(".Mode"), 2);
        QCOMPARE(p.plant.provider.writes().size(), 1);
        QCOMPARE(p.plant.provider.writes().last().index, mode);
    }

    void st5WithoutTagsAsksItsSerialModule()
    {
        ModuleSim sim;
        QString error;
        QVERIFY2(sim.parseConfig(QStringLiteral("line thermo\nst5 1 temp 20.0\n"), &error) && sim.start(&error),
                 qPrintable(error));
        std::unique_ptr<QSerialPort> port(SerialLine::open(sim.slavePath(QStringLiteral("thermo"))));
        QVERIFY(port);
        CpmTermo5 serial;
        serial.setAdress(1);
        serial.setTimeOut(300);
        // Set before the poll, because the module later answers with what this single poll
        // brought. The other sensors stay at the configured 20.0.
        QVERIFY(sim.setTemperature(QStringLiteral("thermo"), 1, 3, 2, -12.5));
        QVERIFY(serial.poll(port.get(), false));

        // A bare group instead of EquipmentPlant, so that the module has no data provider and must
        // fall back on its link.
        EquipmentGroup group;
        auto *silo = new EqTermoSK;
        QVERIFY(group.addChild(silo));
        auto *module = new EqTermoMbST5;
        QVERIFY(silo->addChild(module));
        ProcessController controller;
        group.start(&controller);
        // Started with neither provider nor serial module: a code for one sensor, an empty vector
        // for the suspension.
        QCOMPARE(module->temperature(3, 2), TermoValue::NoSource);
        QVERIFY(module->temperatures(3).isEmpty());
        group.workStop();

        // The link points at a local object. It is declared before the group, so it is destroyed
        // after it. The link is set while the group is stopped and used from the next start.
        module->setModule(WemLink(&serial));
        group.start(&controller);
        // Adding 12.5 measures the distance from -12.5; the tolerance allows for rounding on the
        // serial path.
        QVERIFY(qAbs(module->temperature(3, 2) + 12.5f) < 0.2f);
        QCOMPARE(module->temperatures(3).size(), 6);
        QVERIFY(qAbs(module->maxTemperature(3, nullptr) - 20.0f) < 0.2f);
        // An index past the last suspension gets the serial module's own code here, not the
        // NoSuspension of the tag path.
        QCOMPARE(module->temperature(12, 0), IDPTermoMB::LineOutOfRange);
        group.workStop();
        // Stopped, the module has no source at all.
        QCOMPARE(module->temperature(3, 2), TermoValue::NoSource);
    }

    // An entry reads "suspension;sensor;tag" with indexes from zero, while default names count
    // from one with two digits. So "0;1;X.Y" replaces TT1.PDV01.T02. An entry that does not parse
    // or lies out of range leaves the default name.
    void botNamesItsTags_data()
    {
        QTest::addColumn<QStringList>("changeTable");
        QTest::addColumn<QString>("secondSensor");
        const QString plain = QStringLiteral("TT1.PDV01.T02");
        QTest::newRow("no overrides") << QStringList() << plain;
        QTest::newRow("override") << QStringList{"0;1;X.Y"} << "X.Y";
        QTest::newRow("later entry wins") << QStringList{"0;1;X.Y", "0;1;Z"} << "Z";
        QTest::newRow("further parts ignored") << QStringList{"0;1;X.Y;junk"} << "X.Y";
        // With three sensors the valid indexes are 0 to 2, so 3 is the first one outside.
        QTest::newRow("sensor out of range") << QStringList{"0;3;X.Y"} << plain;
        QTest::newRow("suspension out of range") << QStringList{"8;0;X.Y"} << plain;
        QTest::newRow("not a number") << QStringList{"a;1;X.Y"} << plain;
        QTest::newRow("too few parts") << QStringList{"0;1"} << plain;
        QTest::newRow("negative sensor") << QStringList{"0;-1;X.Y"} << plain;
    }
    void botNamesItsTags()
    {
        QFETCH(QStringList, changeTable);
        QFETCH(QString, secondSensor);
        ModulePlant<EqTermoMbBOT> p;
        p.module->setSensCount00(3);
        // A count of 0 leaves the suspension without sensors, and its sensor names come back
        // empty.
        p.module->setSensCount01(0);
        p.module->setChangeTable(changeTable);
        p.plant.run();
        QCOMPARE(p.module->sensorTagName(0, 0), QStringLiteral("TT1.PDV01.T01"));
        QCOMPARE(p.module->sensorTagName(0, 1), secondSensor);
        QCOMPARE(p.module->sensorTagName(0, 2), QStringLiteral("TT1.PDV01.T03"));
        QCOMPARE(p.module->sensorTagName(0, 3), QString());
        QCOMPARE(p.module->sensorTagName(1, 0), QString());
        // The name of the maximum does not depend on the sensor count: none was set for suspension
        // 7.
        QCOMPARE(p.module->maxTagName(7), QStringLiteral("TT1.PDV08.TMax"));
    }

    // The limit is symmetric, and both sides mean an open circuit. There is no narrower check:
    // -32000 passes as -3200.0 degrees.
    void botTurnsRawTenthsIntoDegreesOrCodes_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("errorFlag");
        QTest::addColumn<float>("temperature");
        QTest::newRow("215") << 215 << 0 << 21.5f;
        QTest::newRow("32001 open circuit") << 32001 << 0 << TermoValue::OpenCircuit;
        QTest::newRow("-32001 open circuit") << -32001 << 0 << TermoValue::OpenCircuit;
        QTest::newRow("-32000 within the limit") << -32000 << 0 << -3200.0f;
        QTest::newRow("error flag") << 215 << 1 << TermoValue::LinkLost;
    }
    void botTurnsRawTenthsIntoDegreesOrCodes()
    {
        QFETCH(int, raw);
        QFETCH(int, errorFlag);
        QFETCH(float, temperature);
        ModulePlant<EqTermoMbBOT> p;
        // The setter's number is the zero-based index, so count 02 belongs to the tags of PDV03.
        p.module->setSensCount02(2);
        p.tag(QStringLiteral(".PDV03.T01"), raw);
        p.tag(QStringLiteral(".PDV03.TMax"), raw);
        p.tag(QStringLiteral(".SYSTEM.ErrorFlag"), errorFlag);
        p.plant.run();
        p.plant.tick();
        QCOMPARE(p.module->temperature(2, 0), temperature);
        // Sensor 1 is counted but has no tag. It stays NoSensor even in the error flag row, where
        // sensor 0 turns to LinkLost.
        QCOMPARE(p.module->temperatures(2), (QVector<float>{temperature, TermoValue::NoSensor}));
        bool error = false;
        QCOMPARE(p.module->maxTemperature(2, &error), temperature);
        QCOMPARE(error, TermoValue::isCodeRange(temperature));
    }

    void botInventsNoValues()
    {
        ModulePlant<EqTermoMbBOT> p;
        p.module->setSensCount00(2);
        p.module->setSensCount01(2);
        p.tag(QStringLiteral(".PDV01.T01"), 100);
        p.tag(QStringLiteral(".SYSTEM.ErrorFlag"), 0);
        p.plant.run();
        p.plant.tick();
        // Sensor 0 reads 10.0 degrees, but this module takes the maximum from its own tag and does
        // not work it out from the sensors.
        bool error = false;
        // The maximum tag of suspension 1 does not exist: no 0.0 degrees.
        QCOMPARE(p.module->maxTemperature(0, &error), TermoValue::NoSensor);
        QVERIFY(error);
        QCOMPARE(p.module->maxTemperature(3, &error), TermoValue::NoSensor); // no sensors
        QCOMPARE(p.module->maxTemperature(8, &error), TermoValue::NoSuspension);
        QCOMPARE(p.module->temperature(-1, 0), TermoValue::NoSuspension);
        QCOMPARE(p.module->temperature(0, -1), TermoValue::NoSensor);
        QVERIFY(p.module->temperatures(-1).isEmpty());
        QVERIFY(p.module->temperatures(8).isEmpty());

        // The missing tags are the check's problems, sensors first.
        const QList<ComponentProblem> lost = p.module->problems(3);
        QStringList tags;
        for (const ComponentProblem &problem : lost)
            tags << problem.tag;
        QCOMPARE(tags, (QStringList{"TT1.PDV01.T02", "TT1.PDV02.T01", "TT1.PDV02.T02"}));
        QVERIFY(p.module->problems(2).isEmpty());

        p.plant.group.workStop();
        // Without a provider: no test values, a plain "no source".
        QCOMPARE(p.module->temperature(2, 1), TermoValue::NoSource);
        QVERIFY(p.module->temperatures(0).isEmpty());
        // The missing provider is reported at level 2, where the lost tags were not.
        QCOMPARE(p.module->problems(2).size(), 1);
        QCOMPARE(p.module->problems(2).first().message, QStringLiteral("не указан DataProvider"));
    }

    void copyCarriesTheSettings()
    {
        EqTermoMbBOT bot;
        bot.setSensCount05(4);
        bot.setChangeTable({"5;0;A.B"});
        bot.setNames({"P1", "P2"});
        EqTermoMbBOT copy;
        // The spy is attached before the copy, so it counts the signals the copying itself sends:
        // one for the changed count.
        QSignalSpy counts(&copy, &EqTermoMbBOT::sensCount05Changed);
        bot.copyContentTo(&copy);
        QCOMPARE(copy.sensCount05(), 4);
        // A count that was never set is -1, which keeps it apart from an explicit 0.
        QCOMPARE(copy.sensCount00(), -1);
        QCOMPARE(counts.size(), 1);
        QCOMPARE(copy.changeTable(), QStringList{"5;0;A.B"});
        QCOMPARE(copy.names(), (QStringList{"P1", "P2"}));
    }
};

QTEST_MAIN(TestEqTermoModules)
#include "tst_eqtermomodules.moc"
