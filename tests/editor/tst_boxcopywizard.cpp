/*
 * Selects components in a tree model, opens the copy wizard on them and compares the list it fills
 * with the full names expected. Ticking a box of the wizard changes that list: one adds linked
 * objects, the other may put a whole equipment group in place of its selected members, after a
 * question. A component lying inside another listed one is left out. Collecting wires model,
 * selection, list and wizard together, in that order, and the wizard writes its result straight
 * into the caller's list.
 */
#include "tests/editor/unitplant.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "editor/wizards/boxcopywizard.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace {

QStringList texts(QListWidget *view)
{
    QStringList lines;
    for (int i = 0; i < view->count(); ++i)
        lines << view->item(i)->text();
    return lines;
}

QStringList fullNames(const QList<Component *> &components)
{
    QStringList names;
    for (Component *component : components)
        names << component->fullName();
    return names;
}

// The wizard over a tree with these components selected (the first current).
struct Collecting
{
    // Members are destroyed in reverse order, so the wizard goes first, while the model, the
    // selection and the list it was given by pointer still exist. Keep the wizard last.
    CompTreeModel model;
    CompTreeSelectionModel selection{&model};
    QList<Component *> list;
    BoxCopyWizard wizard;

    Collecting(Component *root, const QList<Component *> &selected)
    {
        model.setRoot(root);
        selection.selectComponents(selected, QItemSelectionModel::ClearAndSelect);
        wizard.setup(&model, &selection, &list);
    }
};

// Project { Equipment { Group { U0 ... U10 } } }: eleven members of one group.
struct ElevenMembers
{
    WemProject project;
    EquipmentProject *equipment = new EquipmentProject;
    EquipmentGroup *group = new EquipmentGroup;
    QList<Component *> units;

    ElevenMembers()
    {
        project.setObjectName("Project");
        equipment->setObjectName("Equipment");
        group->setObjectName("Group");
        project.addChild(equipment);
        equipment->addChild(group);
        for (int i = 0; i < 11; ++i) {
            auto *unit = new EquipmentUnit;
            unit->setObjectName(QStringLiteral("U%1").arg(i));
            group->addChild(unit);
            units << unit;
        }
    }
};

} // namespace

