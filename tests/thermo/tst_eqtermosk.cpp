// The silo answers by suspension name through its modules (first module wins, "-" names
// not in use), and a suspension device reads its tags and reports the lost ones.

#include "tests/support/equipmentplant.h"
#include "tests/support/wemtest.h"

#include "core/wemclock.h"
#include "thermo/eqtermombst5.h"
#include "thermo/eqtermopdv.h"
#include "thermo/eqtermosk.h"
#include "thermo/termovalue.h"

namespace {

// A silo with two version-5 modules: A under the tag path "TA" (every sensor of every
// suspension at 10.0 + index degrees), B under "TB" (20.0 + index degrees).
struct SiloPlant
{
    // Has to stay the first member: the silo's initializer below already uses it.
    EquipmentPlant plant;
    EqTermoSK *silo = plant.addToFolder(new EqTermoSK, QStringLiteral("S1"));
    EqTermoMbST5 *a = new EqTermoMbST5;
    EqTermoMbST5 *b = new EqTermoMbST5;

    // A is added before B, and this order decides which module answers for a name that both list.
    // Both are complete before the single run and tick.
    SiloPlant(const QStringList &namesA, const QStringList &namesB)
    {
        addModule(a, "A", "TA", namesA, 100);
        addModule(b, "B", "TB", namesB, 200);
        plant.run();
        plant.tick();
    }
    void addModule(EqTermoMbST5 *module, const char *name, const QString &path, const QStringList &names,
                   int base)
    {
        module->setObjectName(QLatin1String(name));
        module->setTagPath(path);
        module->setNames(names);
        if (!silo->addChild(module))
            qFatal("SiloPlant: the module does not fit in the silo");
        // Base and step are raw tenths: for module A, suspension 1 gets 100 + 10 * 1 = 110, which
        // reads as 11.0 degrees on all six sensors. Distinct values show which module and index
        // answered.
        for (int p = 0; p < EqTermoMbST5::suspensionCount; ++p) {
            for (int s = 0; s < EqTermoMbST5::sensorsPerSuspension; ++s)
                plant.provider.addTag(path + QStringLiteral(".PDV%1.T%2").arg(p).arg(s), IWemCurrentTag::TagInt,
                                      base + 10 * p);
            // Age 0 counts as fresh. No TMax tag is added, so the maxima in these tests come from
            // the sensors.
            plant.provider.addTag(path + QStringLiteral(".PDV%1.Time").arg(p), IWemCurrentTag::TagInt, 0);
        }
        plant.provider.addTag(path + QStringLiteral(".SYSTEM.ErrorFlag"), IWemCurrentTag::TagInt, 0);
    }
};

// Joins tag and message into one string, so a single comparison covers both, and their order. A
// problem without a tag starts with "|".
QStringList problemTags(const QList<ComponentProblem> &problems)
{
    QStringList tags;
    for (const ComponentProblem &problem : problems)
        tags << problem.tag + QLatin1Char('|') + problem.message;
    return tags;
}

} // namespace

class TestEqTermoSK : public QObject
{
    Q_OBJECT
private slots:
    void init() { WemClock::useTestClock(); }
    void cleanup() { WemClock::useRealClock(); }

    void siloListsTheSuspensionsInUse()
    {
        SiloPlant p({"P1", "-P2", "", " -P4", "  "}, {"P3", "P1"});
        // Empty and blank names drop out, and so does a name whose first character is "-". " -P4"
        // stays because a space comes first. The list follows the order of the modules and keeps
        // duplicates: P1 appears for A and again for B.
        QCOMPARE(p.silo->pdvNames(), (QStringList{"P1", " -P4", "P3", "P1"}));
        QCOMPARE(p.silo->title(), QStringLiteral("Сил. корпус"));
    }

    void siloAsksTheFirstModuleThatServesTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("index");
        QTest::addColumn<float>("temperature");
        // The module's maximum flags its codes; the silo's own "nobody serves it" does not.
        QTest::addColumn<bool>("maxError");
        // B lists P1 as well, at index 1, and would answer 21.0; the 10.0 shows that A was asked.
        QTest::newRow("first module wins") << "P1" << "A" << 0 << 10.0f << false;
        // The "-" only keeps a name out of pdvNames(); the lookup compares the whole text, dash
        // included.
        QTest::newRow("a name not in use still answers") << "-P2" << "A" << 1 << 11.0f << false;
        QTest::newRow("second module") << "P3" << "B" << 0 << 20.0f << false;
        // The name is found, so the module itself refuses index 12 and sets the error. For P9 no
        // module is found and the silo answers with the same code but without the error.
        QTest::newRow("beyond the module's suspensions") << "P13" << "A" << 12 << TermoValue::NoSuspension << true;
        QTest::newRow("nobody serves it") << "P9" << "" << -1 << TermoValue::NoSuspension << false;
        QTest::newRow("names are exact") << "p1" << "" << -1 << TermoValue::NoSuspension << false;
    }

    void siloAsksTheFirstModuleThatServesTheName()
    {
        QFETCH(QString, name);
        QFETCH(QString, module);
        QFETCH(int, index);
        QFETCH(float, temperature);
        QFETCH(bool, maxError);
        QStringList namesA{"P1", "-P2"};
        // Ten fillers after the first two names put P13 at index 12, the first one past the
        // module's twelve suspensions.
        for (int i = 2; i < 12; ++i)
            namesA << QStringLiteral("A%1").arg(i);
        namesA << "P13";
        SiloPlant p(namesA, {"P3", "P1"});

        // Starts at a value no row expects, so the -1 of an unserved name must have been written
        // by the call.
        int found = -2;
        EqTermoMB *serving = p.silo->moduleForPdv(name, found);
        QCOMPARE(serving ? serving->objectName() : QString(), module);
        QCOMPARE(found, index);
        QCOMPARE(p.silo->temperature(name, 2), temperature);
        // Starts as true, so a row that expects false also proves that the call writes the flag.
        bool error = true;
        QCOMPARE(p.silo->maxTemperature(name, &error), temperature);
        QCOMPARE(error, maxError);
        const QVector<float> all = p.silo->temperatures(name);
        // A status code for the suspension goes with an empty vector, whether the silo or the
        // module gave it. Otherwise all six sensors share one value.
        if (TermoValue::isStatusCode(temperature))
            QVERIFY(all.isEmpty());
        else
            QCOMPARE(all, QVector<float>(6, temperature));
    }

    void siloWithoutModulesAnswersForNoSuspension()
    {
        EquipmentPlant plant;
        auto *silo = plant.addToFolder(new EqTermoSK, QStringLiteral("S1"));
        QVERIFY(silo->pdvNames().isEmpty());
        bool error = true;
        QCOMPARE(silo->maxTemperature(QStringLiteral("P1"), &error), TermoValue::NoSuspension);
        // The flag is cleared although the answer is a code, so a caller of the silo has to check
        // the returned value as well.
        QVERIFY(!error);
        QVERIFY(silo->temperatures(QStringLiteral("P1")).isEmpty());
    }

    void siloSitsInAFolderAndTakesModules()
    {
        EqTermoSK silo;
        EquipmentGroup group;
        EquipmentUnit unit;
        // These calls only ask about the placement; nothing is added to a parent, so the objects
        // on the stack stay independent.
        QVERIFY(silo.canBeChildOf(&group, 0));
        QVERIFY(!silo.canBeChildOf(&unit, 0));
        EqTermoMbST5 module;
        QVERIFY(module.canBeChildOf(&silo, 0));
        QVERIFY(!module.canBeChildOf(&group, 0));

        silo.setTitle(QStringLiteral("СК-2"));
        EqTermoSK copy;
        silo.copyContentTo(&copy);
        QCOMPARE(copy.title(), QStringLiteral("СК-2"));
    }

    void suspensionReadsItsTagsAndReportsLostOnes()
    {
        EquipmentPlant plant;
        // The suspension's base joins the group's path and its own name, "T" and "1". The error
        // flag is sought one level higher, under T.SYSTEM. That tag and T.1.T1 are left out to be
        // reported as lost.
        plant.group.setTagPath(QStringLiteral("T"));
        auto *pdv = plant.add(new EqTermoPdv, QStringLiteral("1"));
        pdv->setSensorCount(3);
        plant.provider.addTag(QStringLiteral("T.1.T0"), IWemCurrentTag::TagInt, 215);
        plant.provider.addTag(QStringLiteral("T.1.T2"), IWemCurrentTag::TagInt, -30);
        plant.provider.addTag(QStringLiteral("T.1.Time"), IWemCurrentTag::TagInt, 42);
        plant.run();
        // Before the first refresh nothing was looked up: nothing is lost yet.
        QVERIFY(pdv->problems(3).isEmpty());
        plant.tick();

        QCOMPARE(pdv->tagBase(), QStringLiteral("T.1"));
        // Bindings hold the raw tenths, 215 and not 21.5; no conversion takes place here.
        QCOMPARE(pdv->sensorBinding(0)->value, 215);
        QCOMPARE(pdv->sensorBinding(2)->value, -30);
        QCOMPARE(pdv->ageBinding().value, 42);
        // Three sensors have indexes 0 to 2; past the count there is no binding, so callers must
        // be ready for a null pointer.
        QVERIFY(pdv->sensorBinding(3) == nullptr);
        // The shared flag comes before the sensors. Levels 3 and 0 give the same list, while level
        // 2 gives none of the lost tags.
        const QStringList lost{"T.SYSTEM.ErrorFlag|Тэг потерян", "T.1.T1|Тэг потерян"};
        QCOMPARE(problemTags(pdv->problems(3)), lost);
        QCOMPARE(problemTags(pdv->problems(0)), lost);
        QVERIFY(pdv->problems(2).isEmpty());

        // A lost tag is sought again at every refresh, and listed again at every check.
        plant.provider.addTag(QStringLiteral("T.SYSTEM.ErrorFlag"), IWemCurrentTag::TagInt, 1);
        plant.tick();
        // One tick was enough to bind the tag added late, and its entry leaves the list while T1
        // stays.
        QCOMPARE(pdv->errorBinding().value, 1);
        QCOMPARE(problemTags(pdv->problems(3)), QStringList{"T.1.T1|Тэг потерян"});
        QCOMPARE(problemTags(pdv->problems(3)), QStringList{"T.1.T1|Тэг потерян"});
    }

    void suspensionWithoutProviderNamesTheMissingProvider()
    {
        EquipmentPlant plant;
        // An empty link takes away the provider that the plant's group otherwise has.
        plant.group.setDataProvider(WemLink());
        auto *pdv = plant.add(new EqTermoPdv, QStringLiteral("1"));
        plant.run();
        plant.tick();
        // Only level 2 names the missing provider. Level 3 stays empty, so one cause does not also
        // fill the list with lost tags.
        QCOMPARE(problemTags(pdv->problems(2)), QStringList{"|не указан DataProvider"});
        QVERIFY(pdv->problems(3).isEmpty());
    }
};

QTEST_MAIN(TestEqTermoSK)
#include "tst_eqtermosk.moc"
