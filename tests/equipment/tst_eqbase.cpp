/*
 * Tests how equipment objects find their tag addresses and data provider through the component
 * tree, and how their tag bindings are looked up, read, written and reset. Most tests build a
 * Plant, give a fake provider its tags, link it to some level of the tree, call run() and then
 * tick(), after which they compare the machine's bindings with the provider's counters and write
 * list. The provider link has to be in place before run(), because the machine settles at start
 * which provider it refreshes from. Values are queued after run(), since a start also clears the
 * bindings.
 */
#include "tests/support/wemtest.h"

#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemdataprovider.h"
#include "equipment/eqbase.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/fakeprocessserver.h"
#include "tests/support/refreshprobe.h"
#include "tests/support/testcomponents.h"
#include "tests/support/testequipment.h"

#include <QPointer>
#include <memory>

namespace {

// Stands in for the project root, which accepts the equipment project; internal linkage
// keeps it apart from the program's class of that name.
class WemProject : public TestComponent
{
    Q_OBJECT
public:
    explicit WemProject(QObject *parent = nullptr) : TestComponent(parent) {}
};

// Logs the order in which the provider is read and written.
class OrderLoggingProvider : public FakeTagProvider
{
public:
    // One entry per call, such as "read 0" or "write 1 6". Tags appear by index, which follows the
    // order of the addTag() calls, starting at 0.
    QStringList log;
    int readValue(int index) override
    {
        log << QStringLiteral("read %1").arg(index);
        return FakeTagProvider::readValue(index);
    }
    // Logs first and then hands on to the base, so writes() still records the same write with its
    // tag name.
    void writeValue(int index, int value) override
    {
        log << QStringLiteral("write %1 %2").arg(index).arg(value);
        FakeTagProvider::writeValue(index, value);
    }
};

// Answers "tag list not loaded" to the first look-ups although it says it is ready, as a
// provider does in the moment between its link coming up and its list arriving.
class LateListProvider : public FakeTagProvider
{
public:
    // Counts look-ups, not ticks: a machine with three tags uses up three of these answers in a
    // single refresh.
    int notLoadedAnswers = 0;
    int tagIndex(QString name) override
    {
        if (notLoadedAnswers > 0) {
            --notLoadedAnswers;
            FakeTagProvider::tagIndex(name); // counted as a look-up
            return TagsNotLoaded;
        }
        return FakeTagProvider::tagIndex(name);
    }
};

// Logs its refreshes, to show the order within one controller tick.
class LoggingMachine : public TestMachine
{
public:
    // Belongs to the test, which can give the same list to several objects to get one common
    // order. Null means that nothing is logged.
    QStringList *sharedLog = nullptr;
    void refreshState() override
    {
        if (sharedLog)
            *sharedLog << objectName();
        // The real refresh still has to run, as the test that uses this class also checks a value
        // read by it.
        TestMachine::refreshState();
    }
};

// These three names must match what the machine composes from Plant's settings: path "Line", then
// ".TEST_", then the tag name "K1" give the base "Line.TEST_K1", to which each binding adds its
// own ending. With another path or name the look-ups would miss these tags.
const QString sostName = QStringLiteral("Line.TEST_K1_Sost");
const QString controlName = QStringLiteral("Line.TEST_K1_Control");
const QString channelName = QStringLiteral("Line.TEST_K1_Channel1");

// root (no equipment) > eq (project) > A > B > U (unit) > M (machine), each added as a
// project adds it, and beside the equipment two tag providers, a component that is no
// provider and a provider without current tags.
struct Plant
{
    // Held by value, while the other members are created on the heap and hung below it by the
    // constructor.
    WemProject root;
    EquipmentProject *eq = new EquipmentProject;
    EquipmentGroup *a = new EquipmentGroup;
    EquipmentGroup *b = new EquipmentGroup;
    EquipmentUnit *u = new EquipmentUnit;
    TestMachine *m;
    FakeTagProvider *p1 = new FakeTagProvider;
    FakeTagProvider *p2 = new FakeTagProvider;
    TestComponent *foreign = new TestComponent;
    FakeProcessServer *noTags = new FakeProcessServer;

