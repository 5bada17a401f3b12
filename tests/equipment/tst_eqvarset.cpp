/*
 * Checks how EqVarSet turns a list of names into full tag names and then reads and writes those
 * tags by index. A typical scenario fills a Plant with names and fake tags, calls start to fix the
 * number of variables, and then calls refreshState by hand. Reads and queued writes go out during
 * a refresh, so results are compared only after one. The remaining scenarios cover what works
 * without a running set: renaming, searching, copying, placement and creation by class name.
 */
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "equipment/eqvarset.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "tests/support/faketagprovider.h"

#include <memory>

namespace {

// Logs the order in which the provider is read and written.
class OrderLoggingProvider : public FakeTagProvider
{
public:
    QStringList log;
    // Logging comes before forwarding, so the log keeps the call order. The number is the
    // provider's index of the tag, which equals the variable's index only when tags are added in
    // the order of the names.
    int readValue(int index) override
    {
        log << QStringLiteral("read %1").arg(index);
        return FakeTagProvider::readValue(index);
    }
    void writeValue(int index, int value) override
    {
        log << QStringLiteral("write %1 %2").arg(index).arg(value);
        FakeTagProvider::writeValue(index, value);
    }
};

// A variable set in a group under the path "Silo" with the root "S7", reading P.
struct Plant
{
    EquipmentGroup group;
    EqVarSet *set = new EqVarSet;
    OrderLoggingProvider provider;

    Plant()
    {
        group.setObjectName("G");
        set->setObjectName("Vars");
        provider.setObjectName("P");
        group.setTagPath("Silo");
        group.setTagRoot("S7");
        group.setDataProvider(WemLink(&provider));
        // QVERIFY expands to a bare return on failure, which a constructor permits. It leaves only
        // the constructor, not the calling test.
        QVERIFY(group.addChild(set));
    }

    // Three variables, all present: indexes 0, 1, 2 with the values 10, 20, 30.
    void addThree()
    {
        // The names are relative, so the group's path turns "A" into "Silo.A", the name under
        // which the tag is added. Keep both lists in the same order, because the expected read and
        // write logs rely on matching indexes.
        set->setVarNames({"A", "B", "C"});
        provider.addTag("Silo.A", IWemCurrentTag::TagInt, 10);
        provider.addTag("Silo.B", IWemCurrentTag::TagInt, 20);
        provider.addTag("Silo.C", IWemCurrentTag::TagInt, 30);
    }

    // Follows count(), which is set by start and not by the name list. The result is therefore
    // empty before start and after workStop, and keeps its old length when names change in
    // between.
    QList<int> values() const
    {
        QList<int> all;
        for (int i = 0; i < set->count(); ++i)
            all << set->value(i);
        return all;
    }
};

// Flattens each problem into one string, so a single comparison covers the number, order and
// fields of the problems. An empty field still leaves its bar, as in "G/Vars|Silo.Gone|Тэг
// потерян|", where the details are empty.
QStringList problemTexts(const QList<ComponentProblem> &problems)
{
    QStringList texts;
    for (const ComponentProblem &p : problems)
        texts << p.component + "|" + p.tag + "|" + p.message + "|" + p.details;
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Plants are local to a slot, so no variables or tags carry over between
// tests.
class TestEqVarSet : public QObject
{
    Q_OBJECT
private slots:
    void fullTagNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("rootId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative name with the root") << "Silo" << "S7" << "^" << "Line1.^_Run" << "Silo.Line1.S7_Run";
        QTest::newRow("semicolon: as written, caret kept") << "Silo" << "S7" << "^" << "^_Level;" << "^_Level";
        QTest::newRow("every semicolon goes") << "Silo" << "S7" << "^" << "Pl;ant.;X;" << "Plant.X";
        QTest::newRow("empty path gives a leading dot") << "" << "" << "^" << "X" << ".X";
        // With '#' set as the root id, '#' still stays in the name and the caret is what becomes
        // "S7": "#_A^" gives "Silo.#_AS7".
        QTest::newRow("root id is not used for names") << "Silo" << "S7" << "#" << "#_A^" << "Silo.#_AS7";
        QTest::newRow("root replaced case-sensitively, every caret") << "P" << "r" << "^" << "^a^" << "P.rar";
    }

    void fullTagNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(QString, rootId);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        Plant plant;
        plant.group.setTagPath(path);
        plant.group.setTagRoot(root);
        plant.set->setTagRootId(rootId.at(0));
        // The second name shows that each name is resolved by itself: a semicolon in the first
        // does not stop "plain" from getting the path.
        plant.set->setVarNames({name, "plain"});
        QCOMPARE(plant.set->tagNames(), QStringList({expected, path + ".plain"}));

        // The names looked up are those names.
        plant.provider.addTag(expected, IWemCurrentTag::TagInt, 42);
        // Without a controller nothing refreshes the set by itself, so the test makes each refresh
        // explicitly.
        plant.set->start(nullptr);
        plant.set->refreshState();
        QCOMPARE(plant.set->value(0), 42);
    }

