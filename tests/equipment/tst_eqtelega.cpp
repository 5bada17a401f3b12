// The trolley: the order of its refresh, its two requests (written once, after the
// request's tag was found, and dropped when they wait too long for the link), what a
// provider that is not ready leaves visible, its settings rows and its project check.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/classregistry.h"
#include "equipment/eqdynamicparameters.h"
#include "equipment/eqtelega.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/loggingtagprovider.h"
#include "tests/support/settingsrows.h"

#include <QSignalSpy>
#include <memory>

namespace {

// The folder's path "Line" joined with the trolley's tag name "T1.", which brings its own closing
// dot.
const QString base = QStringLiteral("Line.T1.");
// The order is part of the test: the trolley goes through its tags in this sequence, and the
// expected logs are built from it. The two request tags come first.
const QStringList suffixes{"ReqPos", "ReqZdv", "Error", "Alarm", "CurPos",
                           "LastPos", "Sost", "Sensors", "CurZdv", "SYSTEM.ErrorFlag"};

// The logging provider, telling no list serial when asked so: absent tags are then
// looked up again at every refresh.
struct TrolleyTags : LoggingTagProvider
{
    bool tellsListSerial = true;
    quint64 tagListSerial() override { return tellsListSerial ? LoggingTagProvider::tagListSerial() : 0; }
};

// A plant with trolley T1 and the tags the test names (all of them by default), on the
// logging provider.
struct Trolley : EquipmentPlant
{
    TrolleyTags tags;
    EqTelega *t = add(new EqTelega, QStringLiteral("T1"));

    explicit Trolley(const QStringList &present = suffixes)
    {
        // Puts the logging provider in place of the fixture's own. This has to happen before
        // run(), so that every lookup and read lands in the log.
        group.setDataProvider(WemLink(&tags));
        t->setTagName(QStringLiteral("T1."));
        for (const QString &suffix : present)
            tags.addTag(base + suffix, IWemCurrentTag::TagInt, 0);
    }
    QList<int> writesTo(const QString &suffix) const { return tags.writesTo(base + suffix); }
};

// Builds log entries the way the provider writes them: "read" and "ReqPos" give "read
// Line.T1.ReqPos".
QStringList prefixed(const QString &kind, const QStringList &names)
{
    QStringList entries;
    for (const QString &name : names)
        entries << kind + " " + base + name;
    return entries;
}

// Searches the first argument of each caught signal for the text; a part of the message is enough.
bool logged(const QSignalSpy &spy, const QString &text)
{
    for (const QList<QVariant> &entry : spy)
        if (entry.at(0).toString().contains(text))
            return true;
    return false;
}

} // namespace