    // A test can pass a machine of a derived class, such as LoggingMachine; it takes the same
    // place below U as the default one.
    explicit Plant(TestMachine *machine = new TestMachine)
        : m(machine)
    {
        root.setObjectName("root");
        eq->setObjectName("eq");
        a->setObjectName("A");
        b->setObjectName("B");
        u->setObjectName("U");
        m->setObjectName("M");
        p1->setObjectName("P1");
        p2->setObjectName("P2");
        foreign->setObjectName("foreign");
        noTags->setObjectName("noTags");
        // addChild() tells whether the parent accepts the child, so these checks also confirm the
        // nesting on which the tests rely.
        QVERIFY(root.addChild(eq));
        QVERIFY(eq->addChild(a));
        QVERIFY(a->addChild(b));
        QVERIFY(b->addChild(u));
        QVERIFY(u->addChild(m));
        for (Component *c : std::initializer_list<Component *>{p1, p2, foreign, noTags})
            QVERIFY(root.addChild(c));
        // Only the project gets a path here. A, B, U and M have none of their own, so the machine
        // has to climb all the way to eq to find "Line".
        m->setTagName("K1");
        eq->setTagPath("Line");
    }

    // Turns the short codes of the data tables into links. A code not listed here, the empty one
    // included, gives an empty link, which stands for a level that links nothing.
    WemLink link(const QString &code)
    {
        if (code == "P1")
            return WemLink(p1);
        if (code == "P2")
            return WemLink(p2);
        if (code == "foreign")
            return WemLink(foreign);
        if (code == "noTags")
            return WemLink(noTags);
        // Makes a link whose target has already been destroyed. This is a different case from an
        // empty link, although the search is expected to go on to the parent in both.
        if (code == "dead") {
            auto *doomed = new FakeTagProvider(&root);
            WemLink dead(doomed);
            delete doomed;
            return dead;
        }
        return WemLink();
    }

    // No provider becomes an empty string, so a table row can expect "none" simply as "".
    QString nameOf(const QObject *provider) const { return provider ? provider->objectName() : QString(); }

    // The tags of machine M under the path "Line" in P1.
    void addMachineTags(bool withChannel = true)
    {
        // The order of these calls fixes the indexes the tests expect: Sost 0, Control 1, Channel1
        // 2. Without the channel the machine has exactly one tag that the provider does not know.
        p1->addTag(sostName, IWemCurrentTag::TagInt, 1);
        p1->addTag(controlName, IWemCurrentTag::TagInt, 7);
        if (withChannel)
            p1->addTag(channelName, IWemCurrentTag::TagInt, 0x0305);
    }