    void readsAndWritesVariablesByIndex()
    {
        Plant plant;
        plant.addThree();
        // Three names are already set, but variables exist only from start onwards.
        QCOMPARE(plant.set->count(), 0);
        plant.set->start(nullptr);
        QCOMPARE(plant.set->count(), 3);

        // Nothing is known before the first refresh; writes are dropped, not kept.
        QCOMPARE(plant.values(), QList<int>({0, 0, 0}));
        // Index 0 is valid here, so the write is dropped for want of a first refresh and not by
        // the range check.
        plant.set->setValue(0, 99);
        plant.set->refreshState();
        QCOMPARE(plant.values(), QList<int>({10, 20, 30}));
        QVERIFY(plant.provider.writes().isEmpty());

        // Only the last of two writes before a refresh goes out, right after its read.
        plant.provider.log.clear();
        plant.set->setValue(1, 5);
        plant.set->setValue(1, 6);
        plant.set->refreshState();
        // Variables are handled one after another, each read followed by its own pending write.
        // The write of 6 therefore falls between the reads of 1 and 2, and the 5 it replaced never
        // appears.
        QCOMPARE(plant.provider.log, QStringList({"read 0", "read 1", "write 1 6", "read 2"}));
        QCOMPARE(plant.provider.writes().size(), 1);
        QCOMPARE(plant.provider.writes().at(0).name, QString("Silo.B"));
        QCOMPARE(plant.provider.writes().at(0).value, QVariant(6));
        // The value shows once the peer reports it.
        QCOMPARE(plant.set->value(1), 20);
        plant.provider.setValue("Silo.B", 6);
        plant.set->refreshState();
        QCOMPARE(plant.set->value(1), 6);

        // Outside the variables: 0, and writes are ignored.
        plant.provider.clearWrites();
        // With three variables, -1 and 3 are the nearest indexes outside the range 0 to 2.
        QCOMPARE(plant.set->value(-1), 0);
        QCOMPARE(plant.set->value(3), 0);
        plant.set->setValue(-1, 1);
        plant.set->setValue(3, 1);
        plant.set->refreshState();
        QVERIFY(plant.provider.writes().isEmpty());
    }