class TestEqTelega : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The logger is set up before a sender is added to it. The test of the dropped requests
        // listens to it for the trolley's warnings.
        initClassLogger(QString());
        classLogger()->addSender(QStringLiteral("EqTelega"), WarningMessage);
        registerComponentClasses();
    }
    void init() { WemClock::useTestClock(); }

    void everyTagIsLookedUpAndReadInOrder()
    {
        Trolley plant;
        plant.run();
        plant.tick();
        QStringList expected;
        // Lookup and read alternate tag by tag, so the first refresh leaves twenty entries. From
        // the second on the found tags are kept and ten reads remain.
        for (const QString &suffix : suffixes)
            expected << prefixed("look", {suffix}) << prefixed("read", {suffix});
        QCOMPARE(plant.tags.log, expected);
        plant.tags.log.clear();
        plant.tick();
        QCOMPARE(plant.tags.log, prefixed("read", suffixes));
    }

    void valuesReachTheReaders()
    {
        Trolley plant;
        const QList<QPair<QString, int>> values{{"ReqPos", 3}, {"ReqZdv", 2}, {"CurPos", 4}, {"LastPos", 5},
                                                {"CurZdv", 1}, {"Error", 6},  {"Alarm", 7},  {"Sost", 8},
                                                {"Sensors", 9}, {"SYSTEM.ErrorFlag", 1}};
        // The values are in place before the start, and a single refresh must bring all ten to
        // their readers.
        for (const auto &v : values)
            plant.tags.setValue(base + v.first, v.second);
        plant.run();
        plant.tick();
        const EqTelega &t = *plant.t;
        QCOMPARE((QList<int>{t.reqPos(), t.reqZdv(), t.curPos(), t.lastPos(), t.curZdv(), t.errorValue(),
                             t.alarmValue(), t.sostValue(), t.sensorsValue(), t.errorFlagValue()}),
                 (QList<int>{3, 2, 4, 5, 1, 6, 7, 8, 9, 1}));
    }

    void requestIsWrittenOnceRightAfterItsRead()
    {
        Trolley plant;
        plant.run();
        plant.tick();
        plant.tags.log.clear();
        // The second request replaces the first before either is written: 7 goes out and 5 does
        // not.
        plant.t->setReqPos(5);
        plant.t->setReqPos(7);
        plant.t->setReqZdv(2);
        plant.tick();
        // Each write comes straight after the read of its own tag, ahead of the next tag.
        QCOMPARE(plant.tags.log.mid(0, 4), (QStringList{"read " + base + "ReqPos", "write " + base + "ReqPos 7",
                                                        "read " + base + "ReqZdv", "write " + base + "ReqZdv 2"}));
        // Three more refreshes must not repeat the writes.
        plant.tick(3);
        QCOMPARE(plant.writesTo("ReqPos"), QList<int>{7});
        QCOMPARE(plant.writesTo("ReqZdv"), QList<int>{2});
        QVERIFY(!plant.t->isReqPosPending());
    }

    void requestWaitsForItsTagToBeFound_data()
    {
        QTest::addColumn<bool>("tellsListSerial");
        QTest::addColumn<int>("looksWhileAbsent");
        // An unchanged list cannot have gained the tag: it is not asked for again.
        QTest::newRow("list serial told") << true << 1;
        // Three refreshes pass without the tag, one before the request and two after it. A
        // provider that cannot tell about its list is asked each time; the other is asked once.
        QTest::newRow("provider cannot tell") << false << 3;
    }
    void requestWaitsForItsTagToBeFound()
    {
        QFETCH(bool, tellsListSerial);
        QFETCH(int, looksWhileAbsent);
        QStringList withoutReqPos = suffixes;
        withoutReqPos.removeOne("ReqPos");
        Trolley plant(withoutReqPos);
        plant.tags.tellsListSerial = tellsListSerial;
        plant.run();
        plant.tick();
        plant.t->setReqPos(4);
        plant.tick(2);
        QCOMPARE(plant.tags.entries("look").count("look " + base + "ReqPos"), looksWhileAbsent);
        QVERIFY(plant.writesTo("ReqPos").isEmpty());
        // The list gains the tag: the next refresh finds it.
        plant.tags.addTag(base + "ReqPos", IWemCurrentTag::TagInt, 1);
        plant.tick();
        // Found and read in this refresh; the request goes at the next one.
        QCOMPARE(plant.t->reqPos(), 1);
        QVERIFY(plant.writesTo("ReqPos").isEmpty());
        plant.tick();
        // The request outlived the refreshes without a tag and the one that found it, and is then
        // written once.
        QCOMPARE(plant.writesTo("ReqPos"), QList<int>{4});
    }

    void aProviderNotReadyKeepsTheLastValuesAndTheRequests()
    {
        Trolley plant;
        plant.tags.setValue(base + "CurPos", 3);
        plant.run();
        plant.tick();
        plant.tags.setReady(false);
        // Made while the link is down. It is kept, and curPos() goes on showing the last value
        // read.
        plant.t->setReqPos(2);
        plant.tick(9); // within the request's lifetime
        QCOMPARE(plant.t->curPos(), 3);
        QVERIFY(plant.t->isReqPosPending());
        // The request tag was found before the link went down, so the first refresh after the
        // return writes at once.
        plant.tags.setReady(true);
        plant.tick();
        QCOMPARE(plant.writesTo("ReqPos"), QList<int>{2});
    }

    void aRequestOlderThanTenSecondsIsDroppedAndLogged()
    {
        Trolley plant;
        plant.run();
        plant.tick();
        // Listens before the requests grow old, since a spy catches only the signals sent after it
        // was made.
        QSignalSpy spy(classLogger(), &ClassLogger::saveToLog);
        plant.tags.setReady(false);
        plant.t->setReqPos(6);
        plant.t->setReqZdv(1);
        // Eleven ticks pass the ten second limit, where the nine ticks of the test above stay
        // within it.
        plant.tick(11);
        QVERIFY(!plant.t->isReqPosPending());
        QVERIFY(!plant.t->isReqZdvPending());
        QVERIFY(logged(spy, plant.t->fullName()));
        // The warning names the trolley as well as the request and its value, so the log tells
        // which move was not made.
        QVERIFY(logged(spy, "ReqPos = 6"));
        plant.tags.setReady(true);
        plant.tick(2);
        // A move the operator asked for long ago must not start now.
        QVERIFY(plant.tags.writes().isEmpty());
    }

    void withoutProviderNothingIsReadAndTheCheckSaysSo()
    {
        Trolley plant;
        // Removes the provider that the fixture had set. Its tags still exist, so a 3 in curPos()
        // would show that they were read.
        plant.group.setDataProvider(WemLink());
        plant.tags.setValue(base + "CurPos", 3);
        plant.run();
        plant.t->setReqPos(2);
        plant.tick();
        QCOMPARE(plant.t->curPos(), 0);
        // Unlike a provider that is not ready, a missing one keeps no request waiting.
        QVERIFY(!plant.t->isReqPosPending());
        QVERIFY(plant.tags.log.isEmpty());
        QStringList texts;
        for (const ComponentProblem &p : plant.t->problems(2))
            texts << p.message;
        QCOMPARE(texts, QStringList{"не указан DataProvider"});
    }

    void lostTagsUnderTheirLabels()
    {
        Trolley plant(QStringList{"ReqPos", "CurPos"});
        plant.run();
        // A tag counts as lost only after a lookup failed, so a trolley that was started but not
        // yet refreshed reports nothing.
        QVERIFY(plant.t->problems(0).isEmpty()); // nothing looked up yet
        plant.tick();
        QStringList tags;
        for (const ComponentProblem &p : plant.t->problems(3)) {
            QCOMPARE(p.message, QString("Тэг потерян"));
            tags << p.tag;
        }
        // The list uses labels in place of the real suffixes, such as "_connectionError" for
        // "SYSTEM.ErrorFlag", and has its own order, not that of the refresh. The two tags that
        // exist are left out, and eight remain.
        QCOMPARE(tags, (QStringList{base + "_Sost", base + "_reqZdv", base + "_Error", base + "_Alarm",
                                    base + "_lastPos", base + "_sensors", base + "_curZdv",
                                    base + "_connectionError"}));
        QVERIFY(plant.t->problems(1).isEmpty());
        QVERIFY(plant.t->problems(2).isEmpty());
    }

    void declaresItsSettingsRows()
    {
        Trolley plant;
        plant.t->setTitle(QStringLiteral("Тележка"));
        plant.run();
        // The table is asked of the unit, which gathers the rows its trolley declares; the test
        // owns the table and frees it.
        std::unique_ptr<EqDynamicParameters> table(plant.unit->createDynamicParameters());
        // A heading row that ends with the trolley's title and carries no tag, then one row for
        // each request tag. The tags that are just read get no row.
        QCOMPARE(settingsRows(*table), (QStringList{"1|Silo 4Тележка|",
                                                    "2|Необходимая позиция тележки|" + base + "ReqPos",
                                                    "2|Необходимая позиция задвижки|" + base + "ReqZdv"}));
    }
};

WEM_TEST_MAIN(TestEqTelega)
#include "tst_eqtelega.moc"