    // Starts the project as the project root does: components first, then the controller.
    void run(ProcessController &controller)
    {
        // Hands the controller down the tree, which is how the machine comes to be refreshed.
        // Started with a null controller it would still find its provider, but no tick would reach
        // it.
        root.start(&controller);
        controller.start();
    }
};

// Moves the program's clock instead of waiting. The tests count on one refresh of the machine per
// call: the look-up and read counts they expect are worked out per tick.
void tick()
{
    WemClock::advance(1000);
}

// Flattens each record to "tag|message", so a problem without a tag starts with the bar. A record
// of another component, or one with details, adds an extra "wrong record" line, which makes the
// comparison with the expected list fail.
QStringList problemTexts(const QList<ComponentProblem> &problems, const QString &component)
{
    QStringList texts;
    for (const ComponentProblem &p : problems) {
        if (p.component != component || !p.details.isEmpty())
            texts << QStringLiteral("wrong record %1 %2").arg(p.component, p.details);
        texts << p.tag + "|" + p.message;
    }
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data only fills the table
// for the slot of the same name without that ending, which then runs once per row and builds its
// objects anew each time.
class TestEqBase : public QObject
{
    Q_OBJECT
private slots:
    // --- Inheritance of the addressing ---

    void addressingComesFromTheNearestAncestorThatSetsIt_data()
    {
        // An empty cell means that the level sets nothing. The table holds only paths; the test
        // derives a root from each of them, so every row checks the inheritance of both.
        QTest::addColumn<QString>("eqValue");
        QTest::addColumn<QString>("aValue");
        QTest::addColumn<QString>("bValue");
        QTest::addColumn<QString>("uValue");
        QTest::addColumn<QString>("mValue");
        QTest::addColumn<bool>("foreignBetweenBAndU");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own value") << "E" << "A" << "B" << "U" << "M" << false << "M";
        QTest::newRow("empty own takes the unit's") << "E" << "A" << "B" << "U" << "" << false << "U";
        QTest::newRow("empty unit and group go on up") << "E" << "A" << "" << "" << "" << false << "A";
        QTest::newRow("nearest wins") << "" << "A" << "B" << "" << "" << false << "B";
        QTest::newRow("only the project sets it") << "E" << "" << "" << "" << "" << false << "E";
        QTest::newRow("nobody sets it") << "" << "" << "" << "" << "" << false << "";
        // M and U are empty, and the next parent is the foreign component. The climb ends there
        // with an empty result, although B and A above it do have values.
        QTest::newRow("climb stops at a component that is no equipment")
            << "E" << "A" << "B" << "" << "" << true << "";
        QTest::newRow("values below the foreign component still count")
            << "E" << "A" << "B" << "U" << "" << true << "U";
    }

    void addressingComesFromTheNearestAncestorThatSetsIt()
    {
        QFETCH(QString, eqValue);
        QFETCH(QString, aValue);
        QFETCH(QString, bValue);
        QFETCH(QString, uValue);
        QFETCH(QString, mValue);
        QFETCH(bool, foreignBetweenBAndU);
        QFETCH(QString, expected);

        Plant plant;
        const QList<QPair<EqBase *, QString>> levels{
            {plant.eq, eqValue}, {plant.a, aValue}, {plant.b, bValue}, {plant.u, uValue}, {plant.m, mValue}};
        // Every level is set, even to an empty value. This also overwrites the "Line" that Plant
        // gave the project, without which the row "nobody sets it" would find a path.
        for (const auto &level : levels) {
            level.first->setTagPath(level.second);
            // The added "r" keeps root and path apart, so a mix-up of the two would show. An empty
            // value stays empty, because a bare "r" would count as a set root and stop the climb.
            level.first->setTagRoot(level.second.isEmpty() ? QString() : level.second + "r");
        }
        if (foreignBetweenBAndU) {
            // No equipment class accepts a foreign parent, so the Qt parent is set directly:
            // the climb follows Qt parents.
            plant.u->detachFromParent();
            plant.foreign->detachFromParent();
            plant.foreign->setParent(plant.b);
            plant.u->setParent(plant.foreign);
        }
        QCOMPARE(plant.m->effectiveTagPath(), expected);
        QCOMPARE(plant.m->effectiveTagRoot(), expected.isEmpty() ? QString() : expected + "r");
    }

    void providerComesFromTheNearestLinkThatLives_data()
    {
        // Three kinds of link behave differently here. An empty or a dead link lets the search go
        // on to the parent, while a living link to something that is no provider ends it with no
        // result. B has no column because it never gets a link.
        QTest::addColumn<QString>("eqLink");
        QTest::addColumn<QString>("aLink");
        QTest::addColumn<QString>("uLink");
        QTest::addColumn<QString>("mLink");
        QTest::addColumn<bool>("foreignBetweenBAndU");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own link") << "P2" << "" << "" << "P1" << false << "P1";
        QTest::newRow("unit's link") << "P1" << "" << "P2" << "" << false << "P2";
        QTest::newRow("nearest ancestor's link") << "" << "P1" << "P2" << "" << false << "P2";
        QTest::newRow("project's link") << "P1" << "" << "" << "" << false << "P1";
        QTest::newRow("link to no provider gives none despite the parent's")
            << "" << "P1" << "" << "foreign" << false << "";
        QTest::newRow("unit linked to no provider gives none to its devices")
            << "P1" << "" << "foreign" << "" << false << "";
        QTest::newRow("dead link falls back to the parent's") << "" << "P1" << "" << "dead" << false << "P1";
        QTest::newRow("climb stops at a component that is no equipment")
            << "P1" << "P1" << "" << "" << true << "";
        QTest::newRow("nobody links") << "" << "" << "" << "" << false << "";
    }

    void providerComesFromTheNearestLinkThatLives()
    {
        QFETCH(QString, eqLink);
        QFETCH(QString, aLink);
        QFETCH(QString, uLink);
        QFETCH(QString, mLink);
        QFETCH(bool, foreignBetweenBAndU);
        QFETCH(QString, expected);

        Plant plant;
        plant.eq->setDataProvider(plant.link(eqLink));
        plant.a->setDataProvider(plant.link(aLink));
        plant.u->setDataProvider(plant.link(uLink));
        plant.m->setDataProvider(plant.link(mLink));
        if (foreignBetweenBAndU) {
            plant.u->detachFromParent();
            plant.foreign->detachFromParent();
            plant.foreign->setParent(plant.b);
            plant.u->setParent(plant.foreign);
        }
        // The result is compared by object name, so getting P2 where P1 is expected fails just as
        // getting none does.
        QCOMPARE(plant.nameOf(plant.m->effectiveDataProvider()), expected);
    }

    void providerIsAPropertyByName()
    {
        Plant plant;
        // setProperty() returns true only for a property declared in the class. For an unknown
        // name Qt would create a dynamic property and return false, so the check proves that
        // "dataProvider" is declared and takes a WemLink.
        QVERIFY(plant.m->setProperty("dataProvider", QVariant::fromValue(WemLink(plant.p2))));
        QCOMPARE(plant.m->property("dataProvider").value<WemLink>().object(), plant.p2);
        QVERIFY(plant.m->setProperty("tagPath", "X.Y"));
        QCOMPARE(plant.m->effectiveTagPath(), QString("X.Y"));
        // Equipment belongs to group 0, which is refreshed ahead of the probes' groups 1 and 2 in
        // equipmentIsRefreshedBeforeTheOtherGroups().
        QCOMPARE(plant.m->refreshGroup(), 0);
    }

    // --- Tag names ---

    void tagBaseReplacesTheRootCharacterEverywhere_data()
    {
        // The prefix brings its own dot, which is why an empty path leaves a name that starts with
        // one. In the second row "Line^", ".MCHB_" and "K^" are joined and each "^" becomes "2",
        // giving "Line2.MCHB_K2". With "#" as the root character a "^" is an ordinary character
        // and stays.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QChar>("rootChar");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Line" << "" << ".MCHB_" << "K1" << QChar('^') << "Line.MCHB_K1";
        QTest::newRow("root in name and path") << "Line^" << "2" << ".MCHB_" << "K^" << QChar('^') << "Line2.MCHB_K2";
        QTest::newRow("empty path starts with a dot") << "" << "" << ".MDTA_" << "T1" << QChar('^') << ".MDTA_T1";
        QTest::newRow("empty root removes the character") << "Line" << "" << ".MCHB_" << "K^1" << QChar('^') << "Line.MCHB_K1";
        QTest::newRow("other root character") << "Line" << "7" << ".MDTA_" << "T#^" << QChar('#') << "Line.MDTA_T7^";
        QTest::newRow("root of several characters") << "S^" << "Silo4" << ".MDTA_" << "L" << QChar('^') << "SSilo4.MDTA_L";
    }

    void tagBaseReplacesTheRootCharacterEverywhere()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(QString, prefix);
        QFETCH(QString, name);
        QFETCH(QChar, rootChar);
        QFETCH(QString, expected);
        QCOMPARE(composeTagBase(path, root, prefix, name, rootChar), expected);
    }

    void composedNameReplacesTheRootCharacterOnlyInTheName_data()
    {
        // Unlike composeTagBase(), this function adds the dot itself and leaves the path as it is:
        // "Line^" and "Pump^" with root "2" give "Line^.Pump2", not "Line2.Pump2".
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Line" << "" << "K1" << "Line.K1";
        QTest::newRow("root in name") << "Line" << "2" << "BTN_Pump^" << "Line.BTN_Pump2";
        QTest::newRow("root character in the path stays") << "Line^" << "2" << "Pump^" << "Line^.Pump2";
        QTest::newRow("empty path") << "" << "" << "K1" << ".K1";
    }

    void composedNameReplacesTheRootCharacterOnlyInTheName()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(composeTagName(path, root, name, QChar('^')), expected);
    }