    void tagsOfOtherTypesReadAsTheProviderGivesInts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("tagValue");
        QTest::addColumn<int>("expected");
        QTest::newRow("double truncated") << int(IWemCurrentTag::TagDouble) << QVariant(7.9) << 7;
        // Conversion goes toward zero: -7.9 gives -7, where rounding down or to the nearest number
        // would give -8.
        QTest::newRow("negative double") << int(IWemCurrentTag::TagDouble) << QVariant(-7.9) << -7;
        QTest::newRow("string with a number") << int(IWemCurrentTag::TagString) << QVariant("12") << 12;
        QTest::newRow("string that is no number") << int(IWemCurrentTag::TagString) << QVariant("abc") << 0;
        QTest::newRow("bool") << int(IWemCurrentTag::TagBool) << QVariant(true) << 1;
        QTest::newRow("long") << int(IWemCurrentTag::TagLong) << QVariant(qlonglong(123456)) << 123456;
    }

    void tagsOfOtherTypesReadAsTheProviderGivesInts()
    {
        QFETCH(int, type);
        QFETCH(QVariant, tagValue);
        QFETCH(int, expected);
        Plant plant;
        plant.set->setVarNames({"T"});
        plant.provider.addTag("Silo.T", type, tagValue);
        plant.set->start(nullptr);
        plant.set->refreshState();
        QCOMPARE(plant.set->value(0), expected);
    }

    void absentTagStaysZeroAndIsReportedAsLost()
    {
        Plant plant;
        plant.set->setVarNames({"A", "Gone", "C"});
        plant.provider.addTag("Silo.A", IWemCurrentTag::TagInt, 1);
        plant.provider.addTag("Silo.C", IWemCurrentTag::TagInt, 3);
        plant.set->start(nullptr);
        plant.set->refreshState();
        // The missing tag in the middle keeps its place as 0, so "C" is still variable 2 and is
        // still read.
        QCOMPARE(plant.values(), QList<int>({1, 0, 3}));
        plant.set->setValue(1, 8);
        plant.set->refreshState();
        QVERIFY(plant.provider.writes().isEmpty());

        // Arguments 0 and 3 both report the lost tag, while 1 and 2 leave it out. The component
        // text is the group's object name, a slash and the set's own.
        QCOMPARE(problemTexts(plant.set->problems(0)), QStringList({"G/Vars|Silo.Gone|Тэг потерян|"}));
        QCOMPARE(problemTexts(plant.set->problems(3)), QStringList({"G/Vars|Silo.Gone|Тэг потерян|"}));
        QVERIFY(plant.set->problems(1).isEmpty());
        QVERIFY(plant.set->problems(2).isEmpty());

        // Absent is not looked up again until a reset, even when the provider gains it.
        plant.provider.addTag("Silo.Gone", IWemCurrentTag::TagInt, 2);
        plant.provider.resetCounters();
        plant.set->refreshState();
        QCOMPARE(plant.provider.lookupCount(), 0);
        QCOMPARE(plant.set->value(1), 0);
        // A second start works without workStop in between and makes the set forget that the tag
        // was absent.
        plant.set->start(nullptr);
        plant.set->refreshState();
        QCOMPARE(plant.values(), QList<int>({1, 2, 3}));
        QVERIFY(plant.set->problems(0).isEmpty());
    }

    void providerNotReadyResetsEveryVariable()
    {
        Plant plant;
        plant.addThree();
        plant.set->start(nullptr);
        plant.set->refreshState();
        // This write is still pending when the provider drops out, which is what the empty write
        // list at the end depends on.
        plant.set->setValue(0, 4);
        plant.provider.setReady(false);
        plant.set->refreshState();
        QCOMPARE(plant.values(), QList<int>({0, 0, 0}));
        // Tags not looked up yet are no lost tags.
        QVERIFY(plant.set->problems(0).isEmpty());

        plant.provider.setReady(true);
        plant.provider.resetCounters();
        plant.set->refreshState();
        // All three tags are looked up again, so indexes found before the dropout are not reused.
        QCOMPARE(plant.provider.lookupCount(), 3);
        QCOMPARE(plant.values(), QList<int>({10, 20, 30}));
        // The write queued before the provider dropped out is gone.
        QVERIFY(plant.provider.writes().isEmpty());
    }

    void missingProviderIsReportedForTheFullCheckOnly()
    {
        Plant plant;
        plant.group.setDataProvider(WemLink());
        plant.set->setVarNames({"A"});
        plant.set->start(nullptr);
        plant.set->refreshState();
        QCOMPARE(plant.set->value(0), 0);
        // The tag field is empty because the problem concerns the whole set. Argument 3, which
        // does report lost tags, stays silent here even though "A" was never found.
        QCOMPARE(problemTexts(plant.set->problems(0)), QStringList({"G/Vars||не указан DataProvider|"}));
        QVERIFY(plant.set->problems(3).isEmpty());
        QVERIFY(plant.set->problems(2).isEmpty());
    }

    void stopEmptiesTheVariablesUntilTheNextStart()
    {
        Plant plant;
        plant.addThree();
        plant.set->start(nullptr);
        plant.set->refreshState();
        plant.set->workStop();
        QCOMPARE(plant.set->count(), 0);
        QCOMPARE(plant.set->value(0), 0);
        plant.set->setValue(0, 1);
        plant.set->refreshState();
        QVERIFY(plant.provider.writes().isEmpty());
        // The names outlive the stop: start alone brings back all three variables.
        plant.set->start(nullptr);
        plant.set->refreshState();
        QCOMPARE(plant.values(), QList<int>({10, 20, 30}));
    }

    void namesChangedWhileRunningCountFromTheNextStart()
    {
        Plant plant;
        plant.addThree();
        plant.set->start(nullptr);
        plant.set->refreshState();
        plant.set->setVarNames({"C", "B", "A", "D"});
        QCOMPARE(plant.set->count(), 3);
        plant.set->refreshState();
        // Position 0 now has the name "C" but still delivers 10 from "Silo.A", because the running
        // variables keep the tags they already found.
        QCOMPARE(plant.values(), QList<int>({10, 20, 30}));
        plant.set->start(nullptr);
        plant.set->refreshState();
        QCOMPARE(plant.set->count(), 4);
        // After the restart the values follow the new order, and "D", which has no tag, adds a 0.
        QCOMPARE(plant.values(), QList<int>({30, 20, 10, 0}));
    }

    void listShortenedWhileRunningLeavesTheRestIdle()
    {
        initClassLogger(QString());
        classLogger()->addSender("EqVarSet", WarningMessage);
        // The logger must exist before the spy can attach to it, and the sender is enabled before
        // the names are shortened so that the warning reaches the signal.
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);

        Plant plant;
        plant.set->setVarNames({"A", "B", "Gone"});
        plant.provider.addTag("Silo.A", IWemCurrentTag::TagInt, 10);
        plant.provider.addTag("Silo.B", IWemCurrentTag::TagInt, 20);
        plant.set->start(nullptr);
        plant.set->refreshState();
        QCOMPARE(plant.set->problems(3).size(), 1);

        plant.set->setVarNames({"A"});
        // Exactly one message also shows that setting the names before start logged nothing.
        QCOMPARE(logged.count(), 1);
        QVERIFY(logged.at(0).at(0).toString().contains("G/Vars"));
        plant.provider.resetCounters();
        plant.provider.log.clear();
        plant.set->setValue(1, 5);
        plant.set->refreshState();
        QCOMPARE(plant.provider.log, QStringList({"read 0"}));
        QCOMPARE(plant.provider.lookupCount(), 0);
        // The count stays 3 although one name is left. "B" falls from 20 back to 0, and its queued
        // 5 is discarded.
        QCOMPARE(plant.values(), QList<int>({10, 0, 0}));
        QVERIFY(plant.set->problems(0).isEmpty());
        QVERIFY(plant.provider.writes().isEmpty());

        // Not ready and back: still nothing is looked up past the list.
        plant.provider.setReady(false);
        plant.set->refreshState();
        plant.provider.setReady(true);
        plant.set->refreshState();
        // The single lookup is for "A" after the provider returns; the counter was cleared before,
        // and positions 1 and 2 add nothing.
        QCOMPARE(plant.provider.lookupCount(), 1);
        QCOMPARE(plant.set->count(), 3);
        plant.set->setVarNames({});
        plant.set->refreshState();
        QCOMPARE(plant.values(), QList<int>({0, 0, 0}));
    }

    void refreshedByTheControllerInTheFirstGroup()
    {
        Plant plant;
        plant.addThree();
        QCOMPARE(plant.set->refreshGroup(), 0);
        ProcessController controller;
        plant.set->start(&controller);
        controller.start();
        // Nothing here calls refreshState, so the values can come only from the controller
        // reacting to the simulated clock.
        WemClock::advance(1000);
        QCOMPARE(plant.values(), QList<int>({10, 20, 30}));
    }

    void renameReplacesInPathAndNames()
    {
        Plant plant;
        plant.set->setObjectName("Line.1_vars");
        plant.set->setTagPath("Plant.Line.1");
        plant.set->setTagRoot("Line.1");
        plant.set->setVarNames({"Line.1_Run", "X;Line.1", "Other"});
        plant.set->replaceInName("Line.1", "Line.2", 0);
        QCOMPARE(plant.set->objectName(), QString("Line.2_vars"));
        QCOMPARE(plant.set->tagPath(), QString("Plant.Line.2"));
        QCOMPARE(plant.set->tagRoot(), QString("Line.2"));
        // The semicolon survives renaming, since the stored names are edited as written and not in
        // their resolved form.
        QCOMPARE(plant.set->varNames(), QStringList({"Line.2_Run", "X;Line.2", "Other"}));

        // With the underscore variant on, "Line_1" is found too; no dot-to-underscore step
        // follows for the names.
        plant.set->setVarNames({"Line_1_Run"});
        plant.set->replaceInName("Line.1", "Line.3", 1 << 16);
        QCOMPARE(plant.set->varNames(), QStringList({"Line.3_Run"}));
    }

    // Expected results are 1 for an equal name, 2 for a name that contains the pattern and 0 for
    // no match. The patterns are lower case while the names are mixed, so case must not matter.
    void searchLooksAtObjectNameAndTagNames_data()
    {
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("expected");
        QTest::newRow("object name equal") << QList<int>{7} << "vars" << 1;
        QTest::newRow("object name contains") << QList<int>{7} << "ar" << 2;
        QTest::newRow("tag name contains") << QList<int>{4} << "s7_run" << 2;
        // Tag names are searched in resolved form: "Line1.^_Run" is found as "silo.line1.s7_run",
        // with path and root filled in.
        QTest::newRow("tag name equal") << QList<int>{4} << "silo.line1.s7_run" << 1;
        QTest::newRow("absolute name as written") << QList<int>{4} << "^_level" << 1;
        QTest::newRow("flag 2 is not used") << QList<int>{2} << "vars" << 0;
        QTest::newRow("name flag off") << QList<int>{4} << "vars" << 0;
        QTest::newRow("whole name ends the search") << QList<int>{7, 4} << "vars" << 1;
    }

    void searchLooksAtObjectNameAndTagNames()
    {
        QFETCH(QList<int>, flags);
        QFETCH(QString, pattern);
        QFETCH(int, expected);
        Plant plant;
        plant.set->setVarNames({"Line1.^_Run", "^_Level;"});
        ComponentSearchFlags search;
        for (int f : flags)
            search.setFlag(f);
        int result = 0;
        // The set is never started here, so the search has to work from the configured names and
        // not from running variables.
        plant.set->matchSearch(pattern, search, result);
        QCOMPARE(result, expected);
    }

    void copyCarriesAddressingRootIdAndNames()
    {
        Plant plant;
        plant.set->setTagPath("Own");
        // '#' differs from the default '^', so a copy that left the root id out would be noticed.
        plant.set->setTagRootId('#');
        plant.set->setVarNames({"A", "B"});
        EqVarSet copy;
        plant.set->copyContentTo(&copy);
        QCOMPARE(copy.tagPath(), QString("Own"));
        QCOMPARE(copy.tagRootId(), QChar('#'));
        QCOMPARE(copy.varNames(), QStringList({"A", "B"}));
    }

    void placedOnlyInEquipmentGroups()
    {
        EqVarSet set;
        EquipmentGroup group;
        EquipmentUnit unit;
        QVERIFY(set.canBeChildOf(&group, 0));
        QVERIFY(!set.canBeChildOf(&unit, 0));
        QVERIFY(!set.canBeChildOf(nullptr, 0));
        // The refusal must also leave the set without a parent, which the next check confirms.
        QVERIFY(!unit.addChild(&set));
        QCOMPARE(set.parent(), nullptr);
    }

    void createdByClassName()
    {
        registerComponentClasses();
        std::unique_ptr<Component> made(createComponent("EqVarSet"));
        // qobject_cast gives null for another class, and QVERIFY then returns before the next line
        // dereferences the result.
        QVERIFY(qobject_cast<EqVarSet *>(made.get()));
        QCOMPARE(qobject_cast<EqVarSet *>(made.get())->tagRootId(), QChar('^'));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
WEM_TEST_MAIN(TestEqVarSet)
#include "tst_eqvarset.moc"
