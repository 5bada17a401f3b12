/*
 * Drives the copy wizard against a small loaded plant: a test builds its own Copying fixture,
 * fills in the wizard's fields, clicks a real button and reads the component tree to see which
 * pictures, equipment and links came out. The last search text and the pin flag are static in the
 * wizard class and outlive a single wizard, so init() resets them before a test runs. Expected
 * names follow from the source unit vu_M12_3 and its equipment eq_M12_3.
 */
#include "app/wemunit.h"
#include "editor/comptreemodel.h"
#include "editor/wizards/copyunitwizard.h"
#include "equipment/equipmentsubunit.h"
#include "equipment/equipmentunit.h"
#include "tests/editor/unitplant.h"
#include "tests/support/wemtest.h"
#include "visual/vismchlabel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The model holds the address of plant.project, so plant must stay declared before it: members are
// destroyed in reverse order, and the model then goes before the project it points to.
struct Copying
{
    unitplant::Plant plant;
    CompTreeModel model;
    WemUnit *source = nullptr;
    VisBase *page = nullptr;
    Copying()
    {
        model.setRoot(&plant.project);
        source = qobject_cast<WemUnit *>(plant.at("Screens/Tabs/Page1/vu_M12_3"));
        page = qobject_cast<VisBase *>(plant.at("Screens/Tabs/Page1"));
    }
    // Runs a wizard on the source with the texts given (null leaves a field as it opens).
    WemUnit *copy(const char *search, const char *replacement, bool equipment = true, bool dots = true, bool pin = false)
    {
        // The wizard is a local that dies on return, while the unit it made lives on in the tree
        // under page; that is why a plain pointer can be handed back.
        CopyUnitWizard wizard;
        // setSource() fills the search field from the unit's name, so it has to run before the
        // texts are set, or it would replace them.
        wizard.setSource(source, page, &model);
        if (search)
            wizard.searchEdit()->setText(QString::fromUtf8(search));
        if (replacement)
            wizard.replaceEdit()->setText(QString::fromUtf8(replacement));
        wizard.createEquipmentBox()->setChecked(equipment);
        wizard.dotsBox()->setChecked(dots);
        wizard.pinBox()->setChecked(pin);
        // click() runs the connected slots before it returns, so createdUnit() can be read at
        // once, with no event loop and no visible window.
        wizard.buttonBox()->button(QDialogButtonBox::Ok)->click();
        return wizard.createdUnit();
    }
};

// A null parent gives an empty list, so a failed lookup shows up as a list difference and not as a
// crash.
QStringList childNames(Component *parent)
{
    QStringList names;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        names << parent->child(i)->objectName();
    return names;
}

} // namespace

class TstCopyUnitWizard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void opensOnTheLastPartOfTheName();
    void copiesRenamesAndRelinks();
    void copiesBesideAnEarlierCopy();
    void textsActOnUnderscoreForms_data();
    void textsActOnUnderscoreForms();
    void withoutEquipmentKeepsLinksAndPins();
    void deadEquipmentLinkCopiesThePicturesOnly();
    void pinnedSearchOpensTheNextWizard();
};

// Qt Test calls this before each test function and data row. Without it the "3" left by
// copiesRenamesAndRelinks() would break the check for an empty remembered text in
// withoutEquipmentKeepsLinksAndPins().
void TstCopyUnitWizard::init()
{
    CopyUnitWizard::pinnedSearch().clear();
    CopyUnitWizard::pinSearch() = false;
}

void TstCopyUnitWizard::opensOnTheLastPartOfTheName()
{
    Copying c;
    QVERIFY(c.plant.loaded);
    CopyUnitWizard wizard;
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Копирование устройства"));
    wizard.setSource(c.source, c.page, &c.model);
    QCOMPARE(wizard.baseNameButton()->text(), QStringLiteral("vu_M12_3"));
    // The search opens with what follows the last underscore: "vu_M12_3" gives "3". Clicking the
    // name button below puts the whole name there.
    QCOMPARE(wizard.searchEdit()->text(), QStringLiteral("3"));
    QVERIFY(!wizard.pinBox()->isChecked());
    wizard.baseNameButton()->click();
    QCOMPARE(wizard.searchEdit()->text(), QStringLiteral("vu_M12_3"));
    // Cancel copies nothing.
    wizard.buttonBox()->button(QDialogButtonBox::Cancel)->click();
    QVERIFY(!wizard.createdUnit());
    QCOMPARE(c.page->childCount(), 1);
}