    void semicolonMarksAnAbsoluteName_data()
    {
        // The mark counts wherever it stands in the name, and stripping removes every one: ";A;B;"
        // becomes "AB".
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("relative") << "K1" << false << "K1";
        QTest::newRow("trailing mark") << "Line.K1;" << true << "Line.K1";
        QTest::newRow("several marks") << ";A;B;" << true << "AB";
        QTest::newRow("empty") << "" << false << "";
    }

    void semicolonMarksAnAbsoluteName()
    {
        QFETCH(QString, name);
        QFETCH(bool, absolute);
        QFETCH(QString, stripped);
        QCOMPARE(isAbsoluteTagName(name), absolute);
        QCOMPARE(stripAbsoluteMark(name), stripped);
    }

    // Path and root are inherited separately: the path "Plant.^" comes from A and hides the
    // project's "Line", the root "L3" comes from B. Path and name "M^x" both take the root, so the
    // base is "Plant.L3.TEST_ML3x" and the tag looked up is that base with "_Sost".
    void deviceLooksUpTheNamesOfItsEffectiveAddressing()
    {
        Plant plant;
        plant.a->setTagPath("Plant.^");
        plant.b->setTagRoot("L3");
        plant.m->setTagName("M^x");
        plant.p1->addTag("Plant.L3.TEST_ML3x_Sost", IWemCurrentTag::TagInt, 4);
        plant.eq->setDataProvider(WemLink(plant.p1));
        ProcessController controller;
        plant.run(controller);
        // The base is already composed by run(), before the first tick needs it.
        QCOMPARE(plant.m->cachedTagBase(), QString("Plant.L3.TEST_ML3x"));
        tick();
        QCOMPARE(plant.m->sost.index, 0);
        QCOMPARE(plant.m->sost.value, 4);

        // A changed name counts from the next start on.
        plant.m->setTagName("Other");
        tick();
        QCOMPARE(plant.m->cachedTagBase(), QString("Plant.L3.TEST_ML3x"));
        // tagBase() composes the name from the present settings, whereas cachedTagBase() keeps the
        // one the running bindings were looked up with.
        QCOMPARE(plant.m->tagBase(), QString("Plant.L3.TEST_Other"));
        QCOMPARE(plant.m->sost.value, 4);
    }

