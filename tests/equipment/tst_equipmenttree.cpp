/*
 * Checks the rules of the equipment tree: which component may stand under which, who deletes whom,
 * and how titles, bell tags, copies, renames, searches and settings rows follow from the
 * structure. Small trees are built from the real project, group, unit and provider folder classes,
 * with test machines and sensors as devices. Objects pass to their parent once addChild() accepts
 * them; a refused or unattached one stays with the test. The Tree fixture supplies a ready chain
 * from root to machine, whose names and path the search and row tests spell out in their expected
 * texts.
 */
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/testcomponents.h"
#include "tests/support/testequipment.h"

#include <QPointer>
#include <memory>

namespace {

// Stands in for the project root, which accepts the equipment project and the provider
// folders; internal linkage keeps it apart from the program's class of that name.
class WemProject : public TestComponent
{
    Q_OBJECT
public:
    // Nothing is added to TestComponent except the class name in the meta-object. That name is
    // what can set it apart from a plain TestComponent, which the placement table expects to be
    // refused as a parent.
    explicit WemProject(QObject *parent = nullptr) : TestComponent(parent) {}
};

// The caller owns the new object. An unknown name gives nullptr, which placementRules() catches,
// so a typing error in its table fails the row instead of crashing.
Component *make(const QString &className)
{
    if (className == "WemProject")
        return new WemProject;
    if (className == "EquipmentProject")
        return new EquipmentProject;
    if (className == "EquipmentGroup")
        return new EquipmentGroup;
    if (className == "EquipmentUnit")
        return new EquipmentUnit;
    if (className == "TestMachine")
        return new TestMachine;
    if (className == "TestSensor")
        return new TestSensor;
    if (className == "DataProvidersGroup")
        return new DataProvidersGroup;
    if (className == "TestComponent")
        return new TestComponent;
    return nullptr;
}

// Records, when destroyed, what its parent still is.
class RecordingMachine : public TestMachine
{
public:
    explicit RecordingMachine(QStringList *log) : m_log(log) {}
    // The destructor body runs while the machine is still in its parent's child list, so the count
    // it logs includes the machine itself.
    ~RecordingMachine() override
    {
        EquipmentUnit *unit = parentUnit();
        *m_log << QString("%1 %2").arg(objectName(), unit ? QString("in a unit of %1").arg(unit->childCount()) : "outside a unit");
    }

private:
    // Not owned; the list must outlive the machine, because it is written to during destruction.
    QStringList *m_log;
};

// An empty list gives flags with nothing set, which the search test uses for its row without
// flags.
ComponentSearchFlags searchFlags(const QList<int> &numbers)
{
    ComponentSearchFlags flags;
    for (int n : numbers)
        flags.setFlag(n);
    return flags;
}

// root > eq "Plant" (project) > Unit1 (unit, title "Press 1") > M1 (machine, tag name K1,
// path "Line")
struct Tree
{
    // The root is a plain member and comes to own the others through addChild(); the pointers
    // below are only for access by the tests.
    WemProject root;
    EquipmentProject *eq = new EquipmentProject;
    EquipmentUnit *unit = new EquipmentUnit;
    TestMachine *machine = new TestMachine;

    Tree()
    {
        root.setObjectName("root");
        eq->setObjectName("Plant");
        unit->setObjectName("Unit1");
        // The machine's full name is now "root/Plant/Unit1/M1", which the search rows match
        // against.
        machine->setObjectName("M1");
        QVERIFY(root.addChild(eq));
        QVERIFY(eq->addChild(unit));
        QVERIFY(unit->addChild(machine));
        unit->setTitle("Press 1");
        machine->setTagName("K1");
        // The path is set on the project and inherited down the tree: with tag name K1 the
        // machine's tag base becomes "Line.TEST_K1".
        eq->setTagPath("Line");
    }
};

} // namespace

Q_DECLARE_METATYPE(QList<int>)

class TestEquipmentTree : public QObject
{
    Q_OBJECT
private slots:
    // --- Placement ---

