/*
 * Checks a component that holds a tag at a set value: each refresh reads the tag, shows the
 * reading in value() and writes tagValue when the two differ. Most tests start from Holder, which
 * has a running folder with one variable, and then call tick() and count the provider's writes.
 * The fake provider records writes without changing the tag, so a test plays the plant's answer
 * itself through setValue(). The rest covers naming, a lost tag, copying, search and placement.
 */
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "equipment/eqcyclevar.h"
#include "tests/support/equipmentplant.h"

#include <memory>

namespace {

// A running folder with one cycle variable on the tag "Line.V1".
struct Holder : EquipmentPlant
{
    // The base class is constructed before this initializer runs, so the folder already exists
    // when the variable is added to it.
    EqCycleVar *v = addToFolder(new EqCycleVar, "V1");

    // Names and tag are in place before run(). No tick happens here, so the first read and write
    // belong to the test, which can still change the provider beforehand.
    Holder(int tagValue, const QVariant &tagNow, int tagType = IWemCurrentTag::TagInt)
    {
        v->setTagName("V1");
        v->setTagValue(tagValue);
        provider.addTag("Line.V1", tagType, tagNow);
        run();
    }
};

} // namespace

class TestEqCycleVar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }

    void tagIsHeldAtItsValue_data()
    {
        QTest::addColumn<int>("tagValue");
        QTest::addColumn<QVariant>("tagNow");
        QTest::addColumn<int>("tagType");
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("written");
        QTest::newRow("equal: nothing written") << 5 << QVariant(5) << int(IWemCurrentTag::TagInt) << 5 << false;
        QTest::newRow("different: written back") << 5 << QVariant(0) << int(IWemCurrentTag::TagInt) << 0 << true;
        // The sign counts: 3 is not -3, so the tag is written.
        QTest::newRow("negative value") << -3 << QVariant(3) << int(IWemCurrentTag::TagInt) << 3 << true;
        QTest::newRow("double tag equal") << 5 << QVariant(5.0) << int(IWemCurrentTag::TagDouble) << 5 << false;
        QTest::newRow("double tag different") << 5 << QVariant(4.0) << int(IWemCurrentTag::TagDouble) << 4 << true;
        QTest::newRow("text tag equal") << 5 << QVariant("5") << int(IWemCurrentTag::TagString) << 5 << false;
        // Unreadable text counts as 0. That differs from 5, so the tag is overwritten. With a
        // tagValue of 0 the two would compare as equal.
        QTest::newRow("text that is no number") << 5 << QVariant("x") << int(IWemCurrentTag::TagString) << 0 << true;
    }

    void tagIsHeldAtItsValue()
    {
        QFETCH(int, tagValue);
        QFETCH(QVariant, tagNow);
        QFETCH(int, tagType);
        QFETCH(int, read);
        QFETCH(bool, written);
        Holder plant(tagValue, tagNow, tagType);
        plant.tick();
        // The value shows what was read before the write.
        QCOMPARE(plant.v->value(), read);
        QCOMPARE(plant.provider.writes().size(), written ? 1 : 0);
        if (written) {
            QCOMPARE(plant.provider.writes().at(0).name, QString("Line.V1"));
            // The value may be written in the tag's own type, such as text for a text tag.
            // Converting it to int lets one comparison serve all rows.
            QCOMPARE(FakeTagProvider::convert(plant.provider.writes().at(0).value, tagType, IWemCurrentTag::TagInt),
                     QVariant(tagValue));
        }
    }

    void writesInEveryRefreshThatReadsDifferent()
    {
        Holder plant(5, 0);
        // The tag stays at 0 because the provider only records. Each of the three refreshes reads
        // 0, finds it different from 5 and writes again; there is no memory of an earlier attempt.
        plant.tick(3);
        QCOMPARE(plant.provider.writes().size(), 3);
        plant.provider.setValue("Line.V1", 5); // the plant took it
        plant.tick(2);
        QCOMPARE(plant.provider.writes().size(), 3);
        QCOMPARE(plant.v->value(), 5);
    }

    void newValueIsWrittenWhenTheTagDiffers()
    {
        Holder plant(5, 5);
        plant.tick();
        QVERIFY(plant.provider.writes().isEmpty());
        // Set by property name while the folder is running. The next tick reads 5, compares it
        // with 9 and writes once, without a new look-up being forced.
        plant.v->setProperty("tagValue", 9);
        plant.tick();
        QCOMPARE(plant.provider.writes().size(), 1);
        QCOMPARE(plant.provider.writes().at(0).value, QVariant(9));
    }

    void nothingWithoutAReadyProvider()
    {
        Holder plant(5, 0);
        // Comes before the first tick, so the tag is never read. The 0 in value() is then no
        // reading, and its difference from 5 must not cause a write.
        plant.provider.setReady(false);
        plant.tick(2);
        QVERIFY(plant.provider.writes().isEmpty());
        QCOMPARE(plant.v->value(), 0);
    }

    void namesItsTagLikeADirectName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QString>("nameAfter");
        QTest::newRow("plain") << "Line" << "" << "V1" << "Line.V1" << "V1";
        QTest::newRow("root in the name") << "Line" << "3" << "V^" << "Line.V3" << "V^";
        // The mark makes no difference to the tag, since this component uses the direct form
        // anyway, but the look-up still removes it from the name.
        QTest::newRow("marked") << "Line" << "" << "V1;" << "Line.V1" << "V1";
        QTest::newRow("empty path starts with a dot") << "" << "" << "V1" << ".V1" << "V1";
    }

    void namesItsTagLikeADirectName()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(QString, tagName);
        QFETCH(QString, bound);
        QFETCH(QString, nameAfter);
        EquipmentPlant plant;
        plant.group.setTagPath(path);
        plant.group.setTagRoot(root);
        EqCycleVar *v = plant.addToFolder(new EqCycleVar, "V1");
        v->setTagName(tagName);
        v->setTagValue(1);
        // The tag holds 0 and the variable wants 1, which forces a write. The name recorded with
        // that write shows which tag was really bound.
        plant.provider.addTag(bound, IWemCurrentTag::TagInt, 0);
        QCOMPARE(v->fullTagName(), bound);
        plant.run();
        plant.tick();
        QCOMPARE(plant.provider.writes().size(), 1);
        QCOMPARE(plant.provider.writes().at(0).name, bound);
        QCOMPARE(v->tagName(), nameAfter);
    }

    void missingTagIsAProblemAndWritesNothing()
    {
        EquipmentPlant plant;
        EqCycleVar *v = plant.addToFolder(new EqCycleVar, "V1");
        v->setTagName("Gone");
        v->setTagValue(1);
        plant.run();
        // Two refreshes show that a failed look-up does not lead to a write later either.
        plant.tick(2);
        QVERIFY(plant.provider.writes().isEmpty());
        QCOMPARE(v->problems(3).size(), 1);
        QCOMPARE(v->problems(3)[0].tag, QString("Gone"));
        QCOMPARE(v->problems(3)[0].message, QString("Тэг потерян"));
        // The lost tag is listed for argument 3 but not for 2.
        QVERIFY(v->problems(2).isEmpty());
    }

    void copyTakesNamesButNotValueNorProvider()
    {
        FakeTagProvider other;
        EqCycleVar v;
        v.setTagName("V1");
        v.setTagRootId('#');
        v.setTagPath("P");
        v.setTagRoot("R");
        v.setTagValue(7);
        v.setDataProvider(WemLink(&other));
        EqCycleVar copy;
        v.copyContentTo(&copy);
        QCOMPARE(copy.tagName(), QString("V1"));
        QCOMPARE(copy.tagRootId(), QChar('#'));
        QCOMPARE(copy.tagPath(), QString("P"));
        QCOMPARE(copy.tagRoot(), QString("R"));
        // The held value stays at its default of 0, so a copy needs its own tagValue before it is
        // put to use.
        QCOMPARE(copy.tagValue(), 0);
        QVERIFY(!copy.dataProvider().object());
    }

    void takesNoPartInTheSearch()
    {
        EquipmentPlant plant;
        EqCycleVar *v = plant.addToFolder(new EqCycleVar, "V1");
        v->setTagName("V1");
        ComponentSearchFlags flags;
        // Sets flags 0 to 7, and the pattern equals both the object name and the tag name. A
        // result of 0 therefore can't come from a missing flag or a poor pattern.
        for (int i = 0; i < 8; ++i)
            flags.setFlag(i);
        int found = 0;
        v->matchSearch("V1", flags, found);
        QCOMPARE(found, 0);
    }

    void sitsInAFolderOnly()
    {
        std::unique_ptr<Component> made(createComponent("EqCycleVar"));
        QVERIFY(qobject_cast<EqCycleVar *>(made.get()));
        // setProperty() returns true only for a declared property, so this also proves that
        // tagValue can be set by name on a component created by name.
        QVERIFY(made->setProperty("tagValue", 4));
        QCOMPARE(made->property("tagValue").toInt(), 4);
        EquipmentPlant plant;
        QVERIFY(made->canBeChildOf(&plant.group, 0));
        QVERIFY(!made->canBeChildOf(plant.unit, 0));
        // The variable refuses children, even the folder that may contain it.
        QVERIFY(!made->canAddChild(&plant.group));
    }
};

WEM_TEST_MAIN(TestEqCycleVar)
#include "tst_eqcyclevar.moc"