    // --- The binding protocol ---

    void eachTagIsLookedUpOnceAndReadEveryTick()
    {
        // Separates the two costs of a binding: a look-up happens once per tag, a read at each
        // tick. Sost and Control are read and the channel is not, so the first tick makes three
        // look-ups and two reads.
        Plant plant;
        plant.addMachineTags();
        plant.eq->setDataProvider(WemLink(plant.p1));
        ProcessController controller;
        plant.run(controller);

        tick();
        QCOMPARE(plant.p1->lookupCount(), 3);
        QCOMPARE(plant.m->sost.index, 0);
        QCOMPARE(plant.m->control.index, 1);
        QCOMPARE(plant.m->channel.index, 2);
        QCOMPARE(plant.m->sost.value, 1);
        QCOMPARE(plant.m->control.value, 7);
        // The channel tag is only looked up.
        QCOMPARE(plant.m->channel.value, 0);
        QCOMPARE(plant.p1->readCount(), 2);

        // Three more ticks with two reads each bring the count from 2 to 8, while the look-ups
        // stay at 3. The run state follows the Sost value within the same tick.
        for (int i = 2; i <= 4; ++i) {
            plant.p1->setValue(sostName, i);
            tick();
            QCOMPARE(plant.m->sost.value, i);
            QCOMPARE(plant.m->runState(), i);
        }
        QCOMPARE(plant.p1->lookupCount(), 3);
        QCOMPARE(plant.p1->readCount(), 8);
    }

    // A queued value waits in the binding until the next refresh, and a later one replaces it. The
    // write follows the read of the same tag, so for that tick the binding still shows the old
    // value.
    void queuedWriteGoesOutRightAfterTheNextRead()
    {
        auto *provider = new OrderLoggingProvider;
        Plant plant;
        provider->setObjectName("ordered");
        QVERIFY(plant.root.addChild(provider));
        provider->addTag(sostName, IWemCurrentTag::TagInt, 1);
        provider->addTag(controlName, IWemCurrentTag::TagInt, 7);
        provider->addTag(channelName, IWemCurrentTag::TagInt);
        plant.m->setDataProvider(WemLink(provider));
        ProcessController controller;
        plant.run(controller);
        tick();

        plant.m->queueControl(5);
        plant.m->queueControl(6);
        QVERIFY(provider->writes().isEmpty());
        // Drops the entries of the first tick, so that the list compared below holds exactly one
        // refresh.
        provider->log.clear();
        tick();
        // Only the last value queued before the tick, sent right after the read.
        QCOMPARE(provider->log, QStringList({"read 0", "read 1", "write 1 6"}));
        QCOMPARE(provider->writes().size(), 1);
        QCOMPARE(provider->writes().at(0).name, controlName);
        QCOMPARE(provider->writes().at(0).value, QVariant(6));
        // The value read before the write; the written one shows when the peer reports it.
        QCOMPARE(plant.m->control.value, 7);
        QVERIFY(!plant.m->control.writePending);

        // Plays the peer reporting the new value. It changes the tag without counting as a write,
        // so writes() still holds one entry afterwards.
        provider->setValue(controlName, 6);
        tick();
        QCOMPARE(plant.m->control.value, 6);
        QCOMPARE(provider->writes().size(), 1);
    }

    // Queues directly on the bindings, since queueControl() reaches only the control tag. Both
    // tags exist in the provider, so a missing tag cannot be what holds the write back, and the
    // second tick would show one that goes out late.
    void readOnlyTagsAreNeverWritten()
    {
        Plant plant;
        plant.addMachineTags();
        plant.eq->setDataProvider(WemLink(plant.p1));
        ProcessController controller;
        plant.run(controller);
        plant.m->sost.queueWrite(9);
        plant.m->channel.queueWrite(9);
        tick();
        tick();
        QVERIFY(plant.p1->writes().isEmpty());
    }