void TstCopyUnitWizard::copiesRenamesAndRelinks()
{
    Copying c;
    QVERIFY(c.plant.loaded);
    // The search keeps its opening text "3", so this replaces 3 by 4 in names, titles and tag
    // roots alike.
    WemUnit *copy = c.copy(nullptr, "4");
    QVERIFY(copy);
    QCOMPARE(copy->parent(), c.page);
    QCOMPARE(copy->objectName(), QStringLiteral("vu_M12_4"));
    // The order matters as much as the names: the checks below reach the label as child 0, the
    // four device pictures as 1 to 4 and the foreign link as 5.
    QCOMPARE(childNames(copy), QStringList({"lbl_M12_4", "mch_M12_4", "gate_M12_4", "div_M12_4", "trl_M12_4",
                                            "foreign_M12_4"}));
    // With the dots box on, the underscore form M12_4 is written into the label as M12.4.
    QCOMPARE(qobject_cast<VisMchLabel *>(copy->child(0))->text(), QStringLiteral("M12.4"));

    auto *equipment = qobject_cast<EquipmentUnit *>(c.plant.at("Equipment/Line1/eq_M12_4"));
    QVERIFY(equipment);
    QCOMPARE(copy->equipmentUnit(), equipment);
    QCOMPARE(equipment->title(), QStringLiteral("M12.4 conveyor"));
    QCOMPARE(equipment->tagRoot(), QStringLiteral("M12_4"));
    QCOMPARE(childNames(equipment), QStringList({"M12_4_motor", "M12_4_gate", "M12_4_div", "M12_4_trolley"}));
    auto *motor = qobject_cast<EquipmentSubUnit *>(equipment->child(0));
    QCOMPARE(motor->title(), QStringLiteral("M12.4 motor"));
    // The tag name holds no "3" and stays as it is; the change of device shows in the unit's tag
    // root, M12_4.
    QCOMPARE(motor->tagName(), QStringLiteral("^_mot"));

    // Machine, gate valve, diverter and trolley command the copied devices; the picture
    // that linked into another unit links nowhere.
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(unitplant::linked(copy->child(i)), equipment->child(i - 1));
    QVERIFY(!unitplant::linked(copy->child(5)));
    // The source is as it was.
    QCOMPARE(childNames(c.source).value(1), QStringLiteral("mch_M12_3"));
    QCOMPARE(unitplant::linked(c.source->child(1)), c.plant.at("Equipment/Line1/eq_M12_3/M12_3_motor"));
    QCOMPARE(unitplant::linked(c.source->child(5)), c.plant.at("Equipment/Line1/eq_X9/X9_sensor"));
    // The search text is remembered after a copy with equipment even though the pin box was off.
    QCOMPARE(CopyUnitWizard::pinnedSearch(), QStringLiteral("3"));
}

void TstCopyUnitWizard::copiesBesideAnEarlierCopy()
{
    Copying c;
    QVERIFY(c.plant.loaded);
    QVERIFY(c.copy(nullptr, "4"));
    // The name vu_M12_4 is taken by the first copy, so a digit is appended: vu_M12_41. The
    // equipment unit gets the same treatment and becomes eq_M12_41.
    WemUnit *second = c.copy(nullptr, "4");
    QVERIFY(second);
    QCOMPARE(second->objectName(), QStringLiteral("vu_M12_41"));
    QVERIFY(c.plant.at("Equipment/Line1/eq_M12_41"));
    QCOMPARE(second->equipmentUnit(), c.plant.at("Equipment/Line1/eq_M12_41"));
}

