/*
 * Checks a device that reads fourteen fixed tag names under its unit's path and writes six of
 * them. Moistener supplies a plant in which every tag holds a different number, so a reader bound
 * to the wrong tag shows up at once. Tests call run() and tick() to bind and read, queue a value
 * through a setter, and tick again to see it written. Unlike a component with a configurable tag
 * name, this one composes its names from the path alone and reports no problem when tags or
 * provider are absent.
 */
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "equipment/eqda301.h"
#include "equipment/eqdynamicparameters.h"
#include "tests/support/equipmentplant.h"

#include <functional>
#include <memory>

namespace {

// The position in this list ties three things together: tag i, the value 10 + i and readers[i].
// Temperature is at index 2, holds 12 and is read by readers[2]. A new name needs its reader at
// the same place.
const QStringList tagNames{"Alarm",          "InputDampness", "Temperature",    "ProductFlow", "WaterFlow",
                           "ProductAmount",  "WaterAmount",   "RequiredDampness", "AbsoluteWeight",
                           "Calibration",    "Programme",     "CmdStart",       "CmdStop",     "CmdZero"};

// The readers in the order of the tags.
const QList<std::function<int(const EqDA301 &)>> readers{
    &EqDA301::alarm,          &EqDA301::inputDampness, &EqDA301::temperature,    &EqDA301::productFlow,
    &EqDA301::waterFlow,      &EqDA301::productAmount, &EqDA301::waterAmount,    &EqDA301::requiredDampness,
    &EqDA301::absoluteWeight, &EqDA301::calibration,   &EqDA301::programme,      &EqDA301::cmdStart,
    &EqDA301::cmdStop,        &EqDA301::cmdZero};

// A moistener under the path "Mst1" whose tag number i holds 10 + i.
struct Moistener : EquipmentPlant
{
    EqDA301 *d = add(new EqDA301, "D1");

    // Puts the path on the unit and adds the tags from Mst1.Alarm with 10 to Mst1.CmdZero with 23.
    // It does not call run(), so a test can still change names or add tags first.
    Moistener()
    {
        unit->setTagPath("Mst1");
        for (int i = 0; i < tagNames.size(); ++i)
            provider.addTag("Mst1." + tagNames[i], IWemCurrentTag::TagInt, 10 + i);
    }
};

} // namespace