    // The provider turns unready between the queueing and the tick, so the value 3 never meets a
    // ready provider. The reset takes index, value and queued write together; an old command
    // therefore cannot go out once the connection is back.
    void providerNotReadyResetsEveryBindingAndDropsQueuedWrites()
    {
        Plant plant;
        plant.addMachineTags();
        plant.eq->setDataProvider(WemLink(plant.p1));
        ProcessController controller;
        plant.run(controller);
        tick();
        QCOMPARE(plant.m->sost.value, 1);

        plant.m->queueControl(3);
        plant.p1->setReady(false);
        tick();
        for (EqTagBinding *binding : {&plant.m->sost, &plant.m->control, &plant.m->channel}) {
            QCOMPARE(binding->index, int(EqTagBinding::NotLookedUp));
            QCOMPARE(binding->value, 0);
            QVERIFY(!binding->writePending);
        }
        QCOMPARE(plant.m->runState(), 0);

        // Back again: every tag is looked up anew; the dropped write stays dropped.
        plant.p1->resetCounters();
        // With the counters set to zero just before, the three look-ups below all belong to the
        // recovery.
        plant.p1->setReady(true);
        tick();
        QCOMPARE(plant.p1->lookupCount(), 3);
        QCOMPARE(plant.m->sost.value, 1);
        QVERIFY(plant.p1->writes().isEmpty());
    }

    // Here the provider is unready from the beginning, so no tag has been looked up when the value
    // is queued. The queueing comes after run() because a start would clear it anyway, and the
    // test would then prove nothing about the tick.
    void valueQueuedWhileNotReadyIsNeverWritten()
    {
        Plant plant;
        plant.addMachineTags();
        plant.eq->setDataProvider(WemLink(plant.p1));
        plant.p1->setReady(false);
        ProcessController controller;
        plant.run(controller);
        plant.m->queueControl(4);
        tick();
        plant.p1->setReady(true);
        tick();
        tick();
        QVERIFY(plant.p1->writes().isEmpty());
    }

    // Absent and NotLookedUp are different states: the first is a final answer that later ticks do
    // not question, the second asks for a look-up at the next tick. A tag added while the provider
    // stays ready therefore remains unnoticed.
    void absentTagIsNotLookedUpAgainUntilAReset()
    {
        Plant plant;
        plant.addMachineTags(false);
        plant.eq->setDataProvider(WemLink(plant.p1));
        ProcessController controller;
        plant.run(controller);
        tick();
        QCOMPARE(plant.m->channel.index, int(EqTagBinding::Absent));

        plant.p1->addTag(channelName);
        plant.p1->resetCounters();
        tick();
        tick();
        QCOMPARE(plant.p1->lookupCount(), 0);
        QCOMPARE(plant.m->channel.index, int(EqTagBinding::Absent));

        // The provider drops out and comes back: now it is found.
        plant.p1->setReady(false);
        tick();
        plant.p1->setReady(true);
        tick();
        // The channel was added after Sost and Control, hence index 2.
        QCOMPARE(plant.m->channel.index, 2);
    }

    // Only Sost exists, so the control tag is absent and has no index to write to. Its value stays
    // queued tick after tick, and the reset then discards it instead of sending it.
    void writeQueuedForAnAbsentTagWaitsUntilAReset()
    {
        Plant plant;
        plant.p1->addTag(sostName);
        plant.eq->setDataProvider(WemLink(plant.p1));
        ProcessController controller;
        plant.run(controller);
        tick();
        QCOMPARE(plant.m->control.index, int(EqTagBinding::Absent));
        plant.m->queueControl(8);
        tick();
        tick();
        QVERIFY(plant.m->control.writePending);
        QVERIFY(plant.p1->writes().isEmpty());

        plant.p1->setReady(false);
        tick();
        QVERIFY(!plant.m->control.writePending);
    }

