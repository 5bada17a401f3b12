/*
 * Copies component trees to clipboard text, reads them back and places them through the paste
 * wizard, checking names, links, positions, passwords and messages. The order is fixed: the reader
 * fills a list of parentless components and a link table, setup() hands both to the wizard, Apply
 * or Skip settles one component at a time, and links are resolved when the wizard finishes.
 * Pasting does this between two plants, pasteAll() on a given model, pasteUnitSaveAndLoad()
 * through the editor and a saved project. Wizard settings and the clipboard outlive a test, so
 * init() resets them.
 */
#include "tests/editor/unitplant.h"
#include "tests/support/classlogspy.h"
#include "tests/support/longnamequote.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/testcomponents.h"
#include "tests/support/testallproperties.h"
#include "tests/support/threadcputime.h"
#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/wemunit.h"
#include "core/componentclipboardxml.h"
#include "core/componentfilexml.h"
#include "core/dataprovidersgroup.h"
#include "core/passwordhash.h"
#include "core/pastelinktable.h"
#include "core/wemaction.h"
#include "editor/getcompdialog.h"
#include "editor/wemtreeview.h"
#include "editor/wizards/boxcopywizard.h"
#include "editor/wizards/boxpastewizard.h"
#include "equipment/equipmentunit.h"
#include "providers/db/dpfirebirddb.h"
#include "visual/visadminctrl.h"
#include "visual/bunkerstatecontroller.h"
#include "visual/visbunker.h"
#include "visual/visgroupctrl.h"
#include "visual/vissubunit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString box = QStringLiteral("WEM_OBJECTS_BOX");

// Writes straight to a string, without the copy wizard or the system clipboard, so a test decides
// exactly what is copied and in which order. The readers in these tests are given the same box
// name.
QString copyText(const QList<Component *> &components)
{
    QString text;
    ComponentClipboardXml().writeComponents(components, box, text);
    return text;
}

Component *linked(Component *object, const char *property = "equipment")
{
    return unitplant::linked(object, property);
}

// Components of the source plant read back from clipboard text, and a wizard on the
// target plant (another project of the same files) to place them.
struct Pasting
{
    // Source and target are read from the same files, so a path recorded in the copied text also
    // exists in the target, and a link whose copy is not pasted can still find its object there.
    // The wizard is given pointers to the model, the selection, the list and the table, which is
    // why these are members and live as long as the fixture.
    unitplant::Plant source;
    unitplant::Plant target;
    CompTreeModel model;
    CompTreeSelectionModel selection{&model};
    QList<Component *> pasted;
    PasteLinkTable table;
    std::unique_ptr<BoxPasteWizard> wizard;

    // Sends the components through clipboard text instead of cloning them, in the order of the
    // paths, so pasted.at(i) belongs to paths.at(i). They come out without a parent, and their
    // links wait in the table until a wizard finishes.
    explicit Pasting(const QStringList &paths)
    {
        model.setRoot(&target.project);
        QList<Component *> copied;
        for (const QString &path : paths)
            copied << source.at(path);
        ComponentClipboardXml reader;
        reader.beginRead(copyText(copied).toUtf8(), box);
        reader.readComponents(pasted, &table);
    }
    // The wizard goes first, since it was given a pointer to the list. Then just the components
    // without a parent are deleted: a placed one belongs to the target tree, which is destroyed
    // after this body. The loop reads through each pointer, so a component the wizard deletes on
    // Skip has to be out of the list by then.
    ~Pasting()
    {
        wizard.reset();
        for (Component *component : qAsConst(pasted))
            if (!component->parent())
                delete component;
    }
    // Replaces an earlier wizard by a fresh one on the same list and table, so a test can change
    // the settings or the current component and call open() again to see the form filled anew. A
    // pointer to the earlier wizard is dead after that.
    BoxPasteWizard *open()
    {
        wizard.reset(new BoxPasteWizard);
        wizard->setup(&model, &selection, &pasted, &table);
        return wizard.get();
    }
    Component *at(const QString &path) { return target.at(path); }
};

// Pastes the clipboard into the plant: the unit onto Page1 and its equipment under Line1,
// both renamed, whatever else skipped; saves and reads the saved files back (null when any
// step fails). The text of what the paste said it lost goes to report (empty for nothing).
std::unique_ptr<WemProject> pasteUnitSaveAndLoad(unitplant::EditedPlant &into, const QString &search,
                                                 const QString &replacement, QString &report)
{
    into.select({into.at("Screens/Tabs/Page1")});
    ModalScript modals;
    modals.answer([&](QDialog *d) {
        auto *wizard = qobject_cast<BoxPasteWizard *>(d);
        wizard->searchEdit()->setText(search);
        wizard->replaceEdit()->setText(replacement);
        wizard->applyButton()->click(); // the visual unit
        // Equipment copied from the demo carries a path such as Elevator/Equipment/Priem/N1, which
        // the plant does not have, so the parent is written here instead of relying on a proposal.
        wizard->parentEdit()->setText("Plant/Equipment/Line1");
        wizard->applyButton()->click(); // its equipment unit
        // Skip is disabled once no component is left, which ends the loop however many linked
        // objects came along.
        while (wizard->skipButton()->isEnabled())
            wizard->skipButton()->click(); // what else it links to
        return int(QDialog::Rejected);
    });
    // Queued for the window that names losses, in case it comes. With nothing lost this answer
    // stays unused, and the check of pending() below expects exactly that.
    modals.answer(QMessageBox::Ok);
    into.editor.componentPasteFromClipboard();
    report = modals.seen().size() > 1 ? modals.seen().at(1).text : QString();
    auto loaded = std::make_unique<WemProject>();
    // A report must have used up the queued Ok (0 pending), and a silent paste must have left it
    // (1 pending). Saving stands before loading in the condition, because the load reads the file
    // that saveProject() has just written; a failure of either gives null.
    if (modals.pending() != (report.isEmpty() ? 1 : 0) || !into.editor.saveProject()
        || !loadProjectByPages(into.path, loaded.get()))
        return nullptr;
    return loaded;
}

QString demoPath()
{
    return QDir::cleanPath(QStringLiteral(WEM_TEST_DATA_DIR "/../../../demo/elevator.vpr"));
}

// The demo project in a tree model, to paste copies of its own components back into.
struct DemoPlant
{
    WemProject project;
    CompTreeModel model;
    CompTreeSelectionModel selection{&model};
    bool loaded = false;

    DemoPlant()
    {
        // QVERIFY here would leave just the constructor, not the test, so the result is kept for
        // the test to check.
        loaded = loadProjectByPages(demoPath(), &project);
        model.setRoot(&project);
    }
    Component *at(const QString &path) { return unitplant::at(&project, path); }
};

// Stands in the place of a parent path; an empty string cannot serve, since it already means the
// root.
const QString skipIt = QStringLiteral("(skip)");

// Reads the text and applies every pasted component with the search and replacement
// under its parent (a path from the root, "" for the root itself), or skips it where the
// parent is skipIt; the title and text of the window the paste ended with (empty when
// none).
QString pasteAll(const QString &text, CompTreeModel *model, const QStringList &parents, const QString &search = {},
                 const QString &replacement = {})
{
    ComponentClipboardXml reader;
    QList<Component *> pasted;
    PasteLinkTable table;
    // Text that does not read, or a number of parents that differs from the number of components,
    // ends here: parents and components are paired by position in the loop below.
    if (!reader.beginRead(text.toUtf8(), box) || !reader.readComponents(pasted, &table)
        || pasted.size() != parents.size())
        return QStringLiteral("not read");
    // The wizard deletes a skipped component, so a plain pointer to it would dangle. The guarded
    // copies turn null instead, and the cleanup after the wizard can tell deleted, placed and
    // left-over components apart.
    QList<QPointer<Component>> read;
    for (Component *component : qAsConst(pasted))
        read << component;
    CompTreeSelectionModel selection(model);
    ModalScript modals;
    modals.answer(QMessageBox::Ok);
    {
        // The wizard lives in a block of its own, so it is gone before the components it did not
        // place are deleted below.
        BoxPasteWizard w;
        w.setup(model, &selection, &pasted, &table);
        for (const QString &parent : parents) {
            w.searchEdit()->setText(search);
            w.replaceEdit()->setText(replacement);
            if (parent == skipIt) {
                w.skipButton()->click();
                continue;
            }
            w.parentEdit()->setText(Component::fullName(unitplant::at(model->root(), parent)));
            w.applyButton()->click();
        }
    }
    // Null means skipped and deleted, a parent means placed in the target tree; what is neither,
    // such as a component whose placing failed, still has to be freed here.
    for (const QPointer<Component> &component : qAsConst(read))
        if (component && !component->parent())
            delete component.data();
    if (modals.seen().isEmpty())
        return QString();
    return modals.seen().at(0).title + QStringLiteral(" | ") + modals.seen().at(0).text;
}

