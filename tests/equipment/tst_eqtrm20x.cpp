/*
 * Checks a TRM20x regulator against a fake tag provider: how it finds and reads its six tags,
 * scales two measured values, judges limits, reports problems and declares settings rows. The
 * usual test builds a Plant, adds tags to its provider, starts the regulator and refreshes it by
 * hand. The cycle has two steps: one refresh finds a tag's index and a later one reads its value,
 * so a value is expected only after two refreshes. Signal spies are created after those refreshes,
 * so they count only what the tested call emits.
 */
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "equipment/eqdynamicparameter.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqtrm20x.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "tests/support/faketagprovider.h"

#include <memory>

namespace {

// Logs the names looked up, in order.
class LookUpLoggingProvider : public FakeTagProvider
{
public:
    QStringList names;
    int tagIndex(QString name) override
    {
        // Logged before the lookup, so names the provider does not have are recorded too.
        names << name;
        return FakeTagProvider::tagIndex(name);
    }
};

const QString pv1Name = QStringLiteral("Line.TRM1_LvoP.PV1");
const QString pv2Name = QStringLiteral("Line.TRM1_LvoP.PV2");
const QString errorName = QStringLiteral("Line.TRM1_SYSTEM.ErrorFlag");
const QString netAddrName = QStringLiteral("Line.TRM1_SYSTEM.NetAddr");
const QString overName = QStringLiteral("Lim.Over");
const QString belowName = QStringLiteral("Lim.Below");

// A regulator "R" with tagName "TRM1_" in unit "U" under a group with the path "Line",
// reading P; the limits are the tags "Lim.Over" and "Lim.Below".
struct Plant
{
    // The group is a plain member and the other two are heap objects that pass to their parents
    // through addChild(), so Plant has no delete of its own.
    EquipmentGroup group;
    EquipmentUnit *unit = new EquipmentUnit;
    EqTRM20x *trm = new EqTRM20x;
    LookUpLoggingProvider provider;

    Plant()
    {
        // The three object names make up the full name "G/U/R" that the problem rows and the
        // search tests expect.
        group.setObjectName("G");
        unit->setObjectName("U");
        trm->setObjectName("R");
        group.setTagPath("Line");
        group.setDataProvider(WemLink(&provider));
        QVERIFY(group.addChild(unit));
        QVERIFY(unit->addChild(trm));
        // With the group's path this gives the tag base "Line.TRM1_", the common start of the four
        // names the regulator builds itself.
        trm->setTagName("TRM1_");
        trm->setVOverName(overName);
        trm->setVBellowName(belowName);
    }

    // Values left out are 0, which is also what an unread tag holds. A test that must tell read
    // from unread has to pass other values; the network address is fixed at 16 for that reason.
    void addAllTags(int pv1 = 0, int pv2 = 0, int error = 0, int over = 0, int below = 0)
    {
        provider.addTag(pv1Name, IWemCurrentTag::TagInt, pv1);
        provider.addTag(pv2Name, IWemCurrentTag::TagInt, pv2);
        provider.addTag(errorName, IWemCurrentTag::TagInt, error);
        provider.addTag(netAddrName, IWemCurrentTag::TagInt, 16);
        provider.addTag(overName, IWemCurrentTag::TagInt, over);
        provider.addTag(belowName, IWemCurrentTag::TagInt, below);
    }

    // Started, tags found, then read.
    void runTwice()
    {
        // No controller is passed, so nothing but the two calls below refreshes the regulator. The
        // first finds the tags, the second reads them; with one call each value would still be 0.
        trm->start(nullptr);
        trm->refreshState();
        trm->refreshState();
    }
};

QStringList problemTexts(const QList<ComponentProblem> &problems)
{
    QStringList texts;
    // An empty field leaves its bars side by side: a problem without tag and details reads
    // "G/U/R||text|".
    for (const ComponentProblem &p : problems)
        texts << p.component + "|" + p.tag + "|" + p.message + "|" + p.details;
    return texts;
}

} // namespace