    // "Not loaded" must not be taken for "absent", or the tags would stay unbound although the
    // list arrives a moment later. The binding stays NotLookedUp and reads nothing in that tick.
    void tagListNotLoadedIsAskedAgainAtTheNextTick()
    {
        auto *provider = new LateListProvider;
        Plant plant;
        QVERIFY(plant.root.addChild(provider));
        provider->addTag(sostName, IWemCurrentTag::TagInt, 2);
        provider->addTag(controlName);
        provider->addTag(channelName);
        // One answer for each of the three tags, so the whole first tick fails. All three are
        // asked even after the first refusal, and the second tick asks them again: 3 and then 6
        // look-ups.
        provider->notLoadedAnswers = 3;
        plant.m->setDataProvider(WemLink(provider));
        ProcessController controller;
        plant.run(controller);

        tick();
        QCOMPARE(provider->lookupCount(), 3);
        QCOMPARE(plant.m->sost.index, int(EqTagBinding::NotLookedUp));
        QCOMPARE(plant.m->sost.value, 0);
        tick();
        QCOMPARE(provider->lookupCount(), 6);
        QCOMPARE(plant.m->sost.index, 0);
        QCOMPARE(plant.m->sost.value, 2);
    }

    // The start alone does the reset, as no tick runs between it and the checks.
    void startResetsTheBindings()
    {
        Plant plant;
        plant.addMachineTags();
        plant.eq->setDataProvider(WemLink(plant.p1));
        ProcessController controller;
        plant.run(controller);
        tick();
        plant.m->queueControl(1);
        plant.m->start(nullptr);
        QCOMPARE(plant.m->sost.index, int(EqTagBinding::NotLookedUp));
        QCOMPARE(plant.m->sost.value, 0);
        QVERIFY(!plant.m->control.writePending);
    }

    // The link leads to a living object that offers no current tags, which has the same effect as
    // no provider. P1 does hold the matching tags, and its zero counters show that the machine
    // does not turn to it.
    void withoutProviderNothingIsReadAndEveryTickResets()
    {
        Plant plant;
        plant.addMachineTags();
        plant.m->setDataProvider(WemLink(plant.noTags));
        ProcessController controller;
        plant.run(controller);
        plant.m->queueControl(2);
        tick();
        QCOMPARE(plant.m->sost.index, int(EqTagBinding::NotLookedUp));
        QVERIFY(!plant.m->control.writePending);
        QCOMPARE(plant.p1->lookupCount(), 0);
        QCOMPARE(plant.p1->readCount(), 0);
    }

    void providerDestroyedWhileRunningIsNoLongerAsked()
    {
        Plant plant;
        plant.addMachineTags();
        plant.eq->setDataProvider(WemLink(plant.p1));
        ProcessController controller;
        plant.run(controller);
        tick();
        QCOMPARE(plant.m->sost.value, 1);
        // A QObject removes itself from its parent when destroyed, so the root will not delete it
        // a second time. The pointer is cleared because it no longer leads to an object.
        delete plant.p1;
        plant.p1 = nullptr;
        tick();
        QCOMPARE(plant.m->sost.index, int(EqTagBinding::NotLookedUp));
        // Kind 2 asks for the missing provider only. That problem concerns no single tag, so
        // nothing stands before the bar.
        QCOMPARE(problemTexts(plant.m->problems(2), plant.m->fullName()), QStringList("|не указан DataProvider"));
    }

    // --- Registration ---

    void equipmentIsRefreshedBeforeTheOtherGroups()
    {
        // Declared ahead of the plant and the probes, so the list outlives all the objects that
        // hold a pointer to it.
        QStringList log;
        auto *machine = new LoggingMachine;
        machine->sharedLog = &log;
        Plant plant(machine);
        plant.addMachineTags();
        plant.eq->setDataProvider(WemLink(plant.p1));
        // The probes use groups 2 and 1 and start in that order, with the equipment last. The
        // expected log is exactly the reverse, so the order of registration cannot produce it by
        // chance.
        RefreshProbe visual(2);
        visual.setObjectName("visual");
        visual.sharedLog = &log;
        RefreshProbe second(1);
        second.setObjectName("second");
        second.sharedLog = &log;

        ProcessController controller;
        // Registered before the equipment, refreshed after it.
        visual.start(&controller);
        second.start(&controller);
        plant.run(controller);
        tick();
        QCOMPARE(log, QStringList({"M", "second", "visual"}));
        QCOMPARE(machine->sost.value, 1);
    }

    // Finding the provider and being refreshed by the controller are separate results of a start.
    // Without a controller only the first takes place.
    void objectStartedWithoutControllerIsNotRefreshed()
    {
        Plant plant;
        plant.addMachineTags();
        plant.eq->setDataProvider(WemLink(plant.p1));
        ProcessController controller;
        plant.root.start(nullptr);
        controller.start();
        tick();
        QCOMPARE(plant.m->sost.index, int(EqTagBinding::NotLookedUp));
        // It still has its provider: a refresh of its own reads.
        plant.m->refreshState();
        QCOMPARE(plant.m->sost.value, 1);
    }