// settings() hands out a reference to values that pass from one wizard to the next, so assigning a
// newly built Settings puts back the defaults, among them a shift of 12 and an unpinned search.
void resetSettings()
{
    BoxPasteWizard::settings() = BoxPasteWizard::Settings();
}

// A missing component gives (-1, -1) in place of a crash on null, so the comparison with a real
// position fails and prints both points.
QPoint posOf(Component *visual)
{
    return visual ? visual->property("pos").toPoint() : QPoint(-1, -1);
}

} // namespace

class TstBoxPasteWizard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    // Qt Test calls this before each test function and each of its data rows. The settings, the
    // path last chosen in the parent dialog and the clipboard outlive a wizard, so without the
    // reset a test would start with what the one before it left.
    void init()
    {
        resetSettings();
        GetCompDialog::lastChosenPath().clear();
        QGuiApplication::clipboard()->clear();
    }

    void formStartsFromTheRememberedSettings()
    {
        Pasting p({"Screens/Tabs/Page1/vu_M12_3"});
        BoxPasteWizard *w = p.open();
        QVERIFY(!w->dotsBox()->isChecked());
        QVERIFY(!w->underscoresBox()->isChecked());
        QVERIFY(w->searchDotsBox()->isChecked());
        QVERIFY(!w->pinBox()->isChecked());
        // Tests that expect a pasted picture at its old position plus (12, 12) leave this field
        // alone and so rest on this default.
        QCOMPARE(w->shiftEdit()->text(), QStringLiteral("12"));
        QCOMPARE(w->nameButton()->text(), QStringLiteral("vu_M12_3"));
        // Read-only stops typing, not setText(), so the other tests can still write a parent path
        // into the field from code.
        QVERIFY(w->parentEdit()->isReadOnly());
        QCOMPARE(w->parentButton()->width(), 30);
        QVERIFY(w->closeButton()->isDefault());
        QVERIFY(screenfit::fits(w));
        QVERIFY2(screenfit::cutCaptions(w).isEmpty(), qPrintable(screenfit::cutCaptions(w).join("\n")));
        // The name button copies the name into the search field.
        w->nameButton()->click();
        QCOMPARE(w->searchEdit()->text(), QStringLiteral("vu_M12_3"));
    }

    // Apply, Skip, Apply: the unit and the equipment unit go in renamed, the skipped
    // sensor unit stays out; after the last the links point to the pasted equipment and,
    // for the skipped one, to the target project's sensor at the recorded path.
    void applySkipApplyResolvesTheLinks()
    {
        Pasting p({"Screens/Tabs/Page1/vu_M12_3", "Equipment/Line1/eq_X9", "Equipment/Line1/eq_M12_3"});
        QCOMPARE(p.pasted.size(), 3);
        QPointer<Component> skipped = p.pasted.at(1);
        BoxPasteWizard *w = p.open();
        // Proposed from the name: vu_M12_3 without the part up to its first underscore. The same
        // text also occurs in eq_M12_3, the third component, so one replacement renames both.
        QCOMPARE(w->searchEdit()->text(), QStringLiteral("M12_3"));
        QCOMPARE(w->parentEdit()->text(), QStringLiteral("Plant/Screens/Tabs/Page1"));
        w->replaceEdit()->setText("M12_4");
        w->applyButton()->click();
        QCOMPARE(w->nameButton()->text(), QStringLiteral("eq_X9"));
        QCOMPARE(w->parentEdit()->text(), QStringLiteral("Plant/Equipment/Line1"));
        w->skipButton()->click();
        QVERIFY(!skipped);
        // Apply moved the index from 0 to 1; Skip leaves it at 1, because the skipped component is
        // gone from the list and eq_M12_3 has moved into its place.
        QCOMPARE(w->currentIndex(), 1);
        QCOMPARE(w->nameButton()->text(), QStringLiteral("eq_M12_3"));
        // Links are still waiting.
        Component *unit = p.at("Screens/Tabs/Page1/vu_M12_4");
        QVERIFY(unit);
        // The equipment unit is not in the tree yet. Resolving now would tie the new visual unit
        // to the target's old eq_M12_3 instead of the copy still to come.
        QCOMPARE(linked(unit), nullptr);
        // The last component settled ends the paste: the links are resolved and the window closes,
        // without a click on the close button.
        w->applyButton()->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(w->nameButton()->text(), QStringLiteral("?"));

        Component *equipment = p.at("Equipment/Line1/eq_M12_4");
        QVERIFY(equipment);
        QCOMPARE(equipment->property("tagRoot").toString(), QStringLiteral("M12_4"));
        QCOMPARE(linked(unit), equipment);
        QCOMPARE(linked(p.at("Screens/Tabs/Page1/vu_M12_4/mch_M12_4")), p.at("Equipment/Line1/eq_M12_4/M12_4_motor"));
        QCOMPARE(linked(p.at("Screens/Tabs/Page1/vu_M12_4/foreign_M12_4")), p.at("Equipment/Line1/eq_X9/X9_sensor"));
        // The originals of the target stay as they were.
        QCOMPARE(linked(p.at("Screens/Tabs/Page1/vu_M12_3")), p.at("Equipment/Line1/eq_M12_3"));
    }

    void searchFieldAfterSetup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("search");
        QTest::newRow("after the first underscore") << "M1_Motor_A" << false << "Motor_A";
        // Without an underscore there is nothing to cut off, and the field stays empty instead of
        // proposing the whole name.
        QTest::newRow("no underscore") << "Motor" << false << "";
        QTest::newRow("pinned") << "M1_Motor_A" << true << "previous";
    }

    void searchFieldAfterSetup()
    {
        QFETCH(QString, name);
        QFETCH(bool, pinned);
        QFETCH(QString, search);
        BoxPasteWizard::settings().pinSearch = pinned;
        BoxPasteWizard::settings().search = QStringLiteral("previous");
        Pasting p({"Equipment/Line1/eq_X9"});
        // The name is changed on the component already read, so the proposal is seen to come from
        // the object's present name, not from the copied path.
        p.pasted.at(0)->setObjectName(name);
        BoxPasteWizard *w = p.open();
        QCOMPARE(w->searchEdit()->text(), search);
        // A proposed text is selected whole, so the first key typed replaces it; a pinned one is
        // not selected, and typing adds to it.
        QCOMPARE(w->searchEdit()->selectedText(), pinned ? QString() : search);
        QCOMPARE(w->pinBox()->isChecked(), pinned);
    }

    void failedApplyKeepsTheObject_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("message");
        QTest::newRow("parent names nothing") << "Plant/Nowhere" << "Не определён родительский объект!";
        QTest::newRow("empty parent") << "" << "Не определён родительский объект!";
        QTest::newRow("parent refuses")
            << "Plant/Equipment/Line1" << "Невозможно разместить vu_M12_3(WemUnit) в Line1(EquipmentGroup)!";
    }

    void failedApplyKeepsTheObject()
    {
        QFETCH(QString, parent);
        QFETCH(QString, message);
        Pasting p({"Screens/Tabs/Page1/vu_M12_3"});
        BoxPasteWizard *w = p.open();
        w->parentEdit()->setText(parent);
        ModalScript modals;
        // The answer is queued before the click, because the message box opens inside click() and
        // blocks until it is closed.
        modals.answer(QMessageBox::Ok);
        w->applyButton()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Мастер копирования"));
        QCOMPARE(modals.seen().at(0).text, message);
        // A failed apply changes neither the index nor the fields, and the component stays without
        // a parent, so the operator can correct the parent and press the button again. In this
        // test the fixture deletes it at the end.
        QCOMPARE(w->currentIndex(), 0);
        QCOMPARE(w->nameButton()->text(), QStringLiteral("vu_M12_3"));
        QCOMPARE(w->parentEdit()->text(), parent);
        QVERIFY(!p.pasted.at(0)->parent());
    }

    // A paste that would nest deeper than a project file may is refused, telling the
    // engineer: saved without a word, the project did not open again.
    void pasteDeeperThanAFileHoldsIsRefused_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("placed");
        // "Dst" and "Trans" stand above the pasted group.
        QTest::newRow("at the limit") << ComponentXml::maxObjectNesting - 2 << true;
        // With a limit of N, N - 1 groups below two parents make N + 1 levels, one too many; the N
        // - 2 groups of the row above make exactly N and pass.
        QTest::newRow("one level more") << ComponentXml::maxObjectNesting - 1 << false;
    }

    // The copied text by itself holds fewer levels than the limit in both rows, so the reader
    // accepts it. It is the wizard that has to add up the depth of the target and that of the
    // pasted group.
    void pasteDeeperThanAFileHoldsIsRefused()
    {
        QFETCH(int, levels);
        QFETCH(bool, placed);
        QByteArray content;
        for (int i = 0; i < levels; ++i)
            content += "<object class=\"TestComponent\" name=\"G\">\n";
        for (int i = 0; i < levels; ++i)
            content += "</object>\n";
        TestComponent target;
        target.setObjectName("Dst");
        Component *trans = addNamedChild<TestComponent>(&target, QStringLiteral("Trans"));
        CompTreeModel model;
        model.setRoot(&target);
        CompTreeSelectionModel selection(&model);
        selection.setCurrentComponent(trans, QItemSelectionModel::NoUpdate);
        ComponentClipboardXml reader;
        QVERIFY(reader.beginRead("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WEM_OBJECTS_BOX>\n" + content
                                     + "</WEM_OBJECTS_BOX>\n",
                                 box));
        QList<Component *> pasted;
        PasteLinkTable table;
        QVERIFY(reader.readComponents(pasted, &table));
        // Holds the group for the row where it is refused and stays without an owner; value(0)
        // gives null on an empty list.
        std::unique_ptr<Component> group(pasted.value(0));
        ModalScript modals;
        if (!placed)
            modals.answer(QMessageBox::Ok);
        BoxPasteWizard w;
        w.setup(&model, &selection, &pasted, &table);
        w.parentEdit()->setText(QStringLiteral("Dst/Trans"));
        w.applyButton()->click();
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(trans->childCount(), placed ? 1 : 0);
        if (placed) {
            // Placed, the group belongs to the tree, so the pointer gives it up.
            group.release();
            return;
        }
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).text,
                 QStringLiteral("Невозможно разместить G в Dst/Trans: объекты были бы вложены глубже %1 уровней, "
                                "и сохранённый проект не открылся бы.")
                     .arg(ComponentXml::maxObjectNesting));
        QCOMPARE(w.currentIndex(), 0);
        QVERIFY(!group->parent());
    }

    void emptyListCanOnlyBeClosed()
    {
        Pasting p({});
        BoxPasteWizard *w = p.open();
        QCOMPARE(w->nameButton()->text(), QStringLiteral("?"));
        QVERIFY(!w->applyButton()->isEnabled());
        QVERIFY(!w->skipButton()->isEnabled());
        QCOMPARE(w->searchEdit()->text(), QString());
        // Reached anyway, "Применить" says what is missing.
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        // click() does nothing on a disabled button, so the slot is called by its name. The string
        // has to match the slot's spelling in the wizard: a wrong name fails at run time, not when
        // compiling.
        QMetaObject::invokeMethod(w, "applay");
        QCOMPARE(modals.seen().at(0).text, QStringLiteral("Не определён вставляемый объект!"));
    }

    // The unit's widget and its pictures move by the shift when it reads above 0.
    void shiftMovesVisuals_data()
    {
        QTest::addColumn<QString>("shift");
        QTest::addColumn<int>("moved");
        QTest::addColumn<QString>("field");
        QTest::newRow("12") << "12" << 12 << "12";
        QTest::newRow("0") << "0" << 0 << "0";
        // A negative number is still a number, so it stays in the field and in the settings; it
        // just moves nothing.
        QTest::newRow("-5") << "-5" << 0 << "-5";
        QTest::newRow("letters") << "abc" << 0 << "0";
        // The whole field has to be a number: the leading 12 is not taken, the shift becomes 0 and
        // the field shows that.
        QTest::newRow("number and letter") << "12a" << 0 << "0";
    }

    void shiftMovesVisuals()
    {
        QFETCH(QString, shift);
        QFETCH(int, moved);
        QFETCH(QString, field);
        Pasting p({"Screens/Tabs/Page1/vu_M12_3"});
        auto *unit = qobject_cast<WemUnit *>(p.pasted.at(0));
        // Read before the apply, since the positions are changed on these very objects; the unit
        // read from the text is itself put into the tree, not a copy of it.
        const QPoint unitBefore = unit->widget()->pos();
        const QPoint pictureBefore = posOf(unit->child(1));
        BoxPasteWizard *w = p.open();
        w->shiftEdit()->setText(shift);
        w->replaceEdit()->setText("M12_5");
        w->applyButton()->click();
        QCOMPARE(unit->parent(), p.at("Screens/Tabs/Page1"));
        QCOMPARE(unit->widget()->pos(), unitBefore + QPoint(moved, moved));
        QCOMPARE(posOf(unit->child(1)), pictureBefore + QPoint(moved, moved));
        QCOMPARE(w->shiftEdit()->text(), field);
        // For -5 the settings keep -5 although nothing moved, and for "abc" they hold 0: the
        // remembered value matches the field after the apply, not the distance moved.
        QCOMPARE(BoxPasteWizard::settings().shift, field.toInt());
    }

    // The wizard's search and replace writes a name to every component of the pasted
    // subtree under the one rule for names in the tree: a name that would be empty or hold
    // "/" is not written, and a sibling's name is made unique.
    void renameKeepsNamesUsable_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QStringList>("children");
        const QString lbl = QStringLiteral("lbl_M12_3");
        const QString mch = QStringLiteral("mch_M12_3");
        const QString gate = QStringLiteral("gate_M12_3");
        const QString div = QStringLiteral("div_M12_3");
        const QString trl = QStringLiteral("trl_M12_3");
        const QString foreign = QStringLiteral("foreign_M12_3");
        // The replacement would turn lbl_M12_3 into lbl_M12/4 and the other children likewise; "/"
        // separates the steps of a path, so the names stay as they were.
        QTest::newRow("replacement holding a slash")
            << "M12_3" << "M12/4" << QStringList{lbl, mch, gate, div, trl, foreign};
        // gate_M12_3 would become div_M12_3, which a sibling already has, so a 1 is appended:
        // div_M12_31. The sibling itself keeps its name.
        QTest::newRow("a sibling's name")
            << "gate" << "div" << QStringList{lbl, mch, "div_M12_31", div, trl, foreign};
        // The search text is the label's whole name and the replacement is empty, which would
        // leave the label without a name, so it keeps the old one. The other children do not
        // contain the text and are untouched.
        QTest::newRow("an empty name") << lbl << "" << QStringList{lbl, mch, gate, div, trl, foreign};
        QTest::newRow("usable names are written")
            << "M12_3" << "M12_4"
            << QStringList{"lbl_M12_4", "mch_M12_4", "gate_M12_4", "div_M12_4", "trl_M12_4", "foreign_M12_4"};
    }

    void renameKeepsNamesUsable()
    {
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QStringList, children);
        Pasting p({"Screens/Tabs/Page1/vu_M12_3"});
        Component *unit = p.pasted.at(0);
        BoxPasteWizard *w = p.open();
        w->searchEdit()->setText(search);
        w->replaceEdit()->setText(replacement);
        w->applyButton()->click();
        QCOMPARE(unit->parent(), p.at("Screens/Tabs/Page1"));
        QVERIFY(Component::isUsableName(unit->objectName()));
        QStringList names;
        for (int i = 0; i < unit->childCount(); ++i)
            names << unit->child(i)->objectName();
        QCOMPARE(names, children);
    }

    void settingsCarryOverToTheNextPaste()
    {
        {
            // The first fixture and its wizard end with this block, so the second wizard can know
            // these values only from BoxPasteWizard::settings().
            Pasting p({"Equipment/Line1/eq_X9"});
            BoxPasteWizard *w = p.open();
            w->dotsBox()->setChecked(true);
            w->underscoresBox()->setChecked(true);
            w->searchDotsBox()->setChecked(false);
            w->pinBox()->setChecked(true);
            w->searchEdit()->setText("X9");
            w->shiftEdit()->setText("30");
            w->closeButton()->click();
        }
        Pasting p({"Equipment/Line1/eq_X9"});
        BoxPasteWizard *w = p.open();
        QVERIFY(w->dotsBox()->isChecked());
        QVERIFY(w->underscoresBox()->isChecked());
        QVERIFY(!w->searchDotsBox()->isChecked());
        QVERIFY(w->pinBox()->isChecked());
        QCOMPARE(w->searchEdit()->text(), QStringLiteral("X9"));
        QCOMPARE(w->shiftEdit()->text(), QStringLiteral("30"));
    }

    // Where a pasted visual is proposed: the tree's current component when it takes it,
    // else its old parent's path, else the last parent proposed for a visual.
    void parentProposals()
    {
        Pasting p({"Screens/Tabs/Page1/vu_M12_3"});
        // The current component takes the unit.
        Component *page = p.at("Screens/Tabs/Page1");
        p.selection.setCurrentComponent(page, QItemSelectionModel::NoUpdate);
        // Each open() in this test sets up a new wizard on the same unit, so the proposal is
        // worked out afresh for the tree as it stands at that moment.
        QCOMPARE(p.open()->parentEdit()->text(), QStringLiteral("Plant/Screens/Tabs/Page1"));
        QCOMPARE(BoxPasteWizard::settings().lastVisualParent, QStringLiteral("Plant/Screens/Tabs/Page1"));
        // One that refuses it: the old parent's path.
        p.selection.setCurrentComponent(p.at("Equipment/Line1"), QItemSelectionModel::NoUpdate);
        QCOMPARE(p.open()->parentEdit()->text(), QStringLiteral("Plant/Screens/Tabs/Page1"));
        // That path gone: the last parent proposed for a visual.
        BoxPasteWizard::settings().lastVisualParent = QStringLiteral("Plant/Screens/Tabs");
        // Renaming the page breaks the recorded path Plant/Screens/Tabs/Page1, while the current
        // component is still Line1, which refuses the unit. Both earlier choices fail, and the
        // remembered parent is next in turn.
        page->setObjectName("Renamed");
        QCOMPARE(p.open()->parentEdit()->text(), QStringLiteral("Plant/Screens/Tabs"));
        // Nothing at all: the field stays empty.
        BoxPasteWizard::settings().lastVisualParent.clear();
        QCOMPARE(p.open()->parentEdit()->text(), QString());
    }

    void parentChosenInTheChooser()
    {
        Pasting p({"Screens/Tabs/Page1/vu_M12_3"});
        BoxPasteWizard *w = p.open();
        Component *shown = nullptr;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            auto *chooser = qobject_cast<GetCompDialog *>(d);
            // Noted before another component is selected, to check that the dialog opens at the
            // parent now in the field.
            shown = CompTreeModel::componentOf(chooser->treeView()->currentIndex());
            chooser->selectComponent(p.at("Screens/Tabs"));
            return int(QDialog::Accepted);
        });
        // Answers are used in the order queued: the first click on the parent button accepts
        // Screens/Tabs, the second cancels and must leave the field as the first one set it.
        modals.answer(int(QDialog::Rejected));
        w->parentButton()->click();
        QCOMPARE(shown, p.at("Screens/Tabs/Page1"));
        QCOMPARE(w->parentEdit()->text(), QStringLiteral("Plant/Screens/Tabs"));
        w->parentButton()->click();
        QCOMPARE(w->parentEdit()->text(), QStringLiteral("Plant/Screens/Tabs"));
    }

    // Closed after the first of two: the links of the inserted unit are resolved, to the
    // project's own equipment since its copy was never inserted.
    void earlyCloseResolvesWhatWasInserted()
    {
        Pasting p({"Screens/Tabs/Page1/vu_M12_3", "Equipment/Line1/eq_M12_3"});
        BoxPasteWizard *w = p.open();
        w->replaceEdit()->setText("M12_6");
        w->applyButton()->click();
        w->closeButton()->click();
        Component *unit = p.at("Screens/Tabs/Page1/vu_M12_6");
        QVERIFY(unit);
        QCOMPARE(linked(unit), p.at("Equipment/Line1/eq_M12_3"));
        // Closing the wizard does not place the rest; the component stays parentless in the list
        // for its owner, here the fixture, to delete.
        QVERIFY(!p.pasted.at(1)->parent());
        // Closing early still empties the table, including the links of the component that was not
        // placed.
        QCOMPARE(p.table.linkCount(), 0);
    }

    // Actions and link-list entries of the pasted components are not lost.
    void actionsAndLinkListsArePasted()
    {
        TestComponent source;
        source.setObjectName("Src");
        auto *a = new TestAllProperties;
        a->setObjectName("A");
        auto *b = new TestAllProperties;
        b->setObjectName("B");
        source.addChild(a);
        source.addChild(b);
        auto *action = new WemAction;
        action->setSignal("ping()");
        action->setSlot("onPing()");
        // A points at B twice, as receiver of an action and as entry of a link list. B is copied
        // after A, so neither target exists in the new tree when A is placed.
        action->setReceiver(b);
        a->addAction(action);
        a->links = {WemLink(b)};
        TestComponent target;
        target.setObjectName("Dst");
        CompTreeModel model;
        model.setRoot(&target);
        CompTreeSelectionModel selection(&model);
        // With the target current, the wizard proposes it as parent for both components, so two
        // clicks on Apply are enough.
        selection.setCurrentComponent(&target, QItemSelectionModel::NoUpdate);
        ComponentClipboardXml reader;
        reader.beginRead(copyText({a, b}).toUtf8(), box);
        QList<Component *> pasted;
        PasteLinkTable table;
        QVERIFY(reader.readComponents(pasted, &table));
        BoxPasteWizard w;
        w.setup(&model, &selection, &pasted, &table);
        w.applyButton()->click();
        w.applyButton()->click();
        QCOMPARE(target.childCount(), 2);
        auto *newA = qobject_cast<TestAllProperties *>(target.child(0));
        QCOMPARE(newA->actionCount(), 1);
        QCOMPARE(newA->action(0)->receiver(), target.child(1));
        QCOMPARE(newA->links.size(), 1);
        QCOMPARE(newA->links.at(0).object(), target.child(1));
    }

    // Names of the clipboard text are quoted cut in the box of what the paste lost and in
    // the log: shown whole, a name of megabytes held the box for seconds. "@" stands for a
    // text of 100,000 letters, in the one copied component "Src/A".
    void lossesQuoteLongNamesCut_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("link") << QByteArray("<property propname=\"link\">Src/@</property>");
        QTest::newRow("action") << QByteArray("<action><signal>@</signal><slot>@</slot><target>Src/@</target></action>");
        QTest::newRow("link list entry") << QByteArray("<property propname=\"links\"><link>/../@</link></property>");
        // A project root takes no parent at all.
        QTest::newRow("child the parent refuses") << QByteArray("<object class=\"WemProject\" name=\"@\"/>");
    }

    void lossesQuoteLongNamesCut()
    {
        QFETCH(QByteArray, content);
        // Built by hand, so that the text holds a link, an action or a child that cannot be kept.
        // The long name replaces "@" inside content alone: the copied component itself keeps its
        // short name and can be placed.
        const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WEM_OBJECTS_BOX>\n"
                                "<object class=\"TestAllProperties\" name=\"A\" fullName=\"Src/A\">"
                                + content.replace('@', QByteArray(100000, 'n')) + "</object>\n</WEM_OBJECTS_BOX>\n";
        TestComponent target;
        target.setObjectName("Dst");
        CompTreeModel model;
        model.setRoot(&target);
        CompTreeSelectionModel selection(&model);
        selection.setCurrentComponent(&target, QItemSelectionModel::NoUpdate);
        ComponentClipboardXml reader;
        QVERIFY(reader.beginRead(text, box));
        QList<Component *> pasted;
        PasteLinkTable table;
        QVERIFY(reader.readComponents(pasted, &table));
        ClassLogSpy log;
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        BoxPasteWizard w;
        w.setup(&model, &selection, &pasted, &table);
        w.applyButton()->click();
        // The last Apply has already ended the paste. Calling finish() again must not bring a
        // second window, which the count of one below checks.
        w.finish();
        QCOMPARE(target.childCount(), 1);
        QCOMPARE(modals.seen().size(), 1);
        const QStringList texts = log.entries() << modals.seen().at(0).text;
        // The window itself quotes the name cut.
        QVERIFY2(modals.seen().at(0).text.contains(wemtest::longNameCut()), qPrintable(modals.seen().at(0).text.left(300)));
        const QString fault = wemtest::longNameQuoteFault(texts);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Through the editor's slots and the system clipboard.
    void clipboardRefusesForeignText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // There are two messages: this one when the text is not a box of components at all, the
        // other when the box is recognised but its content cannot be loaded.
        const QString invalid = QStringLiteral("Буфер обмена содержит некорректные данные.");
        QTest::newRow("nothing") << QString() << invalid;
        QTest::newRow("plain text") << "Просто текст" << invalid;
        QTest::newRow("other XML") << "<?xml version=\"1.0\"?><html/>" << invalid;
        // The root tag is right, so the text passes as a box, and the cut shows up only while the
        // object is read.
        QTest::newRow("truncated")
            << "<?xml version=\"1.0\"?><WEM_OBJECTS_BOX><object class=\"EquipmentUnit\" name=\"U\"><property"
            << "Ошибка загрузки компонента из буфера обмена.";
        QTest::newRow("unknown class") << "<WEM_OBJECTS_BOX><object class=\"NoSuch\" name=\"U\"/></WEM_OBJECTS_BOX>"
                                       << "Ошибка загрузки компонента из буфера обмена.";
        QTest::newRow("nested beyond the limit")
            << QStringLiteral("<WEM_OBJECTS_BOX>") + QStringLiteral("<object class=\"TestComponent\" name=\"G\">").repeated(1001)
                   + QStringLiteral("</object>").repeated(1001) + QStringLiteral("</WEM_OBJECTS_BOX>")
            << "Ошибка загрузки компонента из буфера обмена.";
    }

    void clipboardRefusesForeignText()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        unitplant::EditedPlant e(QStringLiteral("foreign"));
        QVERIFY(e.loaded);
        e.select({e.at("Screens/Tabs/Page1")});
        QGuiApplication::clipboard()->setText(text);
        const int before = e.at("Screens/Tabs/Page1")->childCount();
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        e.editor.componentPasteFromClipboard();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("WEM"));
        QCOMPARE(modals.seen().at(0).text, message);
        QCOMPARE(e.at("Screens/Tabs/Page1")->childCount(), before);
    }

    void copyPutsTheListOnTheClipboard()
    {
        unitplant::EditedPlant e(QStringLiteral("copying"));
        e.select({e.at("Equipment/Line1/eq_X9"), e.at("Screens/Tabs/Page1/vu_M12_3")});
        ModalScript modals;
        modals.answer(int(QDialog::Accepted));
        e.editor.componentCopyToClipboard();
        QCOMPARE(modals.seen().at(0).className, QStringLiteral("BoxCopyWizard"));
        const QString text = QGuiApplication::clipboard()->text();
        QVERIFY(text.contains(QStringLiteral("<WEM_OBJECTS_BOX>")));
        const int first = text.indexOf(QStringLiteral("fullName=\"Plant/Equipment/Line1/eq_X9\""));
        const int second = text.indexOf(QStringLiteral("fullName=\"Plant/Screens/Tabs/Page1/vu_M12_3\""));
        // indexOf() gives -1 for a missing text, so first > 0 also proves that eq_X9 is there, and
        // second > first that the order of the selection is kept.
        QVERIFY(first > 0 && second > first);

        // "Отмена" leaves the clipboard as it was.
        QGuiApplication::clipboard()->setText("kept");
        modals.answer(int(QDialog::Rejected));
        e.editor.componentCopyToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    void componentsNeverInsertedAreDeleted()
    {
        unitplant::EditedPlant e(QStringLiteral("closed"));
        QGuiApplication::clipboard()->setText(copyText({e.at("Equipment/Line1/eq_X9"), e.at("Equipment/Line1/eq_M12_3")}));
        QPointer<Component> first, second;
        bool secondShown = false;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            auto *wizard = qobject_cast<BoxPasteWizard *>(d);
            // The pointers are taken while the dialog runs. The first component is skipped and
            // deleted by the wizard; the second is still current when the dialog closes and is
            // left for the editor to delete. Both pointers have to be null in the end.
            first = wizard->current();
            wizard->skipButton()->click();
            second = wizard->current();
            // Recorded here, because after the paste the component is gone, and a null second
            // would also result if the wizard had shown nothing.
            secondShown = second && second->objectName() == QLatin1String("eq_M12_3");
            return int(QDialog::Rejected);
        });
        e.editor.componentPasteFromClipboard();
        QVERIFY(secondShown);
        QVERIFY(!first);
        QVERIFY(!second);
        QCOMPARE(e.at("Equipment/Line1")->childCount(), 2);
    }

    void copyThatCannotBeWrittenLeavesTheClipboard()
    {
        TestComponent root;
        root.setObjectName("R");
        auto *opaque = new TestNoXmlForm;
        root.addChild(opaque);
        CompTreeModel model;
        model.setRoot(&root);
        CompTreeSelectionModel selection(&model);
        selection.selectComponents({opaque}, QItemSelectionModel::ClearAndSelect);
        QGuiApplication::clipboard()->setText("kept");
        ModalScript modals;
        modals.answer(int(QDialog::Accepted)).answer(QMessageBox::Ok);
        ProjectEditor::copyToClipboard(&model, &selection);
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(1).text, QStringLiteral("Ошибка копирования компонентов в буфер обмена."));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    void emptyBoxPastesNothing()
    {
        unitplant::EditedPlant e(QStringLiteral("empty"));
        e.select({});
        ModalScript modals;
        modals.answer(int(QDialog::Accepted));
        e.editor.componentCopyToClipboard();
        const QString text = QGuiApplication::clipboard()->text();
        // An empty root element may be written as one tag or as two, so both forms pass.
        QVERIFY(text.contains(QStringLiteral("<WEM_OBJECTS_BOX/>")) || text.contains(QStringLiteral("</WEM_OBJECTS_BOX>")));
        QVERIFY(!text.contains(QStringLiteral("<object")));
        // Both values are copied out of the dialog while it runs; applyEnabled starts as true, so
        // a wizard that never opened fails the test.
        QString shownName;
        bool applyEnabled = true;
        modals.answer([&](QDialog *d) {
            auto *wizard = qobject_cast<BoxPasteWizard *>(d);
            shownName = wizard->nameButton()->text();
            applyEnabled = wizard->applyButton()->isEnabled();
            return int(QDialog::Rejected);
        });
        e.editor.componentPasteFromClipboard();
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(shownName, QStringLiteral("?"));
        QVERIFY(!applyEnabled);
    }

    // Passwords go to the clipboard empty, the log names the object; the project keeps them.
    void passwordsStayOffTheClipboard()
    {
        WemProject root;
        root.setObjectName("R");
        auto *holder = new DataProvidersGroup;
        holder->setObjectName("Holder");
        QVERIFY(root.addChild(holder));
        auto *provider = new DpFirebirdDB;
        provider->setObjectName("Db");
        provider->setProperty("dbPassword", "secret-1");
        QVERIFY(holder->addChild(provider));
        ClassLogSpy log;
        const QString text = copyText({holder});
        QVERIFY(!text.contains(QStringLiteral("secret-1")));
        // The property is not left out: it is written empty with a mark, so the text itself shows
        // that a password was held back.
        QVERIFY(text.contains(QStringLiteral("<property propname=\"dbPassword\" withheld=\"true\"></property>")));
        QCOMPARE(provider->property("dbPassword").toString(), QStringLiteral("secret-1"));
        // The project file keeps it.
        const QString file = QDir(wemtest::workDir()).filePath(QStringLiteral("password.vpr"));
        QVERIFY(ComponentFileXml().save(file, &root, -1));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("secret-1"));
        // One line in all, although the project was also saved to a file after the copy: the file
        // keeps the password, so saving adds no such line.
        QCOMPARE(log.count(QStringLiteral("R/Holder/Db"), QStringLiteral("password")), 1);
    }

    // An entry of a link list names what it named where it was copied, as a single link
    // does: the pasted copy when that was pasted too, else the project's component of that
    // name; never what its path happens to reach from the owner's new place.
    void linkListEntriesNameWhatTheyNamedAtTheCopy_data()
    {
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<QStringList>("parents");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QStringList>("entries");
        // TransTest lands beside its original and becomes TransTest1. The entry for N1 names N9,
        // the copy pasted with it; the other four components were not copied, so their entries go
        // on naming the demo's own.
        QTest::newRow("route test with N1 pasted as N9")
            << QStringList{"Equipment/Priem/N1", "Screens/RouteTests/TransTest"}
            << QStringList{"Equipment/Priem", "Screens/RouteTests"} << "N1" << "N9" << "Screens/RouteTests/TransTest1"
            << QStringList{"Equipment/Priem/N9", "Equipment/Priem/K1", "Equipment/Trans/K2", "Equipment/Trans/K3",
                           "Equipment/Silos/K4"};
        // The name Trans is taken, so the copy becomes Trans1. K to P turns K2 and K3 into P2 and
        // P3, while S1 has no K and keeps its name; the entries follow the renamed copies.
        QTest::newRow("group Trans pasted with K to P")
            << QStringList{"Equipment/Trans"} << QStringList{"Equipment"} << "K" << "P" << "Equipment/Trans1/Route"
            << QStringList{"Equipment/Trans1/P2", "Equipment/Trans1/S1", "Equipment/Trans1/P3"};
        // Route alone goes from Trans to Priem. Read as a path relative to the new place, an entry
        // would look for K2 in Priem; it must still name the one in Trans.
        QTest::newRow("route pasted into another group")
            << QStringList{"Equipment/Trans/Route"} << QStringList{"Equipment/Priem"} << "" << ""
            << "Equipment/Priem/Route"
            << QStringList{"Equipment/Trans/K2", "Equipment/Trans/S1", "Equipment/Trans/K3"};
        // The whole group is copied, so the entries name the copies inside it, now one level
        // further down under Silos, and not the originals that still stand in Equipment/Trans.
        QTest::newRow("group Trans pasted one level deeper")
            << QStringList{"Equipment/Trans"} << QStringList{"Equipment/Silos"} << "" << ""
            << "Equipment/Silos/Trans/Route"
            << QStringList{"Equipment/Silos/Trans/K2", "Equipment/Silos/Trans/S1", "Equipment/Silos/Trans/K3"};
    }

    void linkListEntriesNameWhatTheyNamedAtTheCopy()
    {
        QFETCH(QStringList, copied);
        QFETCH(QStringList, parents);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, owner);
        QFETCH(QStringList, entries);
        // A new project for each row, because the paste changes the tree in which the paths are
        // looked up.
        DemoPlant demo;
        QVERIFY(demo.loaded);
        QList<Component *> components;
        for (const QString &path : copied) {
            QVERIFY2(demo.at(path), qPrintable(path));
            components << demo.at(path);
        }
        QCOMPARE(pasteAll(copyText(components), &demo.model, parents, search, replacement), QString());
        QVERIFY2(demo.at(owner), qPrintable(owner));
        QStringList named;
        for (const WemLink &link : demo.at(owner)->property("usedEqus").value<WemLinkList>())
            named << Component::fullName(link.object());
        // Expected paths are looked up one by one first, so a path that leads nowhere fails by
        // name instead of as a difference between two lists.
        QStringList expected;
        for (const QString &path : entries) {
            QVERIFY2(demo.at(path), qPrintable(path));
            expected << demo.at(path)->fullName();
        }
        QCOMPARE(named, expected);
    }

    // Entries whose component is nowhere are kept empty, and the paste says which.
    void lostLinkListEntriesAreNamed()
    {
        DemoPlant demo;
        QVERIFY(demo.loaded);
        const QString text = copyText({demo.at("Equipment/Trans/Route")});
        // Removed after the copy: the text still names S1, but neither a pasted copy nor the
        // project can supply it.
        delete demo.at("Equipment/Trans/S1");
        const QString report = pasteAll(text, &demo.model, {"Equipment/Priem"});
        QCOMPARE(report, QStringLiteral("Мастер копирования | Ссылки и действия без цели:\n"
                                        "    Elevator/Equipment/Priem/Route: элемент списка usedEqus пуст: "
                                        "\"Elevator/Equipment/Trans/S1\" не найден"));
        const WemLinkList list = demo.at("Equipment/Priem/Route")->property("usedEqus").value<WemLinkList>();
        // The lost entry keeps its place as an empty link, so K3 stays third and does not move up
        // to the position of S1.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).object(), demo.at("Equipment/Trans/K2"));
        QCOMPARE(list.at(1).object(), nullptr);
        QCOMPARE(list.at(2).object(), demo.at("Equipment/Trans/K3"));
    }

    // A group pasted with a long link list among its own components: each entry names the
    // pasted sibling it named at the copy, and the list resolves in time in proportion to
    // its entries (written to its owner once, not read back and written whole per entry).
    void pastedLinkListResolvesInTimeInProportion()
    {
        // The least of three rounds at each size.
        CpuTimeGrowth cpu(2000, 3);
        for (const int entries : cpu.sizes()) {
            TestComponent source;
            source.setObjectName("Src");
            auto *group = addNamedChild<TestComponent>(&source, "Group");
            auto *owner = addNamedChild<TestAllProperties>(group, "Owner");
            WemLinkList links;
            for (int i = 0; i < entries; ++i)
                links << WemLink(addNamedChild<TestComponent>(group, QStringLiteral("C%1").arg(i)));
            owner->setLinks(links);
            const QString text = copyText({group});
            const bool measured = cpu.measure(entries, [&] {
                // Target, reading and wizard are made anew in each run of the lambda, since a
                // paste uses up the components and the table; of all this work just the click is
                // timed.
                TestComponent target;
                target.setObjectName("Dst");
                CompTreeModel model;
                model.setRoot(&target);
                CompTreeSelectionModel selection(&model);
                ComponentClipboardXml reader;
                QList<Component *> pasted;
                PasteLinkTable table;
                QVERIFY(reader.beginRead(text.toUtf8(), box));
                QVERIFY(reader.readComponents(pasted, &table));
                QCOMPARE(pasted.size(), 1);
                BoxPasteWizard w;
                w.setup(&model, &selection, &pasted, &table);
                w.parentEdit()->setText(target.fullName());
                // The last one applied closes the wizard, which resolves the links.
                cpu.time([&] { w.applyButton()->click(); });
                auto *copy = qobject_cast<TestAllProperties *>(unitplant::at(&target, "Group/Owner"));
                Component *first = unitplant::at(&target, "Group/C0");
                Component *last = unitplant::at(&target, QStringLiteral("Group/C%1").arg(entries - 1));
                QVERIFY(copy && first && last);
                // Size, first and last entry are checked in each run, so the time measured belongs
                // to a paste that really resolved its links.
                QCOMPARE(copy->links.size(), entries);
                QCOMPARE(copy->links.first().object(), first);
                QCOMPARE(copy->links.last().object(), last);
            });
            // QVERIFY inside the lambda leaves just the lambda, so a failed run is noticed here
            // and ends the test before a growth is computed from it.
            if (!measured)
                return;
        }
        const double growth = cpu.growth("pasted link list", "entries");
        // The bound is on the ratio between the sizes, not on seconds, so a slow machine alone
        // does not fail it.
        QVERIFY2(growth < 12.0, qPrintable(QStringLiteral("grew %1 times").arg(growth)));
    }

    // At the end the paste names what it inserted without its password: clear text stays
    // off the clipboard, a salted hash goes with the copy. What was skipped is not named.
    void pasteNamesWhatLostItsPassword_data()
    {
        QTest::addColumn<QString>("dbPassword");
        QTest::addColumn<QString>("adminPassword");
        QTest::addColumn<bool>("skipProviders");
        QTest::addColumn<QString>("pastedAdminPassword");
        QTest::addColumn<QString>("report");
        // Few iterations keep the hashing quick; what counts here is whether the hash travels with
        // the copy, not how strong it is.
        PasswordHash::setIterations(1000);
        const QString hash = PasswordHash::hash(QStringLiteral("secret"));
        const QString heading = QStringLiteral("Мастер копирования | Пароли не копируются через буфер обмена, задайте их заново:");
        QTest::newRow("database password") << "secret-1" << "" << false << "" << heading + "\n    Dst/Providers/Db";
        // The hash arrives unchanged and is not reported, in contrast to the clear text two rows
        // below, which arrives empty and is.
        QTest::newRow("administration hash") << "" << hash << false << hash << "";
        QTest::newRow("administration hash and database password")
            << "secret-1" << hash << false << hash << heading + "\n    Dst/Providers/Db";
        QTest::newRow("administration clear text")
            << "" << "plain" << false << "" << heading + "\n    Dst/Screens/Ctrls/Admin";
        QTest::newRow("both in clear text")
            << "secret-1" << "plain" << false << "" << heading + "\n    Dst/Providers/Db\n    Dst/Screens/Ctrls/Admin";
        // The provider's password is held back in the text here too, but the provider is not
        // placed, so there is nothing for the operator to set again.
        QTest::newRow("provider skipped") << "secret-1" << "" << true << "" << "";
    }

    void pasteNamesWhatLostItsPassword()
    {
        QFETCH(QString, dbPassword);
        QFETCH(QString, adminPassword);
        QFETCH(bool, skipProviders);
        QFETCH(QString, pastedAdminPassword);
        QFETCH(QString, report);
        WemProject source;
        source.setObjectName("Src");
        auto *providers = addNamedChild<DataProvidersGroup>(&source, "Providers");
        addNamedChild<DpFirebirdDB>(providers, "Db")->setProperty("dbPassword", dbPassword);
        auto *screens = addNamedChild<VisualProject>(&source, "Screens");
        auto *controllers = addNamedChild<VisGroupCtrl>(screens, "Ctrls");
        auto *admin = addNamedChild<VisAdminCtrl>(controllers, "Admin");
        admin->setAdminPassword(adminPassword);
        QCOMPARE(admin->parent(), controllers);
        WemProject target;
        target.setObjectName("Dst");
        addNamedChild<VisualProject>(&target, "Screens");
        CompTreeModel model;
        model.setRoot(&target);
        QCOMPARE(pasteAll(copyText({providers, controllers}), &model, {skipProviders ? skipIt : "", "Screens"}), report);
        Component *pasted = unitplant::at(&target, "Screens/Ctrls/Admin");
        QVERIFY(pasted);
        QCOMPARE(pasted->property("adminPassword").toString(), pastedAdminPassword);
    }
    // A child that its parent refused when the text was read is named at the end of the
    // paste, unless its parent was left out too.
    void pasteNamesChildrenLeftOut_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("report");
        QTest::newRow("parent inserted")
            << "Screens" << "Мастер копирования | Не вставлены, родитель их не принимает:\n    Dst/Screens/Ctrls: EquipmentUnit U";
        // With the group itself skipped, the child it refused is of no more interest, and no
        // window comes.
        QTest::newRow("parent skipped") << skipIt << "";
    }

    void pasteNamesChildrenLeftOut()
    {
        QFETCH(QString, parent);
        QFETCH(QString, report);
        // Written as text, because a tree built in code would not take an equipment unit below
        // this group. The reader leaves U out and still delivers the group.
        const QString text = QStringLiteral(
            "<WEM_OBJECTS_BOX><object class=\"VisGroupCtrl\" name=\"Ctrls\" fullName=\"Src/Ctrls\">"
            "<object class=\"EquipmentUnit\" name=\"U\" fullName=\"Src/Ctrls/U\"/>"
            "<object class=\"VisAdminCtrl\" name=\"Admin\" fullName=\"Src/Ctrls/Admin\"/></object></WEM_OBJECTS_BOX>");
        WemProject target;
        target.setObjectName("Dst");
        addNamedChild<VisualProject>(&target, "Screens");
        CompTreeModel model;
        model.setRoot(&target);
        QCOMPARE(pasteAll(text, &model, {parent}), report);
    }

    // A child copied under a name that no link can rely on, or under a sibling's name, is
    // pasted under the name of a child without a name or made unique, the paste says so at
    // the end, and a link to it (into it, for a sibling's name, which the copied text
    // cannot tell apart) reaches it again after a save and a load.
    void pastedChildWithARefusedNameKeepsItsLinks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("target");
        // Group is a TestComponent: a child without a name is named after it.
        QTest::newRow("two dots") << ".." << "TestComponent" << "";
        QTest::newRow("empty") << "" << "TestComponent" << "";
        QTest::newRow("line feed") << "a\nb" << "TestComponent" << "";
        QTest::newRow("carriage return") << "a\rb" << "TestComponent" << "";
        QTest::newRow("slash") << "a/b" << "TestComponent" << "";
        // Two children are called Twin, so the path Group/Twin could mean either, whereas
        // Group/Twin/Inner exists in the second alone. The link therefore aims at Inner, and the
        // copy is expected as Twin1 with Inner below it.
        QTest::newRow("a sibling's name") << "Twin" << "Twin1" << "/Inner";
    }

    void pastedChildWithARefusedNameKeepsItsLinks()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(QString, target);
        TestComponent source;
        source.setObjectName("Src");
        auto *group = addNamedChild<TestComponent>(&source, "Group");
        addNamedChild<TestComponent>(group, "Twin");
        auto *renamed = addNamedChild<TestComponent>(group, "X");
        addNamedChild<TestComponent>(renamed, "Inner");
        // Named so after it was added: the tree itself names no child so.
        renamed->setObjectName(name);
        auto *owner = addNamedChild<TestAllProperties>(group, "Owner");
        owner->setLink(WemLink(target.isEmpty() ? renamed : findByRelativePath(renamed, target)));
        // A failed look-up would give a link to null; the test stops here instead of pasting a
        // link that was never set.
        QVERIFY(owner->link().object());

        TestComponent pasteTarget;
        pasteTarget.setObjectName("Dst");
        CompTreeModel model;
        model.setRoot(&pasteTarget);
        // The group goes under the root of the target, and the window must list the one new name
        // together with the name it had in the text.
        QCOMPARE(pasteAll(copyText({group}), &model, {""}),
                 QStringLiteral("Мастер копирования | Переименованы, имя недопустимо или занято соседом:\n"
                                "    Dst/Group/%1 (было \"%2\")")
                     .arg(expected, name));
        const QString linked = QStringLiteral("Group/") + expected + target;
        QVERIFY2(unitplant::at(&pasteTarget, linked), qPrintable(linked));
        QCOMPARE(unitplant::at(&pasteTarget, "Group/Owner")->property("link").value<WemLink>().object(),
                 unitplant::at(&pasteTarget, linked));

        const QString file = QDir(wemtest::workDir()).filePath(QStringLiteral("renamed.xml"));
        QVERIFY(ComponentFileXml().save(file, &pasteTarget, -1));
        TestComponent loaded;
        ComponentFileXml reader;
        QVERIFY(reader.load(file, &loaded));
        // Links are looked up after the whole tree is read, so this is where a name that cannot
        // stand in a path would lose its link.
        QVERIFY(reader.resolveLinks());
        QVERIFY2(unitplant::at(&loaded, linked), qPrintable(linked));
        QCOMPARE(unitplant::at(&loaded, "Group/Owner")->property("link").value<WemLink>().object(),
                 unitplant::at(&loaded, linked));
    }

    // Handed components named as the rule forbids, the wizard names the one it places and
    // every one below it as a child without a name, and says so at the end.
    void placedComponentsNeverKeepANameTheRuleRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("two dots") << "..";
        QTest::newRow("empty") << "";
        QTest::newRow("line feed") << "a\nb";
        QTest::newRow("carriage return") << "a\rb";
        QTest::newRow("slash") << "a/b";
    }

    void placedComponentsNeverKeepANameTheRuleRefuses()
    {
        QFETCH(QString, name);
        TestComponent pasteTarget;
        pasteTarget.setObjectName("Dst");
        // Takes the default name in advance, so that the placed component, also due to be called
        // TestComponent, has to be made unique.
        addNamedChild<TestComponent>(&pasteTarget, "TestComponent");
        TestComponent source;
        source.setObjectName("Src");
        auto *group = addNamedChild<TestComponent>(&source, "Group");
        addNamedChild<TestComponent>(group, "Inner");
        ComponentClipboardXml reader;
        QVERIFY(reader.beginRead(copyText({group}).toUtf8(), box));
        QList<Component *> pasted;
        PasteLinkTable table;
        QVERIFY(reader.readComponents(pasted, &table));
        QCOMPARE(pasted.size(), 1);
        std::unique_ptr<Component> top(pasted.at(0));
        Component *inner = top->child(0);
        // Set on the components after the reading, so the wizard is handed the forbidden names
        // directly, whatever the reader does with such names in a text.
        top->setObjectName(name);
        inner->setObjectName(name);

        CompTreeModel model;
        model.setRoot(&pasteTarget);
        CompTreeSelectionModel selection(&model);
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        {
            BoxPasteWizard w;
            w.setup(&model, &selection, &pasted, &table);
            w.parentEdit()->setText("Dst");
            w.applyButton()->click();
        }
        QCOMPARE(top->parent(), &pasteTarget);
        // Beside the target's child of that name, the placed one is made unique.
        QCOMPARE(top->objectName(), QStringLiteral("TestComponent1"));
        QCOMPARE(inner->objectName(), QStringLiteral("TestComponent"));
        QCOMPARE(modals.seen().size(), 1);
        // The child is listed before its parent, yet its path already shows the parent's new name,
        // TestComponent1.
        QCOMPARE(modals.seen().at(0).text,
                 QStringLiteral("Переименованы, имя недопустимо или занято соседом:\n"
                                "    Dst/TestComponent1/TestComponent (было \"%1\")\n"
                                "    Dst/TestComponent1 (было \"%1\")")
                     .arg(name));
    }

    // A demo-like unit and its equipment copied from one project into another through the
    // clipboard keep their links to the pasted copies across a save and a load, and the
    // pictures stand 12 pixels right of and below the copied ones.
    void pastedUnitSurvivesSaveAndLoad()
    {
        unitplant::EditedPlant from(QStringLiteral("from"));
        unitplant::EditedPlant into(QStringLiteral("into"));
        QVERIFY(from.loaded && into.loaded);
        from.select({from.at("Screens/Tabs/Page1/vu_M12_3")});
        ModalScript modals;
        modals.answer([](QDialog *d) {
            qobject_cast<BoxCopyWizard *>(d)->linkedBox()->setChecked(true);
            return int(QDialog::Accepted);
        });
        from.editor.componentCopyToClipboard();
        const QPoint picture = posOf(from.at("Screens/Tabs/Page1/vu_M12_3/mch_M12_3"));

        QString report;
        const std::unique_ptr<WemProject> loaded = pasteUnitSaveAndLoad(into, "M12_3", "M12_7", report);
        QVERIFY(loaded);
        // Nothing is reported lost: the sensor of eq_X9, brought along as a linked object and then
        // skipped, is found in the second plant at the same path.
        QCOMPARE(report, QString());
        auto at = [&loaded](const QString &path) { return unitplant::at(loaded.get(), path); };
        Component *unit = at("Screens/Tabs/Page1/vu_M12_7");
        Component *equipment = at("Equipment/Line1/eq_M12_7");
        QVERIFY(unit && equipment);
        QCOMPARE(linked(unit), equipment);
        QCOMPARE(linked(at("Screens/Tabs/Page1/vu_M12_7/mch_M12_7")), at("Equipment/Line1/eq_M12_7/M12_7_motor"));
        QCOMPARE(linked(at("Screens/Tabs/Page1/vu_M12_7/foreign_M12_7")), at("Equipment/Line1/eq_X9/X9_sensor"));
        QCOMPARE(posOf(at("Screens/Tabs/Page1/vu_M12_7/mch_M12_7")), picture + QPoint(12, 12));
        // The plant's own unit is still there and still points to its own equipment after the
        // round through the file.
        QCOMPARE(linked(at("Screens/Tabs/Page1/vu_M12_3")), at("Equipment/Line1/eq_M12_3"));
    }

    // The demo's receiving-line unit (visual unit and equipment unit) pasted into another
    // project's screen and equipment: its pictures point to the pasted devices after a
    // save and a load, 12 pixels right of and below the copied ones. "1" renames the
    // machine and its sensor, tags included, while "N1" leaves the sensor its name and the
    // original's tag.
    void demoUnitKeepsItsLinksInAnotherProject_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("sensor");
        QTest::addColumn<QString>("sensorTag");
        // UN1 contains both search texts, so the unit becomes UN2 in both rows, and its equipment
        // N2. T1 contains just the first text, hence T2 in this row and T1 in the next.
        QTest::newRow("the unit's number") << "1" << "2" << "T2" << "T2";
        QTest::newRow("the machine's name") << "N1" << "N2" << "T1" << "T1";
    }

    void demoUnitKeepsItsLinksInAnotherProject()
    {
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, sensor);
        QFETCH(QString, sensorTag);
        ProjectEditor demo;
        QVERIFY(demo.loadProject(QDir::cleanPath(QStringLiteral(WEM_TEST_DATA_DIR "/../../../demo/elevator.vpr"))));
        auto demoAt = [&demo](const QString &path) { return unitplant::at(demo.project(), path); };
        Component *unit = demoAt("Screens/Tabs/Priem/UN1");
        QVERIFY(unit);
        demo.selectionModel()->selectComponents({unit}, QItemSelectionModel::ClearAndSelect);
        QStringList listed;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            auto *wizard = qobject_cast<BoxCopyWizard *>(d);
            wizard->linkedBox()->setChecked(true);
            for (int i = 0; i < wizard->componentView()->count(); ++i)
                listed << wizard->componentView()->item(i)->text();
            return int(QDialog::Accepted);
        });
        demo.componentCopyToClipboard();
        // Just the first two lines are compared: the unit, then its equipment, which is the order
        // in which pasteUnitSaveAndLoad() applies them. Further linked objects are skipped there.
        QCOMPARE(listed.mid(0, 2), (QStringList{unit->fullName(), demoAt("Equipment/Priem/N1")->fullName()}));
        const QPoint picture = posOf(demoAt("Screens/Tabs/Priem/UN1/N1"));

        unitplant::EditedPlant into(QStringLiteral("demointo"));
        QString report;
        const std::unique_ptr<WemProject> loaded = pasteUnitSaveAndLoad(into, search, replacement, report);
        QVERIFY(loaded);
        // The intake bunker's controller stays behind in the demo: the pit says so.
        QCOMPARE(report, QStringLiteral("Ссылки и действия без цели:\n    Plant/Screens/Tabs/Page1/UN2/Pit: ссылка "
                                        "controller пуста: \"Elevator/Screens/Controllers/Bunkers\" не найден"));
        auto at = [&loaded](const QString &path) { return unitplant::at(loaded.get(), path); };
        Component *pastedUnit = at("Screens/Tabs/Page1/UN2");
        Component *pastedEquipment = at("Equipment/Line1/N2");
        QVERIFY(pastedUnit && pastedEquipment);
        QCOMPARE(linked(pastedUnit), pastedEquipment);
        QCOMPARE(linked(at("Screens/Tabs/Page1/UN2/N2")), at("Equipment/Line1/N2/N2"));
        // Checked by itself, because an empty link and a missing sensor would both be null and
        // compare equal in the next check.
        QVERIFY(at("Equipment/Line1/N2/" + sensor));
        QCOMPARE(linked(at("Screens/Tabs/Page1/UN2/" + sensor)), at("Equipment/Line1/N2/" + sensor));
        QCOMPARE(at("Equipment/Line1/N2/N2")->property("tagName").toString(), QStringLiteral("N2"));
        QCOMPARE(at("Equipment/Line1/N2/" + sensor)->property("tagName").toString(), sensorTag);
        QCOMPARE(posOf(at("Screens/Tabs/Page1/UN2/N2")), picture + QPoint(12, 12));
    }

    // The demo's receiving-line unit pasted into the demo itself the README's way ("1"
    // into "2", the unit and its equipment applied, the rest skipped): the copy's labels
    // and titles take the replacement, and its pit acts on the bunker its label names,
    // under the demo's one bunker controller, while the original keeps its own.
    void demoUnitPastedBesideItselfActsOnItsOwnBunker()
    {
        // Copy and paste run in the same editor, so the copied paths exist in the target; the
        // proposed parents are right and are not set by hand.
        ProjectEditor demo;
        QVERIFY(demo.loadProject(demoPath()));
        auto at = [&demo](const QString &path) { return unitplant::at(demo.project(), path); };
        Component *unit = at("Screens/Tabs/Priem/UN1");
        QVERIFY(unit);
        demo.selectionModel()->selectComponents({unit}, QItemSelectionModel::ClearAndSelect);
        ModalScript modals;
        modals.answer([](QDialog *d) {
            qobject_cast<BoxCopyWizard *>(d)->linkedBox()->setChecked(true);
            return int(QDialog::Accepted);
        });
        demo.componentCopyToClipboard();
        QStringList applied;
        QStringList skipped;
        modals.answer([&](QDialog *d) {
            auto *wizard = qobject_cast<BoxPasteWizard *>(d);
            wizard->searchEdit()->setText("1");
            wizard->replaceEdit()->setText("2");
            // Two applies settle the unit and its equipment. The name is noted before the click,
            // because afterwards current() is the next component.
            for (int i = 0; i < 2; ++i) {
                applied << wizard->current()->objectName();
                wizard->applyButton()->click();
            }
            while (wizard->skipButton()->isEnabled()) {
                skipped << wizard->current()->objectName();
                wizard->skipButton()->click();
            }
            return int(QDialog::Rejected);
        });
        demo.componentPasteFromClipboard();
        // No answer was queued for a closing window: the paste is expected to end without one,
        // since the pit finds the demo's own controller.
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(applied, (QStringList{"UN1", "N1"}));
        QCOMPARE(skipped, QStringList{"Bunkers"});

        Component *copy = at("Screens/Tabs/Priem/UN2");
        QVERIFY(copy);
        QCOMPARE(linked(copy), at("Equipment/Priem/N2"));
        QCOMPARE(at("Equipment/Priem/N2")->property("title").toString(), QStringLiteral("Нория 2"));
        QCOMPARE(at("Screens/Tabs/Priem/UN2/Name")->property("text").toString(), QStringLiteral("Нория 2"));
        QCOMPARE(at("Screens/Tabs/Priem/UN2/PitName")->property("text").toString(), QStringLiteral("Бункер 2"));
        auto *pit = qobject_cast<VisBunker *>(at("Screens/Tabs/Priem/UN2/Pit"));
        QVERIFY(pit);
        QCOMPARE(pit->bunkName(), QStringLiteral("Бункер 2"));
        // The controller skipped stays as it was: the starts it guards still look at the
        // original's pit alone.
        auto *bunkers = qobject_cast<BunkerStateController *>(at("Screens/Controllers/Bunkers"));
        QVERIFY(bunkers);
        // The link follows the path recorded at the copy, and as the controller's copy was
        // skipped, that path leads to the controller already in the demo.
        QCOMPARE(pit->controller().object(), bunkers);
        QCOMPARE(bunkers->usedVisBunks().size(), 1);
        // Pasting must not enter the new pit here: the list keeps its single entry, the original's
        // pit.
        QCOMPARE(bunkers->usedVisBunks().first().object(), at("Screens/Tabs/Priem/UN1/Pit"));
        QCOMPARE(qobject_cast<VisBunker *>(at("Screens/Tabs/Priem/UN1/Pit"))->bunkName(), QStringLiteral("Бункер 1"));
        QCOMPARE(at("Screens/Tabs/Priem/UN1/PitName")->property("text").toString(), QStringLiteral("Бункер 1"));
    }
};

WEM_TEST_MAIN(TstBoxPasteWizard)
#include "tst_boxpastewizard.moc"
