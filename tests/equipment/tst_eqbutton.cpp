/*
 * Runs a button component inside a simulated plant and checks which tag it binds, what it reads
 * and writes, and how it reports problems, is searched, copied, renamed and placed. The usual path
 * is to put the button in a folder, set its names, add tags to the fake provider, call run() and
 * then tick(). A tick is one refresh: it looks up and reads the tag and sends a waiting click.
 * Results show in value() and in the provider's list of writes. Plants and buttons are local to
 * each test, so no tag or click carries over.
 */
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "equipment/eqbutton.h"
#include "tests/support/equipmentplant.h"

#include <memory>

class TestEqButton : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test. sitsInAFolderOnly() creates its component by
    // class name and depends on this registration.
    void initTestCase() { registerComponentClasses(); }

    // --- The tag it binds ---

    void bindsTheTagItsNameGives_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QChar>("rootId");
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QString>("nameAfter");
        // A plain name is wrapped: path, dot, "BTN_", name, "_Input". K1 under Line gives
        // Line.BTN_K1_Input.
        QTest::newRow("button tag") << "Line" << "" << QChar('^') << "K1" << "Line.BTN_K1_Input" << "K1";
        QTest::newRow("direct name") << "Line" << "" << QChar('^') << "K1;" << "Line.K1" << "K1";
        // A semicolon at any position selects the direct form, and all of them are removed: ";A;B"
        // becomes AB, with neither prefix nor suffix.
        QTest::newRow("direct name, marks anywhere") << "Line" << "" << QChar('^') << ";A;B" << "Line.AB" << "AB";
        // The root replaces its character only in the composed tag. The stored name stays "Pump^",
        // so a later look-up can insert the root again.
        QTest::newRow("root in the name") << "Line" << "2" << QChar('^') << "Pump^" << "Line.BTN_Pump2_Input" << "Pump^";
        // Only the part after the path is substituted. The ^ in "Line^" survives while "K^" turns
        // into K2.
        QTest::newRow("root character in the path stays") << "Line^" << "2" << QChar('^') << "K^"
                                                           << "Line^.BTN_K2_Input" << "K^";
        QTest::newRow("root in a direct name") << "Line" << "7" << QChar('#') << "P#;" << "Line.P7" << "P#";
        // Substitution comes after the prefix has been added, so it reaches the fixed text too:
        // with B as root character and X as root, BTN_K1_Input becomes XTN_K1_Input.
        QTest::newRow("root character in the prefix") << "Line" << "X" << QChar('B') << "K1" << "Line.XTN_K1_Input" << "K1";
        QTest::newRow("empty path starts with a dot") << "" << "" << QChar('^') << "K1" << ".BTN_K1_Input" << "K1";
        // Nothing remains of the name once the mark is removed, yet the button still binds "Line."
        // and reads it like any other tag.
        QTest::newRow("only the mark") << "Line" << "" << QChar('^') << ";" << "Line." << "";
    }

    void bindsTheTagItsNameGives()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(QChar, rootId);
        QFETCH(QString, tagName);
        QFETCH(QString, bound);
        QFETCH(QString, nameAfter);
        EquipmentPlant plant;
        plant.group.setTagPath(path);
        plant.group.setTagRoot(root);
        EqButton *b = plant.addToFolder(new EqButton);
        b->setTagRootId(rootId);
        b->setTagName(tagName);
        // Decoys first: the button must pick its own tag.
        plant.provider.addTag("Line.BTN_K1", IWemCurrentTag::TagInt, 1);
        // The value 42 differs from the decoy's 1 and from the 0 of an unbound button, so the
        // comparison below can succeed only through the right tag.
        plant.provider.addTag(bound, IWemCurrentTag::TagInt, 42);
        // Asked before run(), while a mark is still in the name: composing the full name needs no
        // earlier look-up.
        QCOMPARE(b->fullTagName(), bound);
        plant.run();
        plant.tick();
        QCOMPARE(b->value(), 42);
        // The look-up during the tick removes the marks from the stored name but leaves the root
        // character there.
        QCOMPARE(b->tagName(), nameAfter);
        QVERIFY(b->problems(0).isEmpty());
    }

    // After the first look-up the mark is gone from the name, yet the button keeps the
    // direct form when it looks its tag up again.
    void directFormOutlivesTheMark()
    {
        EquipmentPlant plant;
        EqButton *b = plant.addToFolder(new EqButton);
        b->setTagName("K1;");
        plant.provider.addTag("Line.K1", IWemCurrentTag::TagInt, 5);
        // This is the tag a plain K1 would bind. If the button forgot the direct form, the last
        // read would give 9 instead of 5.
        plant.provider.addTag("Line.BTN_K1_Input", IWemCurrentTag::TagInt, 9);
        plant.run();
        plant.tick();
        QCOMPARE(b->tagName(), QString("K1"));
        // Losing the provider resets the value to 0 and drops the binding, so the next ready tick
        // has to compose the name afresh from the unmarked "K1".
        plant.provider.setReady(false);
        plant.tick();
        QCOMPARE(b->value(), 0);
        plant.provider.setReady(true);
        plant.tick();
        QCOMPARE(b->value(), 5);
        QCOMPARE(b->fullTagName(), QString("Line.K1"));
    }

    void valueOfAnotherTagTypeIsReadAsInt_data()
    {
        QTest::addColumn<int>("tagType");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("bool") << int(IWemCurrentTag::TagBool) << QVariant(true) << 1;
        QTest::newRow("double") << int(IWemCurrentTag::TagDouble) << QVariant(3.0) << 3;
        QTest::newRow("number text") << int(IWemCurrentTag::TagString) << QVariant("7") << 7;
        // Text that can't be converted reads as 0, the same value as a button that is off, so
        // value() alone can't tell the two apart.
        QTest::newRow("text that is no number") << int(IWemCurrentTag::TagString) << QVariant("on") << 0;
    }

    void valueOfAnotherTagTypeIsReadAsInt()
    {
        QFETCH(int, tagType);
        QFETCH(QVariant, stored);
        QFETCH(int, read);
        EquipmentPlant plant;
        EqButton *b = plant.addToFolder(new EqButton);
        b->setTagName("K1");
        plant.provider.addTag("Line.BTN_K1_Input", tagType, stored);
        plant.run();
        plant.tick();
        QCOMPARE(b->value(), read);
    }

    // --- Writing ---

    void clickIsWrittenAtTheNextRefresh()
    {
        EquipmentPlant plant;
        EqButton *b = plant.addToFolder(new EqButton);
        b->setTagName("K1");
        plant.provider.addTag("Line.BTN_K1_Input", IWemCurrentTag::TagInt, 0);
        plant.run();
        plant.tick();
        // Only one value waits at a time. Of two clicks between refreshes the later one wins, and
        // nothing reaches the provider until the tick.
        b->setValue(3);
        b->setValue(1); // replaces the 3
        QVERIFY(plant.provider.writes().isEmpty());
        plant.tick();
        QCOMPARE(plant.provider.writes().size(), 1);
        QCOMPARE(plant.provider.writes().at(0).name, QString("Line.BTN_K1_Input"));
        QCOMPARE(plant.provider.writes().at(0).value, QVariant(1));
        // Read before the write.
        QCOMPARE(b->value(), 0);
        // Sending uses up the waiting value. Without that, each further refresh would repeat the
        // click.
        plant.tick();
        QCOMPARE(plant.provider.writes().size(), 1);
    }

    void clickWithoutAReadyProviderIsDropped()
    {
        EquipmentPlant plant;
        EqButton *b = plant.addToFolder(new EqButton);
        b->setTagName("K1");
        plant.provider.addTag("Line.BTN_K1_Input", IWemCurrentTag::TagInt, 0);
        // The provider is made unready before run(), so the button has not bound its tag when the
        // click arrives.
        plant.provider.setReady(false);
        plant.run();
        b->setValue(1);
        plant.tick();
        plant.provider.setReady(true);
        // The tag can be bound now, but the old click must stay lost. A command sent late could
        // start something the operator no longer expects.
        plant.tick();
        QVERIFY(plant.provider.writes().isEmpty());
    }

    // --- Problems ---

    void problemsGiveTheNameAsWritten_data()
    {
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("button tag") << "K9" << "K9";
        // The look-up strips the mark even when it finds no tag, so the problem shows X and not
        // "X;".
        QTest::newRow("direct name, after its look-up") << "X;" << "X";
    }

    void problemsGiveTheNameAsWritten()
    {
        QFETCH(QString, tagName);
        QFETCH(QString, shown);
        EquipmentPlant plant;
        EqButton *b = plant.addToFolder(new EqButton);
        b->setTagName(tagName);
        plant.run();
        plant.tick();
        const QList<ComponentProblem> problems = b->problems(0);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0].component, QString("Plant/B1"));
        QCOMPARE(problems[0].tag, shown);
        QCOMPARE(problems[0].message, QString("Тэг потерян"));
        // The argument filters the list: the same lost tag is given for 0 and left out for 2.
        QVERIFY(b->problems(2).isEmpty());
    }

    void problemsWithoutProvider()
    {
        // Without a parent there is no folder to supply a provider. The missing provider is then
        // the single problem, and no lost tag is added to it.
        EqButton b;
        QCOMPARE(b.problems(0).size(), 1);
        QCOMPARE(b.problems(0)[0].message, QString("не указан DataProvider"));
        QVERIFY(b.problems(3).isEmpty());
    }

    // --- Search, copy, rename, placement ---

    void searchComparesNamesAndTheButtonTag_data()
    {
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("result");
        // Results are 1 for an equal text, 2 for a contained one and 0 for no match, ignoring
        // case. The tag compared is Line.BTN_K1, without the _Input that the bound name carries.
        QTest::newRow("tag without _Input, equal") << "K1" << 4 << "line.btn_k1" << 1;
        QTest::newRow("tag with _Input is not it") << "K1" << 4 << "Line.BTN_K1_Input" << 0;
        QTest::newRow("tag contains") << "K1" << 4 << "BTN" << 2;
        QTest::newRow("direct tag") << "K1;" << 4 << "Line.K1" << 1;
        QTest::newRow("full name") << "K1" << 2 << "plant/b1" << 1;
        // Flag 7 compares the object name: B1 contains "b", hence 2. Flag 2 compares the full name
        // Plant/B1, and flag 4 the tag.
        QTest::newRow("object name contains") << "K1" << 7 << "b" << 2;
        QTest::newRow("tag needs its flag") << "K1" << 2 << "BTN" << 0;
    }

    void searchComparesNamesAndTheButtonTag()
    {
        QFETCH(QString, tagName);
        QFETCH(int, flag);
        QFETCH(QString, pattern);
        QFETCH(int, result);
        EquipmentPlant plant;
        EqButton *b = plant.addToFolder(new EqButton);
        b->setTagName(tagName);
        ComponentSearchFlags flags;
        flags.setFlag(flag);
        // matchSearch() takes this by reference. Starting at 0 lets the rows without a match
        // detect any unwanted change.
        int found = 0;
        b->matchSearch(pattern, flags, found);
        QCOMPARE(found, result);
        // The search leaves the name alone.
        QCOMPARE(b->tagName(), tagName);
    }

    void copyTakesNamesButNotTheProvider()
    {
        EquipmentPlant plant;
        EqButton *b = plant.addToFolder(new EqButton);
        b->setTagName("K1");
        b->setTagRootId('#');
        b->setTagPath("Own");
        b->setTagRoot("R");
        FakeTagProvider other;
        // Gives the source a provider of its own, different from the folder's, so that a copied
        // link would be noticed.
        b->setDataProvider(WemLink(&other));

        // The copy lands in another folder, whose provider it then uses.
        EquipmentPlant target;
        EqButton *copy = target.addToFolder(new EqButton, "B2");
        b->copyContentTo(copy);
        QCOMPARE(copy->tagName(), QString("K1"));
        QCOMPARE(copy->tagRootId(), QChar('#'));
        QCOMPARE(copy->tagPath(), QString("Own"));
        QCOMPARE(copy->tagRoot(), QString("R"));
        QVERIFY(!copy->dataProvider().object());
        // With its own link empty, the copy falls back to the provider of the folder it was placed
        // in.
        QCOMPARE(copy->effectiveDataProvider(), &target.provider);
    }

    void renameLeavesTheTagName()
    {
        EqButton b;
        b.setObjectName("K1");
        b.setTagName("K1");
        b.setTagPath("Line.K1");
        // Replaces the text in the object name and in the tag path, Line.K1 becoming Line.K2. The
        // tag name stays K1 although it holds the same text.
        b.replaceInName("K1", "K2", 0);
        QCOMPARE(b.objectName(), QString("K2"));
        QCOMPARE(b.tagPath(), QString("Line.K2"));
        QCOMPARE(b.tagName(), QString("K1"));
    }

    void sitsInAFolderOnly()
    {
        // The caller owns the created component. The canBeChildOf() checks only ask and attach
        // nothing, so the pointer keeps ownership to the end.
        std::unique_ptr<Component> made(createComponent("EqButton"));
        QVERIFY(qobject_cast<EqButton *>(made.get()));
        EquipmentPlant plant;
        QVERIFY(made->canBeChildOf(&plant.group, 0));
        QVERIFY(!made->canBeChildOf(plant.unit, 0));
        QVERIFY(!made->canBeChildOf(nullptr, 0));
        EqButton stray;
        // addChild() applies the same placement rule and reports the refusal through its result.
        QVERIFY(!plant.unit->addChild(&stray));
        QVERIFY(!made->canAddChild(&plant.group));
        QCOMPARE(made->refreshGroup(), 0);
    }
};

// Q_OBJECT stands in a .cpp file here, so the .moc include has to follow the class.
WEM_TEST_MAIN(TestEqButton)
#include "tst_eqbutton.moc"