class TestEqTRM20x : public QObject
{
    Q_OBJECT
private slots:
    void bindsItsSixTagsInRefreshOrder()
    {
        Plant plant;
        plant.addAllTags(1, 2, 0, 3, 4);
        // The base is already complete before start().
        QCOMPARE(plant.trm->tagBase(), QString("Line.TRM1_"));
        plant.trm->start(nullptr);
        plant.trm->refreshState();
        QCOMPARE(plant.provider.names, QStringList({netAddrName, errorName, pv1Name, pv2Name, overName, belowName}));
        // Found in this refresh, read only in the next.
        QCOMPARE(plant.trm->pv1Tag().value, 0);
        plant.trm->refreshState();
        // Still six: a tag that was found is not looked up again by the second refresh.
        QCOMPARE(plant.provider.names.size(), 6);
        QCOMPARE(plant.trm->netAddrTag().value, 16);
        QCOMPARE(plant.trm->pv1Tag().value, 1);
        QCOMPARE(plant.trm->pv2Tag().value, 2);
        QCOMPARE(plant.trm->upperLimitTag().value, 3);
        QCOMPARE(plant.trm->lowerLimitTag().value, 4);
        // Finding and reading must not write to the provider.
        QVERIFY(plant.provider.writes().isEmpty());
    }

    void tagBaseTakesTheRootEverywhere()
    {
        Plant plant;
        // The root id '^' stands for the root "S7" in the path and in the tag name alike: "^Plant"
        // becomes "S7Plant", "T^_" becomes "TS7_", and a dot joins them.
        plant.group.setTagPath("^Plant");
        plant.group.setTagRoot("S7");
        plant.trm->setTagRootId('^');
        plant.trm->setTagName("T^_");
        QCOMPARE(plant.trm->tagBase(), QString("S7Plant.TS7_"));
        plant.trm->start(nullptr);
        plant.trm->refreshState();
        // PV1 is third in the lookup order, after the network address and the error flag, hence
        // index 2. The provider has no tags here, but absent names are logged as well.
        QCOMPARE(plant.provider.names.at(2), QString("S7Plant.TS7_LvoP.PV1"));
        // The limit names are used as written.
        plant.trm->setVOverName("^Over");
        // This run adds six more names at indexes 6 to 11. The upper limit is fifth in the order,
        // so its name is at 6 + 4 = 10.
        plant.trm->start(nullptr);
        plant.trm->refreshState();
        QCOMPARE(plant.provider.names.at(10), QString("^Over"));
    }

    void runStateEmitsScaledValues_data()
    {
        QTest::addColumn<int>("pv1");
        QTest::addColumn<int>("pv2");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("emitted"); // empty: no signal
        // Integer division: 257 / 10 = 25 and 31 / 10 = 3, the remainder is dropped.
        QTest::newRow("one decimal place") << 257 << 31 << 10 << 0 << 1 << QList<int>{25, 3};
        // Both -15 / 10 and -19 / 10 give -1; rounding down would give -2 for each, and rounding
        // to nearest would give -2 for -19.
        QTest::newRow("truncated toward zero") << -15 << -19 << 10 << 0 << 1 << QList<int>{-1, -1};
        QTest::newRow("default divisor shows raw values") << 257 << -4 << 1 << 0 << 1 << QList<int>{257, -4};
        QTest::newRow("error flag: fault, nothing emitted") << 257 << 31 << 10 << 1 << 4 << QList<int>{};
        // The flag is tested against zero, not for being positive, so -2 is a fault too.
        QTest::newRow("any non-zero error") << 0 << 0 << 1 << -2 << 4 << QList<int>{};
    }

    void runStateEmitsScaledValues()
    {
        QFETCH(int, pv1);
        QFETCH(int, pv2);
        QFETCH(int, divisor);
        QFETCH(int, error);
        QFETCH(int, state);
        QFETCH(QList<int>, emitted);
        Plant plant;
        plant.trm->setIDecPnt(divisor);
        plant.addAllTags(pv1, pv2, error);
        plant.runTwice();
        // The spies come after both refreshes because runState() is what emits the values, besides
        // returning the state.
        QSignalSpy point1(plant.trm, &EqTRM20x::updateValuePnt1);
        QSignalSpy point2(plant.trm, &EqTRM20x::updateValuePnt2);
        QCOMPARE(plant.trm->runState(), state);
        // A fault has to suppress both signals, not just change the returned state.
        if (emitted.isEmpty()) {
            QCOMPARE(point1.count(), 0);
            QCOMPARE(point2.count(), 0);
            return;
        }
        QCOMPARE(point1.count(), 1);
        QCOMPARE(point2.count(), 1);
        QCOMPARE(point1.at(0).at(0).toInt(), emitted.at(0));
        QCOMPARE(point2.at(0).at(0).toInt(), emitted.at(1));
    }