void TstCopyUnitWizard::textsActOnUnderscoreForms_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("dots");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("label");
    // A dot typed in either field matches an underscore in names: 12.3 is found in vu_M12_3 as
    // 12_3, and the result is vu_M12_4.
    QTest::newRow("dotted texts") << "12.3" << "12.4" << true << "vu_M12_4" << "M12.4";
    QTest::newRow("underscores kept in the label") << "12_3" << "12_4" << false << "vu_M12_4" << "M12_4";
    // With nothing renamed the copy would carry the source's own name on the same page, so
    // vu_M12_3 becomes vu_M12_31 while the label text stays M12.3.
    QTest::newRow("empty search renames nothing") << "" << "9" << true << "vu_M12_31" << "M12.3";
    QTest::newRow("a slash in the replacement renames nothing") << "3" << "4/5" << true << "vu_M12_31" << "M12.3";
    QTest::newRow("a line break in the replacement renames nothing")
        << "3" << "4\n5" << true << "vu_M12_31" << "M12.3";
    // The texts take the replacement; the name would be left empty and stays as it was.
    QTest::newRow("a name replaced by nothing") << "vu_M12_3" << "" << true << "vu_M12_31" << "M12.3";
}

void TstCopyUnitWizard::textsActOnUnderscoreForms()
{
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(bool, dots);
    QFETCH(QString, unit);
    QFETCH(QString, label);
    Copying c;
    QVERIFY(c.plant.loaded);
    // The temporary byte arrays live until the end of this full expression, so the pointers hold
    // throughout the call. For an empty text the pointer is not null, so copy() does empty the
    // field.
    WemUnit *copy = c.copy(search.toUtf8().constData(), replacement.toUtf8().constData(), true, dots);
    QVERIFY(copy);
    QCOMPARE(copy->objectName(), unit);
    QCOMPARE(qobject_cast<VisMchLabel *>(copy->child(0))->text(), label);
    QVERIFY(copy->equipmentUnit());
    // Rows that rename nothing must still produce an equipment unit of their own and not share the
    // source's.
    QVERIFY(copy->equipmentUnit() != c.source->equipmentUnit());
}

void TstCopyUnitWizard::withoutEquipmentKeepsLinksAndPins()
{
    Copying c;
    QVERIFY(c.plant.loaded);
    const int units = c.plant.at("Equipment/Line1")->childCount();
    WemUnit *copy = c.copy(nullptr, "4", false, true, true);
    QVERIFY(copy);
    QCOMPARE(c.plant.at("Equipment/Line1")->childCount(), units);
    // The copied picture commands the same device as the source, since no equipment was made for
    // it to link to.
    QCOMPARE(unitplant::linked(copy->child(1)), unitplant::linked(c.source->child(1)));
    // The pin box was ticked for this copy, yet neither the text nor the flag is stored when no
    // equipment is created.
    QCOMPARE(CopyUnitWizard::pinnedSearch(), QString());
    QVERIFY(!CopyUnitWizard::pinSearch());
}

void TstCopyUnitWizard::deadEquipmentLinkCopiesThePicturesOnly()
{
    Copying c;
    QVERIFY(c.plant.loaded);
    // Removing the equipment first leaves the source unit with a link that leads nowhere; the
    // wizard is still asked to copy equipment.
    QVERIFY(c.model.removeComponent(c.plant.at("Equipment/Line1/eq_M12_3")));
    WemUnit *copy = c.copy(nullptr, "4");
    QVERIFY(copy);
    QCOMPARE(copy->objectName(), QStringLiteral("vu_M12_4"));
    QVERIFY(!copy->equipmentUnit());
    // What remains is eq_X9 alone: no equipment unit was made in place of the missing one.
    QCOMPARE(c.plant.at("Equipment/Line1")->childCount(), 1);
}

void TstCopyUnitWizard::pinnedSearchOpensTheNextWizard()
{
    Copying c;
    QVERIFY(c.plant.loaded);
    QVERIFY(c.copy("M12", "M13", true, true, true));
    QCOMPARE(CopyUnitWizard::pinnedSearch(), QStringLiteral("M12"));
    QVERIFY(CopyUnitWizard::pinSearch());
    CopyUnitWizard wizard;
    wizard.setSource(c.source, c.page, &c.model);
    QVERIFY(wizard.pinBox()->isChecked());
    // The pinned text wins over the last part of the name, which would have been "3".
    QCOMPARE(wizard.searchEdit()->text(), QStringLiteral("M12"));
}

WEM_TEST_MAIN(TstCopyUnitWizard)
#include "tst_copyunitwizard.moc"
