/*
 * Tests the EqParameters list against a fake tag provider: how full tag names are put together,
 * how a tag value becomes a text, how an entry becomes a written value, and how the list is
 * renamed, searched, copied and created. Tests that read or write values fill the list of a fresh
 * Plant, add tags to the provider, start the list and refresh it, which resolves the tags; reads
 * and writes by row number then go to the provider directly. The larger tests come in pairs, a
 * _data function that fills a table and a test that runs once per row of it.
 */
#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/numbertext.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "equipment/eqparameters.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "tests/support/faketagprovider.h"
#include "tests/support/testequipment.h"

#include <limits>
#include <memory>

namespace {

// A parameter list in a group under the path "Silo" with the root "S7", reading P.
struct Plant
{
    // Members are destroyed in reverse order, so the provider goes before the group that links to
    // it. The link has to bear a provider that is already gone, which the row "provider deleted"
    // also tries on purpose.
    EquipmentGroup group;
    // A plain pointer, because the constructor hands the list to the group as a child; nothing in
    // these tests deletes it.
    EqParameters *list = new EqParameters;
    FakeTagProvider provider;

    Plant()
    {
        group.setObjectName("G");
        list->setObjectName("Params");
        provider.setObjectName("P");
        group.setTagPath("Silo");
        group.setTagRoot("S7");
        // The list gets no provider of its own and reads through the one set on its group.
        // Replacing the group's link therefore changes what the list can reach.
        group.setDataProvider(WemLink(&provider));
        QVERIFY(group.addChild(list));
    }

    // One parameter on one tag "Silo.T" of the type and value given, started and
    // resolved.
    void runOne(const WemParameter &p, int type, const QVariant &tagValue)
    {
        // The tag has to be in the provider before refreshState, because a tag found absent is not
        // looked up again while the provider stays ready. The start has to come first too, since a
        // refresh before it resolves nothing.
        list->setParameters({p});
        provider.addTag("Silo.T", type, tagValue);
        // With no controller given, nothing refreshes the list on its own, so the next line does
        // it by hand.
        list->start(nullptr);
        list->refreshState();
    }
};

// Call this before making a QSignalSpy on the logger, since the spy attaches to the logger that is
// set up here.
void useClassLogger()
{
    initClassLogger(QString()); // entries reach the signal, no file is written
    // Lets warnings of this sender through, so that a refused write or a shortened list shows up
    // as one saveToLog signal.
    classLogger()->addSender("EqParameters", WarningMessage);
}

} // namespace