    void limitsCompareScaledValuesWithRawLimits_data()
    {
        QTest::addColumn<int>("pv1");
        QTest::addColumn<int>("pv2");
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("below");
        QTest::addColumn<int>("over");
        QTest::addColumn<bool>("isBelow");
        QTest::addColumn<bool>("isAbove");
        // Only the measured value is divided: 257 / 10 = 25 is below 26, while the raw 257 would
        // be far above both limits.
        QTest::newRow("25 below 26") << 257 << 0 << 1 << 26 << 30 << true << false;
        // 260 / 10 = 26 equals the lower limit, and the lower comparison is strict.
        QTest::newRow("at the lower limit is not below") << 260 << 0 << 1 << 26 << 30 << false << false;
        // 300 / 10 = 30 equals the upper limit, and here equality already counts as above.
        QTest::newRow("at the upper limit is above") << 300 << 0 << 1 << 26 << 30 << false << true;
        // 400 / 10 = 40 is above 30. PV1 would give 25, which is below the lower limit, so both
        // expected results show which tag was read.
        QTest::newRow("point 2 reads PV2") << 257 << 400 << 2 << 26 << 30 << false << true;
        QTest::newRow("any other point reads PV2") << 257 << 100 << 0 << 26 << 30 << true << false;
    }

    void limitsCompareScaledValuesWithRawLimits()
    {
        QFETCH(int, pv1);
        QFETCH(int, pv2);
        QFETCH(int, point);
        QFETCH(int, below);
        QFETCH(int, over);
        QFETCH(bool, isBelow);
        QFETCH(bool, isAbove);
        Plant plant;
        plant.trm->setIDecPnt(10);
        // The upper limit comes before the lower one in this call, the reverse of the column
        // order.
        plant.addAllTags(pv1, pv2, 0, over, below);
        plant.runTwice();
        QCOMPARE(plant.trm->isBelowMin(point), isBelow);
        QCOMPARE(plant.trm->isAboveMax(point), isAbove);
    }

    // A limit the regulator has not read gives no limit state, whatever the value.
    void withoutALimitThereIsNoLimitState_data()
    {
        QTest::addColumn<bool>("overNamed");
        QTest::addColumn<bool>("overPresent");
        QTest::addColumn<bool>("belowNamed");
        QTest::addColumn<bool>("belowPresent");
        QTest::addColumn<int>("pv1");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<bool>("isBelow");
        QTest::addColumn<bool>("isAbove");
        // 500 / 10 = 50 would be above even a limit of 0, so an unnamed limit must not be taken as
        // 0.
        QTest::newRow("upper limit unnamed") << false << false << true << true << 500 << 2 << false << false;
        QTest::newRow("upper limit absent") << true << false << true << true << 500 << 2 << false << false;
        // -50 / 10 = -5 is the matching case for the lower limit: it would be below a limit of 0.
        QTest::newRow("lower limit unnamed") << true << true << false << false << -50 << 2 << false << false;
        QTest::newRow("lower limit absent") << true << true << true << false << -50 << 2 << false << false;
        // After one refresh the limits are found but still hold 0. The value is 0 as well, and 0
        // at an upper limit of 0 would count as above if having an index were enough.
        QTest::newRow("limits not read yet") << true << true << true << true << 0 << 1 << false << false;
        // 100 / 10 = 10 is below 26, so a missing upper limit does not switch off the lower one.
        QTest::newRow("the other limit still applies") << false << false << true << true << 100 << 2 << true
                                                       << false;
    }