    void placementRules_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("child");
        QTest::addColumn<bool>("accepted");
        // The project is accepted under the root only, and the root takes neither groups, units
        // nor devices directly: they need the project in between.
        QTest::newRow("project under the root") << "WemProject" << "EquipmentProject" << true;
        QTest::newRow("project under a project") << "EquipmentProject" << "EquipmentProject" << false;
        QTest::newRow("project under a group") << "EquipmentGroup" << "EquipmentProject" << false;
        QTest::newRow("group under the root") << "WemProject" << "EquipmentGroup" << false;
        QTest::newRow("group under the project") << "EquipmentProject" << "EquipmentGroup" << true;
        // Groups may be nested, units may not; see the unit rows below.
        QTest::newRow("group under a group") << "EquipmentGroup" << "EquipmentGroup" << true;
        QTest::newRow("group under a unit") << "EquipmentUnit" << "EquipmentGroup" << false;
        QTest::newRow("group under another component") << "TestComponent" << "EquipmentGroup" << false;
        QTest::newRow("unit under the root") << "WemProject" << "EquipmentUnit" << false;
        QTest::newRow("unit under the project") << "EquipmentProject" << "EquipmentUnit" << true;
        QTest::newRow("unit under a group") << "EquipmentGroup" << "EquipmentUnit" << true;
        QTest::newRow("unit under a unit") << "EquipmentUnit" << "EquipmentUnit" << false;
        QTest::newRow("machine under a unit") << "EquipmentUnit" << "TestMachine" << true;
        QTest::newRow("sensor under a unit") << "EquipmentUnit" << "TestSensor" << true;
        QTest::newRow("machine under a group") << "EquipmentGroup" << "TestMachine" << false;
        QTest::newRow("machine under the project") << "EquipmentProject" << "TestMachine" << false;
        QTest::newRow("machine under the root") << "WemProject" << "TestMachine" << false;
        // Devices are leaves: even a plain test component is refused.
        QTest::newRow("nothing under a machine") << "TestMachine" << "TestComponent" << false;
        QTest::newRow("sensor under a machine") << "TestMachine" << "TestSensor" << false;
        QTest::newRow("providers folder under the root") << "WemProject" << "DataProvidersGroup" << true;
        QTest::newRow("providers folder in a providers folder") << "DataProvidersGroup" << "DataProvidersGroup" << true;
        QTest::newRow("providers folder under the equipment") << "EquipmentProject" << "DataProvidersGroup" << false;
        QTest::newRow("providers folder under another component") << "TestComponent" << "DataProvidersGroup" << false;
        QTest::newRow("unit in a providers folder") << "DataProvidersGroup" << "EquipmentUnit" << false;
        // The folder itself does not restrict its children. The unit in the row above is kept out
        // by its own rule about parents.
        QTest::newRow("any willing component in a providers folder") << "DataProvidersGroup" << "TestComponent" << true;
    }

    void placementRules()
    {
        QFETCH(QString, parent);
        QFETCH(QString, child);
        QFETCH(bool, accepted);
        // The parent is owned here, but the child is a raw pointer, because its ownership depends
        // on whether it is accepted.
        std::unique_ptr<Component> p(make(parent));
        Component *c = make(child);
        QVERIFY(p && c);
        // The editor's question (mode 1) gets the same answer.
        QCOMPARE(p->canAddChild(c) && c->canBeChildOf(p.get(), 1), accepted);
        // addChild() returns the child on success, so comparing pointers tells acceptance from
        // refusal.
        const bool added = p->addChild(c) == c;
        QCOMPARE(added, accepted);
        // A refused child must leave no trace in the parent.
        QCOMPARE(p->childCount(), accepted ? 1 : 0);
        // Only a refused child is deleted by hand; an accepted one goes with its parent, and
        // deleting it here as well would be wrong.
        if (!added)
            delete c;
    }

    void refreshGroups()
    {
        QCOMPARE(EquipmentProject().refreshGroup(), 0);
        QCOMPARE(EquipmentGroup().refreshGroup(), 0);
        QCOMPARE(EquipmentUnit().refreshGroup(), 0);
        QCOMPARE(TestMachine().refreshGroup(), 0);
        // The providers folder is in group 2, apart from the equipment classes, which are all in
        // group 0.
        QCOMPARE(DataProvidersGroup().refreshGroup(), 2);
    }

    void creatableClassesAreRegisteredByName()
    {
        registerComponentClasses();
        for (const char *name : {"EquipmentProject", "EquipmentGroup", "EquipmentUnit", "DataProvidersGroup"}) {
            // Starts with a failure value, so the check for Created passes only if the call has
            // set it.
            ComponentCreation outcome = ComponentCreation::UnknownClass;
            std::unique_ptr<Component> made(createComponent(name, &outcome));
            QCOMPARE(outcome, ComponentCreation::Created);
            // Compares the exact class name; a cast would also accept a derived class.
            QCOMPARE(QByteArray(made->metaObject()->className()), QByteArray(name));
        }
        // These classes only serve as bases for others and must not be creatable by name.
        for (const char *name : {"EqBase", "EquipmentSubUnit", "EqMachine", "EqSensor"})
            QVERIFY2(!findComponentClass(name), name);
        // At their canonical ranks.
        QStringList names;
        for (const QMetaObject *meta : componentClasses())
            names << QString::fromLatin1(meta->className());
        // Only the relative order is checked, so registering further classes does not break the
        // test.
        QVERIFY(names.indexOf("EquipmentProject") < names.indexOf("EquipmentGroup"));
        QVERIFY(names.indexOf("EquipmentGroup") < names.indexOf("EquipmentUnit"));
        // The registry is shared by the whole program, so the registration is taken back before
        // the next test.
        clearComponentClasses();
    }

    void folderDeletesItsChildrenFirstWhileStillAFolder()
    {
        // Declared before the unit, as the devices write to it while they are being destroyed.
        QStringList seen;
        auto *unit = new EquipmentUnit;
        for (const char *name : {"first", "second"}) {
            auto *device = new RecordingMachine(&seen);
            device->setObjectName(name);
            QVERIFY(unit->addChild(device));
        }
        // The children have to go while the unit is still an EquipmentUnit. If that were left to
        // the QObject destructor, the parent would no longer be a unit by then and parentUnit()
        // could not find it.
        delete unit;
        // Children go in the order they were added. The first still counts both devices, the
        // second only itself.
        QCOMPARE(seen, QStringList({"first in a unit of 2", "second in a unit of 1"}));
    }

    // --- Titles, state of a unit, bell tag ---

    void fullTitleJoinsUnitAndDevice_data()
    {
        QTest::addColumn<bool>("inUnit");
        QTest::addColumn<QString>("unitTitle");
        QTest::addColumn<QString>("ownTitle");
        QTest::addColumn<QString>("expected");
        // An empty own title adds no trailing space after the unit's title.
        QTest::newRow("unit title only") << true << "Press 1" << "" << "Press 1";
        QTest::newRow("unit and own") << true << "Press 1" << "Motor" << "Press 1 Motor";
        // The unit exists in this row too but the machine is not in it, so its title must not
        // appear.
        QTest::newRow("no unit") << false << "Press 1" << "Motor" << "Motor";
    }

    void fullTitleJoinsUnitAndDevice()
    {
        QFETCH(bool, inUnit);
        QFETCH(QString, unitTitle);
        QFETCH(QString, ownTitle);
        QFETCH(QString, expected);
        EquipmentUnit unit;
        unit.setTitle(unitTitle);
        auto *machine = new TestMachine;
        machine->setTitle(ownTitle);
        if (inUnit)
            QVERIFY(unit.addChild(machine));
        QCOMPARE(machine->parentUnit(), inUnit ? &unit : nullptr);
        QCOMPARE(machine->fullTitle(), expected);
        // Without a parent nobody else deletes the machine; inside the unit it goes with the unit.
        if (!inUnit)
            delete machine;
    }

    void unitIsBlockedOrManualWhenAnyDeviceIs()
    {
        EquipmentUnit unit;
        QVERIFY(!unit.isBlocked());
        QVERIFY(!unit.isManual());
        auto *a = new TestMachine;
        auto *b = new TestSensor;
        auto *c = new TestMachine;
        QVERIFY(unit.addChild(a));
        QVERIFY(unit.addChild(b));
        QVERIFY(unit.addChild(c));
        QVERIFY(!unit.isBlocked());
        // The last of three devices is the blocked one, so a check that stopped at the first
        // device would miss it.
        c->blocked = true;
        QVERIFY(unit.isBlocked());
        // Blocked and manual are gathered separately: one must not switch on the other.
        QVERIFY(!unit.isManual());
        a->manual = true;
        QVERIFY(unit.isManual());
        // The state goes upwards only; the sensor is not affected by its blocked and manual
        // neighbours.
        QVERIFY(!b->isBlocked());
        QVERIFY(!b->isManual());
    }

    void bellTagComesFromTheNearestGroupThatNamesOne_data()
    {
        QTest::addColumn<QString>("aBeep");
        QTest::addColumn<QString>("bBeep");
        QTest::addColumn<bool>("foreignBetween");
        QTest::addColumn<QString>("expected");
        QTest::newRow("outer group") << "BEEP1" << "" << false << "BEEP1";
        // The search goes from the device upwards and stops at the first group with a name, so the
        // inner BEEP2 wins over BEEP1.
        QTest::newRow("inner group") << "BEEP1" << "BEEP2" << false << "BEEP2";
        QTest::newRow("none") << "" << "" << false << "";
        // The chain is A > foreign > B > unit > machine. B has no name and the next parent is no
        // equipment, so the search ends there and never reaches BEEP1 in A.
        QTest::newRow("chain leaves the equipment first") << "BEEP1" << "" << true << "";
    }

    void bellTagComesFromTheNearestGroupThatNamesOne()
    {
        QFETCH(QString, aBeep);
        QFETCH(QString, bBeep);
        QFETCH(bool, foreignBetween);
        QFETCH(QString, expected);
        // A > B > unit > machine
        EquipmentGroup a;
        auto *b = new EquipmentGroup;
        auto *unit = new EquipmentUnit;
        auto *machine = new TestMachine;
        QVERIFY(a.addChild(b));
        QVERIFY(b->addChild(unit));
        QVERIFY(unit->addChild(machine));
        a.setBeepTagName(aBeep);
        b->setBeepTagName(bBeep);
        if (foreignBetween) {
            auto *foreign = new TestComponent;
            QVERIFY(a.addChild(foreign));
            // The placement rules refuse a group under a foreign component, so addChild() cannot
            // build this chain. B is detached and then attached with plain setParent().
            b->detachFromParent();
            b->setParent(foreign);
        }
        QCOMPARE(effectiveBeepTagName(machine), expected);
        // A null component is allowed and gives an empty name.
        QCOMPARE(effectiveBeepTagName(nullptr), QString());
    }

    void bellTagOfAGroupItself()
    {
        EquipmentGroup group;
        group.setBeepTagName("BELL");
        // The search begins with the component itself, not with its parent.
        QCOMPARE(effectiveBeepTagName(&group), QString("BELL"));
        // setProperty() returns true only for a declared property, so this also checks that the
        // name can be set through the meta-object.
        QVERIFY(group.setProperty("beepTagName", "B2"));
        QCOMPARE(group.beepTagName(), QString("B2"));
    }

    void sensorDecimalPlacesReadNeverNegative()
    {
        TestSensor sensor;
        QCOMPARE(sensor.sensorType(), EqSensor::info);
        sensor.setValuePointPos(-3);
        // The negative number is kept as it was set and turned into 0 only on reading, also when
        // read as a property. The stored value stays available separately.
        QCOMPARE(sensor.valuePointPos(), 0);
        QCOMPARE(sensor.property("valuePointPos").toInt(), 0);
        QCOMPARE(sensor.storedValuePointPos(), -3);
        QVERIFY(sensor.setProperty("sensorType", QVariant::fromValue(EqSensor::alarm)));
        QCOMPARE(sensor.sensorType(), EqSensor::alarm);
        QCOMPARE(sensor.tagRootId(), QChar('^'));
    }

    // --- Copy ---

    void copiedUnitKeepsItsAddressingAndDevices()
    {
        FakeTagProvider provider;
        EquipmentGroup group;
        auto *unit = new EquipmentUnit;
        QVERIFY(group.addChild(unit));
        unit->setTitle("Press 1");
        unit->setTagPath("Line");
        unit->setTagRoot("2");
        unit->setDataProvider(WemLink(&provider));
        auto *machine = new TestMachine;
        machine->setObjectName("M");
        machine->setTitle("Motor");
        // The tag name holds '^' while the root id is '#'. The copy must take both as written,
        // without putting a root in.
        machine->setTagName("K^");
        machine->setTagRootId('#');
        machine->setTagPath("Sub");
        auto *sensor = new TestSensor;
        sensor->setObjectName("S");
        sensor->setSensorType(EqSensor::alarm);
        sensor->setValuePointPos(2);
        QVERIFY(unit->addChild(machine));
        QVERIFY(unit->addChild(sensor));

        auto *copy = new EquipmentUnit;
        // The copy joins the group before it receives its content, and its own addressing is then
        // overwritten by that of the source unit.
        QVERIFY(group.addChild(copy));
        unit->copyContentTo(copy);
        QCOMPARE(copy->title(), QString("Press 1"));
        QCOMPARE(copy->tagPath(), QString("Line"));
        QCOMPARE(copy->tagRoot(), QString("2"));
        // The link is copied, not the provider: both units refer to the same object.
        QCOMPARE(copy->dataProvider().object(), &provider);
        // The devices are copied too, as new objects in the same order; the casts below check that
        // each keeps its class.
        QCOMPARE(copy->childCount(), 2);

        auto *machineCopy = qobject_cast<TestMachine *>(copy->child(0));
        QVERIFY(machineCopy);
        QCOMPARE(machineCopy->objectName(), QString("M"));
        QCOMPARE(machineCopy->title(), QString("Motor"));
        QCOMPARE(machineCopy->tagName(), QString("K^"));
        QCOMPARE(machineCopy->tagRootId(), QChar('#'));
        QCOMPARE(machineCopy->tagPath(), QString("Sub"));

        auto *sensorCopy = qobject_cast<TestSensor *>(copy->child(1));
        QVERIFY(sensorCopy);
        QCOMPARE(sensorCopy->sensorType(), EqSensor::alarm);
        // The decimal places are not carried over: the source has 2, the copy reads 0.
        QCOMPARE(sensorCopy->valuePointPos(), 0);
    }

    void copyIntoAnotherClassCopiesOnlyWhatBothHave()
    {
        EquipmentUnit unit;
        unit.setTitle("Press 1");
        unit.setTagPath("Line");
        EquipmentGroup group;
        // The two classes share the tag path, so it is copied although the target is no unit.
        unit.copyContentTo(&group);
        QCOMPARE(group.tagPath(), QString("Line"));

        TestMachine machine;
        machine.setTitle("Motor");
        machine.setTagName("K1");
        TestSensor sensor;
        machine.copyContentTo(&sensor);
        QCOMPARE(sensor.title(), QString("Motor"));
        QCOMPARE(sensor.tagName(), QString("K1"));
        // A machine has no sensor type to give, so the sensor keeps its default.
        QCOMPARE(sensor.sensorType(), EqSensor::info);
    }

    // --- Rename ---

    void renameFlagsActOnTheirOwnNames_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("newPath");
        QTest::addColumn<QString>("newTitle");
        QTest::addColumn<QString>("newTagName");
        // Flags 0 replace the text in each of the names and leave dots and underscores alone.
        QTest::newRow("plain replacement")
            << 0 << "Line1" << "Line2" << "Line1_M" << "Plant.Line1" << "Line1 M" << "Line1_M"
            << "Line2_M" << "Plant.Line2" << "Line2 M" << "Line2_M";
        // Replacement gives "L2_M" everywhere, and 0x100 then turns the underscore into a dot in
        // the title: "L2.M". The path keeps its "P_L2".
        QTest::newRow("underscores to dots in the title only")
            << 0x100 << "L1" << "L2" << "L1_M" << "P_L1" << "L1_M" << "L1_M"
            << "L2_M" << "P_L2" << "L2.M" << "L2_M";
        // 0x1 works the other way round: "L1.M" becomes "L2_M" as object name and tag name, while
        // the path "P.L2" and the title "L2.M" keep their dots.
        QTest::newRow("dots to underscores in the tag name and object name only")
            << 0x1 << "L1" << "L2" << "L1.M" << "P.L1" << "L1.M" << "L1.M"
            << "L2_M" << "P.L2" << "L2.M" << "L2_M";
        // 0x10000 looks for "Line.1" written as "Line_1" but inserts "Line.2" as given, so
        // "Plant_Line_1" becomes "Plant_Line.2". The underscore before it is not part of the match
        // and stays.
        QTest::newRow("underscore form of the searched text, put in unchanged")
            << 0x10000 << "Line.1" << "Line.2" << "M" << "Plant_Line_1" << "Line_1 M" << "Line_1"
            << "M" << "Plant_Line.2" << "Line.2 M" << "Line.2";
        // The searched text may contain a dot itself, and empty names stay empty.
        QTest::newRow("dotted path") << 0 << "Line.1" << "Line.2" << "M" << "Plant.Line.1" << "" << ""
                                     << "M" << "Plant.Line.2" << "" << "";
    }

    void renameFlagsActOnTheirOwnNames()
    {
        QFETCH(int, flags);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, tagName);
        QFETCH(QString, newName);
        QFETCH(QString, newPath);
        QFETCH(QString, newTitle);
        QFETCH(QString, newTagName);

        TestMachine machine;
        machine.setObjectName(name);
        machine.setTagPath(path);
        // The root gets the same text as the path, so one expected value serves for both.
        machine.setTagRoot(path);
        machine.setTitle(title);
        machine.setTagName(tagName);
        machine.replaceInName(from, to, flags);
        QCOMPARE(machine.objectName(), newName);
        QCOMPARE(machine.tagPath(), newPath);
        QCOMPARE(machine.tagRoot(), newPath);
        QCOMPARE(machine.title(), newTitle);
        QCOMPARE(machine.tagName(), newTagName);

        // A unit renames its title the same way.
        EquipmentUnit unit;
        unit.setObjectName(name);
        unit.setTagPath(path);
        unit.setTitle(title);
        // The unit has a title but no tag name here, so the other three names are checked.
        unit.replaceInName(from, to, flags);
        QCOMPARE(unit.objectName(), newName);
        QCOMPARE(unit.tagPath(), newPath);
        QCOMPARE(unit.title(), newTitle);
    }

    void groupRenameLeavesTheBellTag()
    {
        EquipmentGroup group;
        group.setObjectName("Line1");
        group.setTagPath("Plant.Line1");
        group.setBeepTagName("Line1.BEEP");
        // The three flags of the table above together: 0x10000 + 0x100 + 0x1. The dot in
        // "Plant.Line1" still stays, since none of them converts the path.
        group.replaceInName("Line1", "Line2", 0x10101);
        QCOMPARE(group.objectName(), QString("Line2"));
        QCOMPARE(group.tagPath(), QString("Plant.Line2"));
        QCOMPARE(group.beepTagName(), QString("Line1.BEEP"));
    }

    // --- Search ---

    void searchComparesTheChosenTexts_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("expected");
        // Expected results: 1 for an equal text, 2 for a text that only contains the pattern, 0
        // for none, without regard to letter case. "unit" is a part of "root/Plant/Unit1/M1".
        QTest::newRow("device full name contains") << "machine" << QList<int>{2} << "unit" << 2;
        QTest::newRow("device full name equals") << "machine" << QList<int>{2} << "ROOT/plant/unit1/m1" << 1;
        QTest::newRow("device object name equals") << "machine" << QList<int>{7} << "m1" << 1;
        // The full name only contains "m1", which alone would give 2, but the object name equals
        // it, so the better result 1 stands.
        QTest::newRow("whole object name after a partial full name") << "machine" << QList<int>{2, 7} << "m1" << 1;
        QTest::newRow("device tag base equals") << "machine" << QList<int>{4} << "line.test_k1" << 1;
        QTest::newRow("device tag base contains") << "machine" << QList<int>{4} << "TEST_" << 2;
        // Flag 4 is the only one of 0 to 7 left out; none of the others brings in the title.
        QTest::newRow("device title is not searched") << "machine" << QList<int>{0, 1, 2, 3, 5, 6, 7} << "Motor" << 0;
        QTest::newRow("device without flags") << "machine" << QList<int>{} << "m1" << 0;
        // For a unit, flag 2 also covers the title, unlike for a device.
        QTest::newRow("unit title equals") << "unit" << QList<int>{2} << "press 1" << 1;
        QTest::newRow("unit title contains") << "unit" << QList<int>{2} << "PRESS" << 2;
        QTest::newRow("unit object name") << "unit" << QList<int>{7} << "unit1" << 1;
        QTest::newRow("unit has no tag names") << "unit" << QList<int>{4} << "Line" << 0;
        QTest::newRow("unit title needs flag 2") << "unit" << QList<int>{7} << "press" << 0;
        // The pattern equals the project's own object name and all eight flags are set, yet there
        // is no match.
        QTest::newRow("project never matches") << "project" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << "plant" << 0;
    }

    void searchComparesTheChosenTexts()
    {
        QFETCH(QString, object);
        QFETCH(QList<int>, flags);
        QFETCH(QString, pattern);
        QFETCH(int, expected);
        Tree tree;
        tree.machine->setTitle("Motor");
        // The casts give the three pointers a common type, which the conditional operator needs.
        // Any text other than "machine" or "unit" selects the project.
        Component *searched = object == "machine" ? static_cast<Component *>(tree.machine)
                              : object == "unit" ? static_cast<Component *>(tree.unit)
                                                 : static_cast<Component *>(tree.eq);
        int result = 0;
        searched->matchSearch(pattern, searchFlags(flags), result);
        QCOMPARE(result, expected);
    }

    void searchComparesTheTagBaseOfTheMoment()
    {
        Tree tree;
        ProcessController controller;
        tree.root.start(&controller);
        // The name changes after the start, so a base kept from the start would still end in K1.
        // The exact match shows that the search builds the base when it is called.
        tree.machine->setTagName("K7");
        int result = 0;
        tree.machine->matchSearch("Line.TEST_K7", searchFlags({4}), result);
        QCOMPARE(result, 1);
    }

    void providersFolderNeverMatches()
    {
        DataProvidersGroup folder;
        folder.setObjectName("Providers");
        int result = 0;
        folder.matchSearch("Providers", searchFlags({0, 1, 2, 3, 4, 5, 6, 7}), result);
        QCOMPARE(result, 0);
    }

    // --- Settings rows of a unit ---

    void unitGathersTheRowsOfItsDevicesInChildOrder()
    {
        Tree tree;
        FakeTagProvider *provider = new FakeTagProvider;
        // The root takes ownership, so the provider is on the heap and lives as long as the tree.
        QVERIFY(tree.root.addChild(provider));
        tree.eq->setDataProvider(WemLink(provider));
        tree.machine->setTitle("Motor");
        auto *foreign = new TestComponent;
        // A component that is no device stands between machine and sensor, to show that it is
        // passed over.
        QVERIFY(tree.unit->addChild(foreign));
        auto *sensor = new TestSensor;
        sensor->setTitle("T1");
        sensor->setTagName("T1");
        QVERIFY(tree.unit->addChild(sensor));
        provider->addTag("Line.TEST_K1_Time", IWemCurrentTag::TagInt, 30);
        provider->addTag("Line.TESTS_T1_Low", IWemCurrentTag::TagInt, 5);

        ProcessController controller;
        // Starting the root starts the devices below it, which their rows need for a tag base; see
        // the test with a unit that was never started.
        tree.root.start(&controller);
        std::unique_ptr<EqDynamicParameters> table(tree.unit->createDynamicParameters());
        // The table has no parent, so the caller has to delete it, here through the smart pointer.
        QVERIFY(!table->parent());
        // The cast compares both as the interface type that currentTag() returns; the provider
        // came down from the project through the unit.
        QCOMPARE(table->currentTag(), static_cast<IWemCurrentTag *>(provider));
        QStringList rows;
        for (EqDynamicParameter *row : table->rows())
            rows << row->caption() + "|" + row->tagName();
        // Each device gives a heading with its title and no tag, then its own rows. The foreign
        // component leaves neither a row nor a gap.
        QCOMPARE(rows, QStringList({"Motor|", "Time|Line.TEST_K1_Time", "T1|", "Low|Line.TESTS_T1_Low"}));

        // After resetTags() one refresh is enough here to have the values, while a device needs
        // one refresh to find a tag and another to read it.
        table->resetTags();
        table->refresh();
        QCOMPARE(table->row(1)->value(), QVariant(30));
        QCOMPARE(table->row(3)->value(), QVariant(5));
    }

    void rowsOfANeverStartedUnitStartWithTheEmptyTagBase()
    {
        Tree tree;
        std::unique_ptr<EqDynamicParameters> table(tree.unit->createDynamicParameters());
        QCOMPARE(table->rowCount(), 2);
        // The path "Line" and the tag name K1 are set, but the row uses the base taken at the
        // start. Without a start that is empty, and only "_Time" is left.
        QCOMPARE(table->row(1)->tagName(), QString("_Time"));
        QVERIFY(!table->currentTag());
    }

    void unitWithoutDevicesGivesAnEmptyTable()
    {
        EquipmentUnit unit;
        // A table is returned even with nothing to show, so the caller needs no null check for
        // this case.
        std::unique_ptr<EqDynamicParameters> table(unit.createDynamicParameters());
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(!table->currentTag());
    }
};

// Both the test class and the WemProject above have Q_OBJECT in a .cpp file, so the moc output
// must be included below.
WEM_TEST_MAIN(TestEquipmentTree)
#include "tst_equipmenttree.moc"