class TestEqDA301 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }

    void readsItsFourteenTagsUnderThePath()
    {
        Moistener plant;
        // Neither setting may have an effect. If the root character were applied, both i's in
        // "Calibration" would be replaced and that tag would not be found.
        plant.d->setTagName("ignored^");
        plant.d->setTagRootId('i');
        plant.run();
        plant.tick();
        // One look-up for each tag, none repeated and none for the ignored name.
        QCOMPARE(plant.provider.lookupCount(), 14);
        for (int i = 0; i < readers.size(); ++i)
            QCOMPARE(readers[i](*plant.d), 10 + i);
        QVERIFY(!plant.d->isBlocked());
        QVERIFY(!plant.d->isManual());
    }

    void settersAreWrittenAtTheNextRefresh_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("queued");
        // Each queued number differs from what the tag holds, here 145 against 17, and has to
        // arrive unscaled.
        QTest::newRow("required moisture") << "RequiredDampness" << 145;
        QTest::newRow("calibration") << "Calibration" << 120;
        QTest::newRow("programme") << "Programme" << 10;
        QTest::newRow("start") << "CmdStart" << 1;
        QTest::newRow("stop") << "CmdStop" << 1;
        QTest::newRow("zero") << "CmdZero" << 1;
    }

    void settersAreWrittenAtTheNextRefresh()
    {
        QFETCH(QString, tag);
        QFETCH(int, queued);
        Moistener plant;
        plant.run();
        plant.tick();
        const QMap<QString, std::function<void(EqDA301 *, int)>> setters{
            {"RequiredDampness", &EqDA301::setRequiredDampness}, {"Calibration", &EqDA301::setCalibration},
            {"Programme", &EqDA301::setProgramme},               {"CmdStart", &EqDA301::setCmdStart},
            {"CmdStop", &EqDA301::setCmdStop},                   {"CmdZero", &EqDA301::setCmdZero}};
        // The row's tag serves as map key and as expected name. A row without an entry in the map
        // would yield an empty function, and calling that throws.
        setters[tag](plant.d, queued);
        QVERIFY(plant.provider.writes().isEmpty());
        plant.tick();
        QCOMPARE(plant.provider.writes().size(), 1);
        QCOMPARE(plant.provider.writes().at(0).name, "Mst1." + tag);
        QCOMPARE(plant.provider.writes().at(0).value, QVariant(queued));
        // The queued value is used up by the write, so a further refresh adds nothing.
        plant.tick();
        QCOMPARE(plant.provider.writes().size(), 1);
    }

    // The names are composed at each look-up: a new path counts after the next reset.
    void pathChangeCountsAtTheNextLookUp()
    {
        Moistener plant;
        // Only Alarm exists under the second path. That shows both a tag that moves and tags that
        // get lost.
        plant.provider.addTag("Mst2.Alarm", IWemCurrentTag::TagInt, 77);
        plant.run();
        plant.tick();
        QCOMPARE(plant.d->alarm(), 10);
        plant.unit->setTagPath("Mst2");
        // The binding to Mst1 is still in place, so the old value 10 is read although the path has
        // changed.
        plant.tick();
        QCOMPARE(plant.d->alarm(), 10);
        // The unready tick drops the bindings, and the next ready one composes the names with
        // Mst2.
        plant.provider.setReady(false);
        plant.tick();
        plant.provider.setReady(true);
        plant.tick();
        QCOMPARE(plant.d->alarm(), 77);
        QCOMPARE(plant.d->inputDampness(), 0); // not under Mst2
    }

    void silentWithoutProviderOrTags()
    {
        EquipmentPlant plant;
        // Takes away the provider the device would get through its folder. The button reports this
        // case as a problem; this device stays silent.
        plant.group.setDataProvider(WemLink());
        EqDA301 *d = plant.add(new EqDA301, "D1");
        plant.run();
        plant.tick();
        QVERIFY(d->problems(0).isEmpty());
        QVERIFY(d->problems(2).isEmpty());
        QCOMPARE(d->alarm(), 0);

        // Second case: the provider is there but holds none of the tags, and that is not reported
        // either.
        EquipmentPlant withProvider;
        EqDA301 *lost = withProvider.add(new EqDA301, "D1");
        withProvider.run();
        withProvider.tick();
        QVERIFY(lost->problems(0).isEmpty());
        QVERIFY(lost->problems(3).isEmpty());
    }

    void noSettingsRows()
    {
        Moistener plant;
        plant.run();
        std::unique_ptr<EqDynamicParameters> table(plant.unit->createDynamicParameters());
        // The device adds no rows to its unit's table, even with all its tags present. The caller
        // owns the table.
        QCOMPARE(table->rowCount(), 0);
    }

    void searchComparesThePath()
    {
        Moistener plant;
        ComponentSearchFlags flags;
        flags.setFlag(4);
        int found = 0;
        // Flag 4 compares the path here, not a full tag name: "mst1" equals Mst1 when case is
        // ignored, which gives 1.
        plant.d->matchSearch("mst1", flags, found);
        QCOMPARE(found, 1);
        QCOMPARE(plant.d->tagBase(), QString("Mst1"));
    }

    void createdByNameInAUnit()
    {
        std::unique_ptr<Component> made(createComponent("EqDA301"));
        QVERIFY(qobject_cast<EqDA301 *>(made.get()));
        EquipmentPlant plant;
        QVERIFY(made->canBeChildOf(plant.unit, 0));
        // The reverse of the button's rule: a unit accepts this device and a folder does not.
        QVERIFY(!made->canBeChildOf(&plant.group, 0));
    }
};

WEM_TEST_MAIN(TestEqDA301)
#include "tst_eqda301.moc"