    void withoutALimitThereIsNoLimitState()
    {
        QFETCH(bool, overNamed);
        QFETCH(bool, overPresent);
        QFETCH(bool, belowNamed);
        QFETCH(bool, belowPresent);
        QFETCH(int, pv1);
        QFETCH(int, refreshes);
        QFETCH(bool, isBelow);
        QFETCH(bool, isAbove);
        Plant plant;
        plant.trm->setIDecPnt(10);
        // Plant names both limits, so the unnamed case has to clear the name; the absent case
        // keeps the name and leaves out the tag.
        if (!overNamed)
            plant.trm->setVOverName(QString());
        if (!belowNamed)
            plant.trm->setVBellowName(QString());
        // The regulator's own tags are there in each row, so the limits alone decide the outcome.
        for (const QString &name : {pv1Name, pv2Name, errorName, netAddrName})
            plant.provider.addTag(name, IWemCurrentTag::TagInt, name == pv1Name ? pv1 : 0);
        if (overPresent)
            plant.provider.addTag(overName, IWemCurrentTag::TagInt, 30);
        if (belowPresent)
            plant.provider.addTag(belowName, IWemCurrentTag::TagInt, 26);
        plant.trm->start(nullptr);
        for (int i = 0; i < refreshes; ++i)
            plant.trm->refreshState();
        QCOMPARE(plant.trm->isBelowMin(1), isBelow);
        QCOMPARE(plant.trm->isAboveMax(1), isAbove);
    }

    void divisorBelowOneIsRefused_data()
    {
        QTest::addColumn<int>("given");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -10;
    }

    void divisorBelowOneIsRefused()
    {
        QFETCH(int, given);
        initClassLogger(QString());
        // The class is registered with the logger for warnings before the spy counts what is
        // logged under its name.
        classLogger()->addSender("EqTRM20x", WarningMessage);
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        EqTRM20x trm;
        QCOMPARE(trm.iDecPnt(), 1);
        // A valid value other than the default 1 goes in first. That shows a refused divisor keeps
        // the previous value instead of falling back to the default.
        trm.setIDecPnt(100);
        trm.setIDecPnt(given);
        QCOMPARE(trm.iDecPnt(), 100);
        QCOMPARE(trm.property("iDecPnt").toInt(), 100);
        // One message for two calls: the refusal logs, the accepted 100 does not.
        QCOMPARE(logged.count(), 1);
    }

    void valuesOfOtherTagTypesComeAsInts()
    {
        Plant plant;
        plant.trm->setIDecPnt(10);
        // 257.9 gives 25 after division whether it is first cut to 257 or rounded to 258, so the
        // test does not depend on which is done.
        plant.provider.addTag(pv1Name, IWemCurrentTag::TagDouble, 257.9);
        // Text that is no number counts as 0, and the state stays 1 rather than becoming a fault.
        plant.provider.addTag(pv2Name, IWemCurrentTag::TagString, "abc");
        plant.provider.addTag(errorName, IWemCurrentTag::TagBool, false);
        plant.runTwice();
        QSignalSpy point1(plant.trm, &EqTRM20x::updateValuePnt1);
        QSignalSpy point2(plant.trm, &EqTRM20x::updateValuePnt2);
        QCOMPARE(plant.trm->runState(), 1);
        QCOMPARE(point1.at(0).at(0).toInt(), 25);
        QCOMPARE(point2.at(0).at(0).toInt(), 0);
    }

    void absentTagsAreAskedAgainAndReported()
    {
        Plant plant;
        plant.trm->setVOverName(QString());
        plant.provider.addTag(pv1Name, IWemCurrentTag::TagInt, 5);
        plant.trm->start(nullptr);
        // Before the first refresh no tag has been looked up, so none counts as lost yet.
        QCOMPARE(problemTexts(plant.trm->problems(0)), QStringList());
        plant.trm->refreshState();
        // Network address lost: no row; empty limit name: a row with an empty tag.
        QCOMPARE(problemTexts(plant.trm->problems(0)),
                 QStringList({"G/U/R|" + pv2Name + "|Тэг потерян|", "G/U/R|" + errorName + "|Тэг потерян|",
                              "G/U/R||Тэг потерян|", "G/U/R|" + belowName + "|Тэг потерян|"}));
        // Mode 3 gives the same number of rows as the full check, mode 0; modes 1 and 2 give none
        // for lost tags.
        QCOMPARE(plant.trm->problems(3).size(), 4);
        QVERIFY(plant.trm->problems(1).isEmpty());
        QVERIFY(plant.trm->problems(2).isEmpty());

        // Every absent tag, the empty name too, is asked again at every refresh.
        plant.provider.names.clear();
        plant.trm->refreshState();
        // PV1 is missing from the list because it was found earlier; the other names keep their
        // lookup order.
        QCOMPARE(plant.provider.names, QStringList({netAddrName, errorName, pv2Name, QString(), belowName}));
        plant.provider.addTag(pv2Name, IWemCurrentTag::TagInt, 9);
        // A tag that turns up later needs the same two steps: this refresh finds PV2, the next
        // reads its 9.
        plant.trm->refreshState();
        plant.trm->refreshState();
        QCOMPARE(plant.trm->pv2Tag().value, 9);
        QCOMPARE(plant.trm->pv1Tag().value, 5);
    }