class TstBoxCopyWizard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    // eq_X9 is given twice and before the visual unit: the list holds it once and keeps the order
    // of the selection.
    void formListsTheSelection()
    {
        unitplant::Plant plant;
        QVERIFY(plant.loaded);
        Component *unit = plant.at("Screens/Tabs/Page1/vu_M12_3");
        Component *x9 = plant.at("Equipment/Line1/eq_X9");
        Collecting c(&plant.project, {x9, unit, x9});
        QCOMPARE(fullNames(c.list), (QStringList{"Plant/Equipment/Line1/eq_X9", "Plant/Screens/Tabs/Page1/vu_M12_3"}));
        QCOMPARE(texts(c.wizard.componentView()), fullNames(c.list));
        QVERIFY(!c.wizard.linkedBox()->isChecked());
        QVERIFY(!c.wizard.groupBox()->isChecked());
        QCOMPARE(c.wizard.applyButton()->text(), QStringLiteral("Применить"));
        QCOMPARE(c.wizard.cancelButton()->text(), QStringLiteral("Отмена"));
        QVERIFY(screenfit::fits(&c.wizard));
        QVERIFY2(screenfit::cutCaptions(&c.wizard).isEmpty(), qPrintable(screenfit::cutCaptions(&c.wizard).join("\n")));
    }

    // The member is selected first, yet the group takes its place: copying Line1 already brings
    // eq_M12_3 along, and listing both would copy it twice.
    void groupAndItsMemberGiveTheGroup()
    {
        unitplant::Plant plant;
        Collecting c(&plant.project, {plant.at("Equipment/Line1/eq_M12_3"), plant.at("Equipment/Line1")});
        QCOMPARE(fullNames(c.list), QStringList{"Plant/Equipment/Line1"});
    }

    // With "Связанные объекты" the unit brings its equipment unit and the sensor one of
    // its pictures links to; the devices of the equipment unit lie inside it.
    void linkedObjectsOneLevelDeep()
    {
        unitplant::Plant plant;
        Collecting c(&plant.project, {plant.at("Screens/Tabs/Page1/vu_M12_3")});
        c.wizard.linkedBox()->setChecked(true);
        QCOMPARE(fullNames(c.list), (QStringList{"Plant/Screens/Tabs/Page1/vu_M12_3", "Plant/Equipment/Line1/eq_M12_3",
                                                 "Plant/Equipment/Line1/eq_X9/X9_sensor"}));
        QCOMPARE(texts(c.wizard.componentView()), fullNames(c.list));
        c.wizard.linkedBox()->setChecked(false);
        QCOMPARE(fullNames(c.list), QStringList{"Plant/Screens/Tabs/Page1/vu_M12_3"});
    }

    void linksOfLinkedObjectsAreNotFollowed()
    {
        TestComponent root;
        root.setObjectName("R");
        auto *a = new TestAllProperties;
        auto *b = new TestAllProperties;
        auto *c3 = new TestAllProperties;
        for (auto *o : {a, b, c3}) {
            o->setObjectName(QStringLiteral("O%1").arg(root.childCount()));
            root.addChild(o);
        }
        // A chain O0 to O1 to O2, from which O0 alone is selected. Its link brings O1; O2 is
        // linked from O1 and stays out, and so does the target of O2's link, which lies outside
        // the tree altogether.
        a->setLink(WemLink(b));
        b->setLink(WemLink(c3));
        TestComponent gone;
        c3->setLink(WemLink(&gone));
        Collecting c(&root, {a});
        c.wizard.linkedBox()->setChecked(true);
        QCOMPARE(fullNames(c.list), (QStringList{"R/O0", "R/O1"}));
    }

    void elevenMembersAskWithTenNames_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("listed");
        QStringList members;
        for (int i = 0; i < 11; ++i)
            members << QStringLiteral("Project/Equipment/Group/U%1").arg(i);
        QTest::newRow("no leaves the members") << int(QMessageBox::No) << members;
        QTest::newRow("yes copies the group") << int(QMessageBox::Yes) << QStringList{"Project/Equipment/Group"};
    }

    void elevenMembersAskWithTenNames()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, listed);
        ElevenMembers tree;
        Collecting c(&tree.project, tree.units);
        ModalScript modals;
        modals.answer(answer);
        // The answer was queued beforehand, because the question opens inside setChecked() and the
        // call returns only once it is answered.
        c.wizard.groupBox()->setChecked(true);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Мастер копирования"));
        QString names;
        // Ten of the eleven names are spelled out, U0 to U9, each on its own line; U10 is covered
        // by the "..." that follows them in the message.
        for (int i = 0; i < 10; ++i)
            names += QStringLiteral("Project/Equipment/Group/U%1\n").arg(i);
        QCOMPARE(modals.seen().at(0).text,
                 QStringLiteral("Объекты:\n%1...\n \nвходят в группу: \n Project/Equipment/Group \n\n Скопировать всю группу?")
                     .arg(names));
        QCOMPARE(fullNames(c.list), listed);
        // The group view lists a group only after Yes; after No the group was found but not taken,
        // so the view stays empty.
        QCOMPARE(texts(c.wizard.groupView()).size(), answer == QMessageBox::Yes ? 1 : 0);
        // Switching the box off forgets the groups at once.
        c.wizard.groupBox()->setChecked(false);
        // After Yes the list held the group alone, so this shows that the eleven members selected
        // at first come back.
        QCOMPARE(c.list.size(), 11);
        QVERIFY(c.wizard.groups().isEmpty());
    }

    // Both the unit and the page around it are selected, but the page is no equipment group, so no
    // question comes. The unit still drops out of the list, because the page contains it.
    void membersOutsideEquipmentGroupsAreNotAsked()
    {
        unitplant::Plant plant;
        Collecting c(&plant.project, {plant.at("Screens/Tabs/Page1/vu_M12_3"), plant.at("Screens/Tabs/Page1")});
        ModalScript modals;
        c.wizard.groupBox()->setChecked(true);
        QCOMPARE(modals.seen().size(), 0);
        QCOMPARE(fullNames(c.list), QStringList{"Plant/Screens/Tabs/Page1"});
    }
};

WEM_TEST_MAIN(TstBoxCopyWizard)
#include "tst_boxcopywizard.moc"