// A class with Q_OBJECT defined in a source file needs its moc output included at the end of that
// file, or its meta-object would be undefined when linking.
class TestEqParameters : public QObject
{
    Q_OBJECT
private slots:
    // The root id character inside a tag name is replaced by the group's root first. A semicolon
    // at the end then marks the name as absolute and is dropped; other names get the path and a
    // dot in front. So "#_Temp" turns into "S7_Temp" and then into "Silo.S7_Temp".
    void fullTagNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("rootId");
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root id replaced under the path") << "Silo" << "#" << "#_Temp" << "Silo.S7_Temp";
        QTest::newRow("absolute name gets the root too") << "Silo" << "#" << "Lab.#_T;" << "Lab.S7_T";
        // The test sets the root to "S7;" for this row, so "A@" becomes "AS7;". The semicolon is
        // looked for after the replacement, which gives "AS7" without "Silo." in front.
        QTest::newRow("a root that brings a semicolon makes it absolute") << "Silo" << "@" << "A@" << "AS7";
        QTest::newRow("caret is only a caret with another root id") << "Silo" << "#" << "^_T" << "Silo.^_T";
        // The dot is added even when there is no path to separate, so the name is ".X" and not
        // "X".
        QTest::newRow("empty path gives a leading dot") << "" << "^" << "X" << ".X";
        // An empty tag name still has a full name, and the test goes on to find a tag called
        // "Silo." and read 42 from it. A heading is offline where the provider has no such tag.
        QTest::newRow("heading row: path and dot") << "Silo" << "^" << "" << "Silo.";
    }

    void fullTagNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, rootId);
        QFETCH(QString, tagName);
        QFETCH(QString, expected);
        Plant plant;
        plant.group.setTagPath(path);
        // "@" serves the table as the sign for a root that ends in a semicolon.
        plant.group.setTagRoot(rootId == "@" ? "S7;" : "S7");
        plant.list->setTagRootId(rootId.at(0));
        plant.list->setParameters({testParameter("p", tagName), testParameter("q", "Q")});
        // The second parameter has no root id in its name, so it shows that the root goes into
        // those names that ask for it and leaves others with the path alone.
        QCOMPARE(plant.list->tagNames(), QStringList({expected, path + ".Q"}));

        // The tag looked up is the one of that name.
        plant.provider.addTag("decoy", IWemCurrentTag::TagInt, 1);
        plant.provider.addTag(expected, IWemCurrentTag::TagInt, 42);
        plant.list->start(nullptr);
        plant.list->refreshState();
        QCOMPARE(plant.list->parameterValue(0), 42);
    }

    // A name without a tag makes a heading, a name with a tag makes a tag parameter, and a tag
    // without a name makes no parameter, though it still takes up a row number. Row numbers
    // outside the list, negative ones included, give empty answers instead of failing.
    void kindsNamesAndValueLists()
    {
        Plant plant;
        plant.list->setParameters({testParameter("Heading", ""), testParameter("Mode", "M", {"0=Off", "1=On"}),
                                   testParameter("Level", "L"), testParameter("", "Hidden")});
        QCOMPARE(plant.list->parameterCount(), 4);
        QCOMPARE(plant.list->parameterKind(0), int(EqParameters::HeadingParameter));
        QCOMPARE(plant.list->parameterKind(1), int(EqParameters::TagParameter));
        QCOMPARE(plant.list->parameterKind(2), int(EqParameters::TagParameter));
        QCOMPARE(plant.list->parameterKind(3), int(EqParameters::NoParameter));
        QCOMPARE(plant.list->parameterKind(-1), int(EqParameters::NoParameter));
        QCOMPARE(plant.list->parameterKind(4), int(EqParameters::NoParameter));
        QCOMPARE(plant.list->parameterName(1), QString("Mode"));
        QCOMPARE(plant.list->parameterName(9), QString());
        // The value list has three forms: the texts as a string list, the single string "0" for a
        // tag parameter without texts, and an invalid QVariant for a heading, an unnamed row or a
        // row number outside the list.
        QCOMPARE(plant.list->parameterValueList(1), QVariant(QStringList({"0=Off", "1=On"})));
        QCOMPARE(plant.list->parameterValueList(2), QVariant(QString("0")));
        QVERIFY(!plant.list->parameterValueList(0).isValid());
        QVERIFY(!plant.list->parameterValueList(3).isValid());
        QVERIFY(!plant.list->parameterValueList(7).isValid());
    }

    // For number tags, a value from 0 up to one less than the number of texts picks a text. Other
    // values are formatted with the given decimals, after the transform if there is one and the
    // value is not negative.
    void textShowsTheValueThroughItsRules_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("tagValue");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("transform");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        const int i = IWemCurrentTag::TagInt;
        const int d = IWemCurrentTag::TagDouble;
        const int s = IWemCurrentTag::TagString;
        const QStringList stopRun{"0=Stop", "1=Run"};
        QTest::newRow("value text") << i << QVariant(1) << stopRun << QStringList() << 0 << "Run";
        // Two texts cover the values 0 and 1, so 5 falls through to the number, here with one
        // decimal place.
        QTest::newRow("beyond the texts: the number") << i << QVariant(5) << stopRun << QStringList() << 1 << "5.0";
        QTest::newRow("negative: the number") << i << QVariant(-1) << stopRun << QStringList() << 0 << "-1";
        QTest::newRow("all after the first equals sign")
            << i << QVariant(2) << QStringList{"0=x", "1=y", "2=a=b"} << QStringList() << 0 << "a=b";
        // Value 0 takes the first entry. The 7 before its equals sign is not compared, so
        // reordering the texts changes what is shown.
        QTest::newRow("chosen by position, not by code")
            << i << QVariant(0) << QStringList{"7=seven", "0=zero"} << QStringList() << 0 << "seven";
        QTest::newRow("text without equals sign is empty")
            << i << QVariant(1) << QStringList{"0=x", "broken"} << QStringList() << 0 << "";
        QTest::newRow("transform") << i << QVariant(25) << QStringList() << QStringList{"/10"} << 1 << "2.5";
        // The transform would give -0.5, but the value is formatted as it came.
        QTest::newRow("negative skips the transform")
            << i << QVariant(-5) << QStringList() << QStringList{"/10"} << 1 << "-5.0";
        // 7.9 is cut to 7 and doubled to 14. Doubling first would give 15.8, shown as 16.
        QTest::newRow("double truncated before the transform")
            << d << QVariant(7.9) << QStringList() << QStringList{"*2"} << 0 << "14";
        // The cut to a whole number belongs to the transform; without one the fraction is kept and
        // rounded to the decimals.
        QTest::newRow("double without transform") << d << QVariant(3.14159) << QStringList() << QStringList() << 2 << "3.14";
        QTest::newRow("plain int with decimals") << i << QVariant(1234) << QStringList() << QStringList() << 2 << "1234.00";
        // Value texts, transform and decimals are all set here, and a string tag passes by all
        // three.
        QTest::newRow("string tag as it is")
            << s << QVariant("hello") << stopRun << QStringList{"/10"} << 2 << "hello";
        // Taken as a number, "1" would have picked the text "Run".
        QTest::newRow("numeric string tag as it is") << s << QVariant("1") << stopRun << QStringList() << 0 << "1";
        QTest::newRow("negative decimals count as none") << i << QVariant(12) << QStringList() << QStringList() << -3 << "12";
        // Decimals from a project file: the int maximum aborted the program in the conversion.
        QTest::newRow("decimals of the int maximum: as many as a double fills")
            << i << QVariant(12) << QStringList() << QStringList() << std::numeric_limits<int>::max()
            << QStringLiteral("12.") + QString(numbertext::maxPlaces, QLatin1Char('0'));
        QTest::newRow("bool tag") << int(IWemCurrentTag::TagBool) << QVariant(true) << QStringList() << QStringList() << 0 << "1";
    }

    void textShowsTheValueThroughItsRules()
    {
        QFETCH(int, type);
        QFETCH(QVariant, tagValue);
        QFETCH(QStringList, values);
        QFETCH(QStringList, transform);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        Plant plant;
        plant.runOne(testParameter("p", "T", values, transform, decimals), type, tagValue);
        // Checked first because an offline parameter shows an empty text, which is also the right
        // result of the row without an equals sign.
        QVERIFY(plant.list->isParameterOnline(0));
        QCOMPARE(plant.list->parameterText(0), expected);
    }

    // The value is the raw tag cut to an int, 12.7 to 12. The transform "/10" works on the text
    // alone, which is why 40 is shown as "4".
    void valueIsTheTagsIntAtTheMomentOfAsking()
    {
        Plant plant;
        plant.runOne(testParameter("p", "T", {}, {"/10"}), IWemCurrentTag::TagDouble, 12.7);
        QCOMPARE(plant.list->parameterValue(0), 12);
        // No refresh needed: the provider is read when asked.
        plant.provider.setValue("Silo.T", 40.0);
        QCOMPARE(plant.list->parameterValue(0), 40);
        QCOMPARE(plant.list->parameterText(0), QString("4"));
    }

    // For number tags a text is trimmed and read with either a decimal comma or a point, the
    // transform is undone, and the result is fitted to the type of the tag. What cannot be read as
    // a number is refused as a whole.
    void writeTurnsTheEntryIntoATagValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("transform");
        QTest::addColumn<QVariant>("entered");
        QTest::addColumn<QVariant>("written"); // invalid: nothing written, refusal logged
        const int i = IWemCurrentTag::TagInt;
        const QStringList none;
        QTest::newRow("whole number") << i << none << QVariant("12") << QVariant(12);
        QTest::newRow("blanks around") << i << none << QVariant(" 12 ") << QVariant(12);
        // Halves go away from zero: 12.5 becomes 13, and -2.5 below becomes -3. Cutting off the
        // fraction would give 12 and -2.
        QTest::newRow("decimal comma, rounded for an int tag") << i << none << QVariant("12,5") << QVariant(13);
        QTest::newRow("rounded down") << i << none << QVariant("12.4") << QVariant(12);
        QTest::newRow("negative half away from zero") << i << none << QVariant("-2,5") << QVariant(-3);
        QTest::newRow("a double value") << i << none << QVariant(7.6) << QVariant(8);
        QTest::newRow("text that is no number") << i << none << QVariant("abc") << QVariant();
        QTest::newRow("number with trailing letters") << i << none << QVariant("12abc") << QVariant();
        QTest::newRow("empty text") << i << none << QVariant("") << QVariant();
        // This is a valid number outside the int range, so it is refused rather than cut to fit.
        QTest::newRow("too large for an int") << i << none << QVariant("1e12") << QVariant();
        QTest::newRow("double tag keeps the fraction")
            << int(IWemCurrentTag::TagDouble) << none << QVariant("12,5") << QVariant(12.5);
        // The value needs more than 32 bits, so a detour through int on the way to the tag would
        // show here.
        QTest::newRow("long tag") << int(IWemCurrentTag::TagLong) << none << QVariant("5000000000")
                                  << QVariant(qlonglong(5000000000LL));
        QTest::newRow("bool tag") << int(IWemCurrentTag::TagBool) << none << QVariant("1") << QVariant(true);
        // QVariant on its own converts a word like this to true, so the entry has to be checked as
        // a number before the conversion.
        QTest::newRow("bool tag refuses words") << int(IWemCurrentTag::TagBool) << none << QVariant("yes") << QVariant();
        QTest::newRow("string tag takes the text") << int(IWemCurrentTag::TagString) << none << QVariant("abc")
                                                   << QVariant("abc");
        // Reading with "/10" shows 25 as 2.5, so writing multiplies: 2.5 entered gives the raw
        // value 25.
        QTest::newRow("transform, decimal comma") << i << QStringList{"/10"} << QVariant("2,5") << QVariant(25);
        QTest::newRow("transform refuses no number") << i << QStringList{"/10"} << QVariant("abc") << QVariant();
        // Undoing "*2" on 3 gives 1.5, which is rounded to the whole number 2 and then stored as
        // text.
        QTest::newRow("transform on a string tag writes the raw number")
            << int(IWemCurrentTag::TagString) << QStringList{"*2"} << QVariant("3") << QVariant("2");
    }

    void writeTurnsTheEntryIntoATagValue()
    {
        QFETCH(int, type);
        QFETCH(QStringList, transform);
        QFETCH(QVariant, entered);
        QFETCH(QVariant, written);
        useClassLogger();
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        Plant plant;
        // The tag exists but holds no value yet, which is enough for the parameter to be online
        // and to take a write.
        plant.runOne(testParameter("p", "T", {}, transform), type, QVariant());
        const bool wrote = plant.list->setParameterValue(0, entered);
        QCOMPARE(wrote, written.isValid());
        // A refusal has to show in three places: false returned, no write at the provider and
        // exactly one log entry.
        if (!written.isValid()) {
            QVERIFY(plant.provider.writes().isEmpty());
            QCOMPARE(logged.count(), 1);
            QVERIFY(logged.at(0).at(0).toString().contains("nothing written"));
            return;
        }
        QCOMPARE(plant.provider.writes().size(), 1);
        QCOMPARE(plant.provider.writes().at(0).name, QString("Silo.T"));
        QCOMPARE(plant.provider.writes().at(0).value, written);
        QCOMPARE(logged.count(), 0);
    }

    void offlineParametersShowNothingAndTakeNoWrites_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("not started") << "not started";
        QTest::newRow("before the first refresh") << "unrefreshed";
        QTest::newRow("provider not ready") << "not ready";
        QTest::newRow("tag absent") << "absent";
        QTest::newRow("no provider") << "no provider";
        QTest::newRow("provider deleted") << "deleted";
        QTest::newRow("heading row") << "heading";
    }

    void offlineParametersShowNothingAndTakeNoWrites()
    {
        QFETCH(QString, situation);
        Plant plant;
        // A provider on the heap, so that one situation can delete it. The group is its parent,
        // but a QObject deleted by hand leaves its parent's list of children, so it is not deleted
        // twice.
        auto *own = new FakeTagProvider(&plant.group);
        own->addTag("Silo.T", IWemCurrentTag::TagInt, 5);
        plant.provider.addTag("Silo.T", IWemCurrentTag::TagInt, 5);
        plant.list->setParameters({testParameter(situation == "heading" ? "" : "p", situation == "absent" ? "U" : "T")});
        // Replaces the unnamed row set above, since a heading needs a name and no tag.
        if (situation == "heading")
            plant.list->setParameters({testParameter("head", "")});
        if (situation == "no provider")
            plant.group.setDataProvider(WemLink());
        if (situation == "deleted")
            plant.group.setDataProvider(WemLink(own));
        // The refresh further down still runs for "not started", which shows that refreshing does
        // not stand in for the start.
        if (situation != "not started")
            plant.list->start(nullptr);
        // Set between start and refresh, so the very first refresh already meets a provider that
        // is not ready.
        if (situation == "not ready")
            plant.provider.setReady(false);
        if (situation != "unrefreshed")
            plant.list->refreshState();
        // Deleted after the refresh, when the tag had been resolved in this provider. The list has
        // to notice the loss without another refresh.
        if (situation == "deleted")
            delete own;
        QVERIFY(!plant.list->isParameterOnline(0));
        QCOMPARE(plant.list->parameterText(0), QString());
        QCOMPARE(plant.list->parameterValue(0), 0);
        QVERIFY(!plant.list->setParameterValue(0, 3));
        QVERIFY(plant.provider.writes().isEmpty());
        QVERIFY(plant.list->problems(0).isEmpty());
    }

    void refreshOnlyResolvesTags()
    {
        Plant plant;
        plant.list->setParameters({testParameter("a", "A"), testParameter("gone", "Gone")});
        plant.provider.addTag("Silo.A", IWemCurrentTag::TagInt, 1);
        plant.list->start(nullptr);
        plant.list->refreshState();
        // Two parameters give two lookups, while the read counter stays at 0: a refresh finds the
        // tags and leaves their values until someone asks.
        QCOMPARE(plant.provider.lookupCount(), 2);
        QCOMPARE(plant.provider.readCount(), 0);
        QVERIFY(plant.list->isParameterOnline(0));
        QVERIFY(!plant.list->isParameterOnline(1));

        // Absent is not asked again; found is not asked again.
        plant.provider.addTag("Silo.Gone", IWemCurrentTag::TagInt, 2);
        plant.list->refreshState();
        QCOMPARE(plant.provider.lookupCount(), 2);
        QVERIFY(!plant.list->isParameterOnline(1));

        // Not ready: everything offline at once, looked up anew once ready.
        plant.provider.setReady(false);
        QVERIFY(!plant.list->isParameterOnline(0));
        // This refresh meets the provider while it is not ready, and the list forgets its lookups,
        // the absent one included. Being ready again brings nothing back by itself; the next
        // refresh repeats both lookups, which takes the count from 2 to 4 and finds the tag added
        // meanwhile.
        plant.list->refreshState();
        plant.provider.setReady(true);
        QVERIFY(!plant.list->isParameterOnline(0));
        plant.list->refreshState();
        QCOMPARE(plant.provider.lookupCount(), 4);
        QCOMPARE(plant.list->parameterValue(1), 2);
    }

    // The dropped row was online a moment before and must now answer like a row number outside the
    // list. Later refreshes must not go on with the old number of rows either.
    void listShortenedWhileRunningNeverReadsPastIt()
    {
        useClassLogger();
        QSignalSpy logged(classLogger(), &ClassLogger::saveToLog);
        Plant plant;
        plant.list->setParameters({testParameter("a", "A"), testParameter("b", "B")});
        plant.provider.addTag("Silo.A", IWemCurrentTag::TagInt, 1);
        plant.provider.addTag("Silo.B", IWemCurrentTag::TagInt, 2);
        plant.list->start(nullptr);
        plant.list->refreshState();
        QVERIFY(plant.list->isParameterOnline(1));

        plant.list->setParameters({testParameter("a", "A")});
        QCOMPARE(logged.count(), 1);
        // The entry names the list by the object names of its group and itself.
        QVERIFY(logged.at(0).at(0).toString().contains("G/Params"));
        QVERIFY(!plant.list->isParameterOnline(1));
        QCOMPARE(plant.list->parameterText(1), QString());
        QVERIFY(!plant.list->setParameterValue(1, 5));
        // Counting starts anew, so that the three refreshes below can be checked together. They
        // bring one lookup, for A once the provider is ready again; asking for B as well would
        // make it two.
        plant.provider.resetCounters();
        plant.list->refreshState();
        plant.provider.setReady(false);
        plant.list->refreshState();
        plant.provider.setReady(true);
        plant.list->refreshState();
        QCOMPARE(plant.provider.lookupCount(), 1);
        QVERIFY(plant.provider.writes().isEmpty());
        QCOMPARE(plant.list->parameterValue(0), 1);

        // With no rows left a refresh still has to run through, and even row 0 is now outside the
        // list.
        plant.list->setParameters({});
        plant.list->refreshState();
        QVERIFY(!plant.list->isParameterOnline(0));
    }

    void startsChildrenAndRefreshesInTheFirstGroup()
    {
        Plant plant;
        plant.list->setParameters({testParameter("a", "A")});
        plant.provider.addTag("Silo.A", IWemCurrentTag::TagInt, 7);
        QCOMPARE(plant.list->refreshGroup(), 0);
        ProcessController controller;
        // The list joins the controller through its start, and the controller is started after
        // that. Neither step refreshes the list, as the offline check shows; the refresh comes
        // when the clock is moved on.
        plant.list->start(&controller);
        controller.start();
        QVERIFY(!plant.list->isParameterOnline(0));
        WemClock::advance(1000);
        QCOMPARE(plant.list->parameterText(0), QString("7"));
    }

    void renameReplacesInTitleAndParameters()
    {
        Plant plant;
        plant.list->setTitle("Line.1 sensors_");
        plant.list->setTagPath("Plant.Line.1");
        plant.list->setParameters({testParameter("Line.1 temp", "Line.1_T"), testParameter("other", "O")});
        // The name and the tag name of a parameter are both replaced, while a tag name without the
        // old text stays as it is. With 0 as the last argument the underscore in the title stays
        // too.
        plant.list->replaceInName("Line.1", "Line.2", 0);
        QCOMPARE(plant.list->title(), QString("Line.2 sensors_"));
        QCOMPARE(plant.list->tagPath(), QString("Plant.Line.2"));
        QCOMPARE(plant.list->parameters().at(0).name, QString("Line.2 temp"));
        QCOMPARE(plant.list->parameters().at(0).tagName, QString("Line.2_T"));
        QCOMPARE(plant.list->parameters().at(1).tagName, QString("O"));

        // Byte 1: underscores of the title become dots, those of tag names stay.
        plant.list->replaceInName("Line.2", "Line.3", 1 << 8);
        QCOMPARE(plant.list->title(), QString("Line.3 sensors."));
        QCOMPARE(plant.list->parameters().at(0).tagName, QString("Line.3_T"));
    }

    // The result grades the match: 1 for an equal name, 2 for a name that contains the pattern, 0
    // for none. Case does not matter, as "params" equals "Params".
    void searchLooksAtObjectNameAndTagNames_data()
    {
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("expected");
        QTest::newRow("object name equal") << QList<int>{7} << "params" << 1;
        QTest::newRow("object name contains") << QList<int>{7} << "ara" << 2;
        // The pattern is compared with the full name, path and root included, and not with
        // "^_Temp" as set. The caret is replaced because it is the root id as long as no other is
        // set.
        QTest::newRow("tag name equal") << QList<int>{4} << "silo.s7_temp" << 1;
        QTest::newRow("tag name contains") << QList<int>{4} << "_temp" << 2;
        QTest::newRow("title is not searched") << QList<int>{2, 4, 7} << "drier" << 0;
    }

    void searchLooksAtObjectNameAndTagNames()
    {
        QFETCH(QList<int>, flags);
        QFETCH(QString, pattern);
        QFETCH(int, expected);
        Plant plant;
        plant.list->setTitle("Drier");
        plant.list->setParameters({testParameter("t", "^_Temp")});
        ComponentSearchFlags search;
        for (int f : flags)
            search.setFlag(f);
        // matchSearch answers through this argument, so it starts at 0 and has to stay there when
        // nothing matches.
        int result = 0;
        plant.list->matchSearch(pattern, search, result);
        QCOMPARE(result, expected);
    }

    void copyCarriesTitleRootIdAndParameters()
    {
        Plant plant;
        plant.list->setTagRoot("R");
        plant.list->setTagRootId('#');
        plant.list->setTitle("Drier");
        plant.list->setParameters({testParameter("t", "T", {"0=a"}, {"/10"}, 1)});
        // The copy is in no group, so what it returns below cannot come from one. The root id '#'
        // differs from the default caret and would show a copy left at its default.
        EqParameters copy;
        plant.list->copyContentTo(&copy);
        QCOMPARE(copy.tagRoot(), QString("R"));
        QCOMPARE(copy.tagRootId(), QChar('#'));
        QCOMPARE(copy.title(), QString("Drier"));
        QCOMPARE(copy.parameters(), plant.list->parameters());
    }

    void placedOnlyInEquipmentGroups()
    {
        EqParameters list;
        EquipmentGroup group;
        EquipmentUnit unit;
        QVERIFY(list.canBeChildOf(&group, 0));
        QVERIFY(!list.canBeChildOf(&unit, 0));
        // A null parent is refused like one of the wrong class.
        QVERIFY(!list.canBeChildOf(nullptr, 0));
    }

    void createdByClassName()
    {
        // The registry has to be filled before a component can be made from its class name.
        registerComponentClasses();
        std::unique_ptr<Component> made(createComponent("EqParameters"));
        // qobject_cast gives null for a null pointer as well as for another class, so one check
        // covers a name that is not registered and one that makes the wrong component.
        QVERIFY(qobject_cast<EqParameters *>(made.get()));
    }
};

WEM_TEST_MAIN(TestEqParameters)
#include "tst_eqparameters.moc"