    void missingProviderIsReportedForTheFullCheckOnly()
    {
        Plant plant;
        // An empty link takes away the provider that Plant has set on the group.
        plant.group.setDataProvider(WemLink());
        plant.trm->start(nullptr);
        plant.trm->refreshState();
        QCOMPARE(problemTexts(plant.trm->problems(0)), QStringList({"G/U/R||не указан DataProvider|"}));
        // Mode 3 does report lost tags, but not a missing provider, and no lost tags are reported
        // in its place.
        QVERIFY(plant.trm->problems(3).isEmpty());
        QVERIFY(plant.trm->problems(2).isEmpty());
    }

    void providerNotReadyResetsEverything()
    {
        Plant plant;
        plant.addAllTags(257, 31, 1, 3, 4);
        plant.runTwice();
        // The error flag of 1 puts the regulator in state 4 first, so the later return to 1 proves
        // that the flag was reset.
        QCOMPARE(plant.trm->runState(), 4);
        plant.provider.setReady(false);
        plant.trm->refreshState();
        // The accessors return references, so these pointers lead to the regulator's own bindings
        // and not to copies.
        for (const EqTagBinding *b : {&plant.trm->pv1Tag(), &plant.trm->pv2Tag(), &plant.trm->errorFlagTag(),
                                      &plant.trm->netAddrTag(), &plant.trm->upperLimitTag(),
                                      &plant.trm->lowerLimitTag()}) {
            QCOMPARE(b->index, int(EqTagBinding::NotLookedUp));
            QCOMPARE(b->value, 0);
        }
        QSignalSpy point1(plant.trm, &EqTRM20x::updateValuePnt1);
        // With the error flag back at 0 the state is 1, and the signal carries the reset value 0
        // instead of the last reading.
        QCOMPARE(plant.trm->runState(), 1);
        QCOMPARE(point1.at(0).at(0).toInt(), 0);
    }

    void refreshedByTheController()
    {
        Plant plant;
        plant.addAllTags(7);
        ProcessController controller;
        plant.trm->start(&controller);
        controller.start();
        // The advance has to cover at least two refreshes, one to find the tag and one to read it;
        // otherwise the value would still be 0.
        WemClock::advance(2000);
        QCOMPARE(plant.trm->pv1Tag().value, 7);
    }

    void declaresTheInstrumentRows_data()
    {
        QTest::addColumn<QString>("unitTitle");
        QTest::addColumn<QString>("heading");
        QTest::newRow("unit title") << "Drier 2" << "Drier 2";
        QTest::newRow("empty unit title") << "" << "---";
    }

    void declaresTheInstrumentRows()
    {
        QFETCH(QString, unitTitle);
        QFETCH(QString, heading);
        Plant plant;
        plant.unit->setTitle(unitTitle);
        plant.trm->start(nullptr);
        // The caller owns the returned table, hence the smart pointer.
        std::unique_ptr<EqDynamicParameters> table(plant.unit->createDynamicParameters());
        QStringList rows;
        // Kind 1 is the heading, which has no tag; kind 2 is a row with a tag.
        for (EqDynamicParameter *row : table->rows())
            rows << QStringLiteral("%1|%2|%3").arg(row->caption()).arg(row->kind()).arg(row->tagName());
        const QString b = "Line.TRM1_";
        // Rows are also declared for tags the regulator does not bind itself, such as STAT and
        // Port. The two limit rows show their names as set, without the tag base.
        QCOMPARE(rows, QStringList({heading + "|1|", "PV1|2|" + b + "LvoP.PV1", "PV2|2|" + b + "LvoP.PV2",
                                    "STAT|2|" + b + "LvoP.STAT", "Port|2|" + b + "SYSTEM.Port",
                                    "NetAddr|2|" + b + "SYSTEM.NetAddr", "ErrorFlag|2|" + b + "SYSTEM.ErrorFlag",
                                    "ErrorCount|2|" + b + "SYSTEM.ErrorCount", "Max|2|" + overName,
                                    "Min|2|" + belowName}));
    }