    // The project holds a living provider link and is started like the machine, yet it reports no
    // problems and has nothing to refresh.
    void foldersHoldNoTagsAndAreNotRefreshed()
    {
        Plant plant;
        plant.eq->setDataProvider(WemLink(plant.p1));
        ProcessController controller;
        plant.run(controller);
        for (Component *folder : std::initializer_list<Component *>{plant.eq, plant.a, plant.u}) {
            QCOMPARE(folder->refreshGroup(), 0);
            QVERIFY(folder->problems(0).isEmpty());
            // indexOfSlot() also searches the base classes, so -1 means that the slot is neither
            // declared nor inherited.
            QCOMPARE(folder->metaObject()->indexOfSlot("refreshState()"), -1);
        }
    }

    // --- Problems ---

    void problemsReportTheRunTimeState_data()
    {
        // The kind selects what is listed: 0 gives lost tags and a missing provider, 2 only the
        // missing provider, 3 only lost tags, and 1 or an unknown number such as 7 nothing.
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        const QString lost = channelName + "|Тэг потерян";
        const QString noProvider = "|не указан DataProvider";
        QTest::newRow("lost tag, kind 0") << "P1" << true << 0 << QStringList{lost};
        QTest::newRow("lost tag, kind 3") << "P1" << true << 3 << QStringList{lost};
        QTest::newRow("kind 2 never lists lost tags") << "P1" << true << 2 << QStringList{};
        QTest::newRow("kind 1 is empty") << "P1" << true << 1 << QStringList{};
        QTest::newRow("unknown kind is empty") << "" << true << 7 << QStringList{};
        QTest::newRow("no provider, kind 0") << "" << true << 0 << QStringList{noProvider};
        QTest::newRow("no provider, kind 2") << "" << true << 2 << QStringList{noProvider};
        QTest::newRow("kind 3 never lists the provider") << "" << true << 3 << QStringList{};
        QTest::newRow("provider without current tags") << "noTags" << true << 0 << QStringList{noProvider};
        QTest::newRow("link to no provider") << "foreign" << true << 0 << QStringList{noProvider};
        // The link to P1 is set, but the machine takes up its provider at start. Until then it
        // reports none, and it cannot report the lost channel because nothing has been looked up.
        QTest::newRow("never started") << "P1" << false << 0 << QStringList{noProvider};
    }

    void problemsReportTheRunTimeState()
    {
        QFETCH(QString, link);
        QFETCH(bool, started);
        QFETCH(int, kind);
        QFETCH(QStringList, expected);

        Plant plant;
        // Leaves out the channel tag, so that every row with a working provider has exactly one
        // lost tag to report or to hide.
        plant.addMachineTags(false);
        plant.m->setDataProvider(plant.link(link));
        ProcessController controller;
        if (started) {
            plant.run(controller);
            tick();
        }
        QCOMPARE(problemTexts(plant.m->problems(kind), plant.m->fullName()), expected);
    }

    // --- Channel maps ---

    void ioModuleChannelsEmptiesTheListAndAsksTheProvider()
    {
        // The plant is never started here, so the machine has to find the provider at the moment
        // of the call, by climbing to the link of its unit.
        Plant plant;
        // The words are separated by spaces: the first names the module, the others are its
        // channels, and "K1:in" stays in one piece.
        plant.p1->addTag("SYSTEM.CHANNELMAP.0", IWemCurrentTag::TagString, "DIO4 K1:in K2");
        plant.u->setDataProvider(WemLink(plant.p1));

        // The old entry shows that the call replaces the content of the list and does not append
        // to it.
        QList<IOModChanMap *> maps{new IOModChanMap{"old", {}}};
        plant.m->ioModuleChannels(maps);
        QCOMPARE(maps.size(), 1);
        QCOMPARE(maps.at(0)->module, QString("DIO4"));
        QCOMPARE(maps.at(0)->channels, QStringList({"K1:in", "K2"}));

        // The list still holds the DIO4 entry at this point. Without a usable provider it is
        // emptied all the same, so a caller does not keep the map of an earlier provider.
        plant.u->setDataProvider(WemLink(plant.noTags));
        plant.m->ioModuleChannels(maps);
        QVERIFY(maps.isEmpty());
    }
};

// The moc file is included below because classes with Q_OBJECT are defined in this source file and
// not in a header.
WEM_TEST_MAIN(TestEqBase)
#include "tst_eqbase.moc"