    void rowsWithoutAUnitOrAStartHaveAPlaceholderAndNoBase()
    {
        EqTRM20x trm;
        EqDynamicParameters table;
        // Without a unit there is no title to show, so the heading takes the same placeholder as
        // an empty title.
        trm.declareParameters(&table);
        QCOMPARE(table.rowCount(), 10);
        QCOMPARE(table.row(0)->caption(), QString("---"));
        QCOMPARE(table.row(1)->tagName(), QString("LvoP.PV1"));
    }

    void copyAndRenameLeaveTheLimitsAlone()
    {
        Plant plant;
        plant.trm->setTitle("TRM");
        plant.trm->setIDecPnt(10);
        EqTRM20x copy;
        // Only the title and tag name are carried over. The limits and the divisor stay as in a
        // new regulator, so a copy needs them set again.
        plant.trm->copyContentTo(&copy);
        QCOMPARE(copy.tagName(), QString("TRM1_"));
        QCOMPARE(copy.title(), QString("TRM"));
        QCOMPARE(copy.vOverName(), QString());
        QCOMPARE(copy.vBellowName(), QString());
        QCOMPARE(copy.iDecPnt(), 1);

        // The limit name contains the searched text on purpose: a rename that reached it would
        // change it.
        plant.trm->setVOverName("Lim.TRM1_Over");
        plant.trm->replaceInName("TRM1", "TRM2", 0);
        QCOMPARE(plant.trm->tagName(), QString("TRM2_"));
        QCOMPARE(plant.trm->vOverName(), QString("Lim.TRM1_Over"));
    }

    void searchIsThatOfADevice_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("expected");
        // Expected results: 1 for an equal text, 2 for a text that only contains the pattern, 0
        // for no match. Letter case is ignored. Flag 2 selects the full name, 4 the tag base and 7
        // the object name.
        QTest::newRow("full name equal") << 2 << "g/u/r" << 1;
        QTest::newRow("object name equal") << 7 << "r" << 1;
        QTest::newRow("tag base equal") << 4 << "line.trm1_" << 1;
        QTest::newRow("tag base contains") << 4 << "trm1" << 2;
        QTest::newRow("limit names are not searched") << 4 << "lim.over" << 0;
    }

    void searchIsThatOfADevice()
    {
        QFETCH(int, flag);
        QFETCH(QString, pattern);
        QFETCH(int, expected);
        Plant plant;
        ComponentSearchFlags search;
        search.setFlag(flag);
        // matchSearch() hands its result back through this argument, so it starts at 0, the value
        // for no match.
        int result = 0;
        plant.trm->matchSearch(pattern, search, result);
        QCOMPARE(result, expected);
    }

    void neverBlockedNorManualAndOnlyInUnits()
    {
        Plant plant;
        QVERIFY(!plant.trm->isBlocked());
        QVERIFY(!plant.trm->isManual());
        QCOMPARE(plant.trm->parent(), plant.unit);
        // Asked directly, without addChild(): a regulator refuses a group as its parent.
        QVERIFY(!plant.trm->canBeChildOf(&plant.group, 0));
    }

    void createdByClassName()
    {
        // Creation by name works from the registry, so the classes must be registered first.
        registerComponentClasses();
        std::unique_ptr<Component> made(createComponent("EqTRM20x"));
        QVERIFY(qobject_cast<EqTRM20x *>(made.get()));
    }
};

// The test class has Q_OBJECT in a .cpp file, so the moc output must be included below or the
// program does not link.
WEM_TEST_MAIN(TestEqTRM20x)
#include "tst_eqtrm20x.moc"
