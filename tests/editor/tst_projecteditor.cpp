/*
 * Drives a ProjectEditor through its public operations and checks the component tree, the current
 * component, the signals and the files on disk. A test typically builds an Editing on a copy of
 * the unit plant, selects components by path, queues answers in a ModalScript and then calls one
 * editor operation. The answers have to be queued first, because the operation stays inside its
 * modal window until it is answered. Signal spies are made after the setup, so that their counts
 * cover just the operation under test. Names, child order and counts are then compared with values
 * written out in full.
 */
#include "app/searchdialog.h"
#include "app/wemunit.h"
#include "core/componentxml.h"
#include "core/filetext.h"
#include "editor/changenamesdialog.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projecteditor.h"
#include "editor/selectcomponentdialog.h"
#include "editor/wizards/copyunitwizard.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentunit.h"
#include "tests/editor/unitplant.h"
#include "tests/support/modalscript.h"
#include "tests/support/testcomponents.h"
#include "tests/support/testvisuals.h"
#include "tests/support/wemtest.h"
#include "visual/componentmimedata.h"
#include "visual/visbase.h"
#include "visual/vismchlabel.h"
#include "visual/vissimpleline.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

// A visual that has no widget: it takes no part in an alignment.
class WidgetlessVisual : public VisBase
{
    Q_OBJECT
public:
    // Any visual will do as the parent, and the position is ignored, so the placement rules do not
    // stop this one from entering a page.
    bool canBeChildOf(Component *parent, int) override { return qobject_cast<VisBase *>(parent); }
};

namespace {

// Paths start below the root: the project's own name, Plant, is not in them, though it does lead
// the full names shown in message boxes.
const QString page = QStringLiteral("Screens/Tabs/Page1");
const QString unit = QStringLiteral("Screens/Tabs/Page1/vu_M12_3");

// An editor on a copy of the unit plant in the test's folder.
struct Editing : unitplant::EditedPlant
{
    // A test that spoils files on disk passes a folder name of its own, which keeps the damage
    // away from the default "plant" folder.
    explicit Editing(const QString &folder = QStringLiteral("plant"))
        : EditedPlant(folder)
    {
    }
    // Makes a single component current, as the copy, cut and paste tests need; operations on
    // several components go through select() instead.
    void current(Component *c) { editor.selectComponent(c); }
};

// A null parent gives an empty list, so a path that was not found shows up as a failed comparison
// and not as a crash.
QStringList childNames(Component *parent)
{
    QStringList names;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        names << parent->child(i)->objectName();
    return names;
}

// Names the child before it is added, so addChild() already sees the name. This goes past the
// editor's model, and the tests that build trees this way and then use the model call
// refreshInfo() afterwards.
Component *addNamed(Component *parent, Component *child, const QString &name)
{
    child->setObjectName(name);
    return parent->addChild(child);
}

// Sets the name only and hands the child back, for a caller that adds it through insertComponent()
// itself.
Component *addNamed(Component *child, const QString &name)
{
    child->setObjectName(name);
    return child;
}

// Fills in the find and replace texts and accepts. For a dialog of another class it returns 0, the
// value of QDialog::Rejected, so nothing is typed into the wrong window.
int answerNames(QDialog *d, const QString &find, const QString &replace)
{
    auto *names = qobject_cast<ChangeNamesDialog *>(d);
    if (!names)
        return 0;
    names->findEdit()->setText(find);
    names->replaceEdit()->setText(replace);
    return QDialog::Accepted;
}

// Answers both kinds of input dialog from one string. In integer mode the text goes through
// toInt(), so "40" becomes 40 and a text that is no number would become 0.
int answerText(QDialog *d, const QString &text)
{
    auto *input = qobject_cast<QInputDialog *>(d);
    if (!input)
        return 0;
    if (input->inputMode() == QInputDialog::IntInput)
        input->setIntValue(text.toInt());
    else
        input->setTextValue(text);
    return QDialog::Accepted;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it supplies the rows for the slot of the same name, which then runs once for each
// row.
class TstProjectEditor : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and every data row. pinSearch() refers to a flag shared by
    // all wizards, so a value left by one test would otherwise reach the next.
    void init() { CopyUnitWizard::pinSearch() = false; }
    void opensSavesAndCloses();
    void badFilesLeaveNoProject_data();
    void badFilesLeaveNoProject();
    void failedSaveKeepsTheOldFiles();
    void addAsksForAClass();
    void cutMovesOnEveryPaste();
    void cutPastesThatChangeNothing_data();
    void cutPastesThatChangeNothing();
    void copyPasteRenamesTheCopy();
    void copyPasteTellsOfChildNamesReplaced_data();
    void copyPasteTellsOfChildNamesReplaced();
    void pasteDeeperThanAFileHoldsIsRefused_data();
    void pasteDeeperThanAFileHoldsIsRefused();
    void copiedLineAndVanishedSourceAskNothing();
    void copiedUnitGoesThroughTheWizard();
    void movesInTheChildOrder_data();
    void movesInTheChildOrder();
    void alignLinesUpWidgets();
    void renameUnitWithItsEquipment();
    void renameRefusesEmptyAndSlash_data();
    void renameRefusesEmptyAndSlash();
    void equipmentSearchVisitsHitsBackwards();
    void deleteWithAndWithoutLinkedEquipment();
    void deadEquipmentLinkTouchesTheUnitOnly();
    void deleteKeepsTheRoot();
    void editorGoneDuringAModalWindow_data();
    void editorGoneDuringAModalWindow();
    void actionsByKind();
};

// Follows one editor through save as, new project and close, checking at each step that the file
// name, the project and the model's root agree.
void TstProjectEditor::opensSavesAndCloses()
{
    Editing e;
    QVERIFY(e.loaded);
    // Stays attached through the whole test, so the model's resets on new and close are checked
    // for consistency too.
    QAbstractItemModelTester tester(e.editor.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(e.editor.fileName(), e.path);
    QCOMPARE(e.editor.project()->fileName(), e.path);
    QCOMPARE(e.editor.model()->root(), e.editor.project());

    const QString other = QDir(wemtest::workDir()).filePath(QStringLiteral("saved/other.vpr"));
    // The target folder is made beforehand; the save is asked only to write into it.
    QDir().mkpath(QFileInfo(other).path());
    QSignalSpy saved(&e.editor, &ProjectEditor::projectSave);
    QVERIFY(e.editor.saveProjectAs(other));
    QCOMPARE(e.editor.fileName(), other);
    QCOMPARE(e.editor.project()->fileName(), other);
    // The Screens branch goes to a file of its own, named after the main file: other.vpr gives
    // other.Screens.vpg beside it.
    QVERIFY(QFile::exists(QFileInfo(other).path() + QStringLiteral("/other.Screens.vpg")));
    QCOMPARE(saved.count(), 1);

    QSignalSpy opened(&e.editor, &ProjectEditor::projectOpen);
    e.editor.newProject();
    QCOMPARE(opened.count(), 1);
    QVERIFY(e.editor.project());
    QCOMPARE(e.editor.fileName(), QString());
    // An unnamed project is not saved by "Сохранить".
    QVERIFY(!e.editor.saveProject());
    QCOMPARE(saved.count(), 1);
    e.editor.closeProject();
    QVERIFY(!e.editor.project());
    QCOMPARE(e.editor.model()->rowCount(), 0);
    // With the project closed there is nothing to write, so even a valid path is refused.
    QVERIFY(!e.editor.saveProjectAs(other));
}

void TstProjectEditor::badFilesLeaveNoProject_data()
{
    QTest::addColumn<QString>("spoil");
    // How many message boxes the failed load shows. An empty path fails silently, while the other
    // rows tell the engineer once.
    QTest::addColumn<int>("boxes");
    QTest::newRow("empty path") << "empty" << 0;
    QTest::newRow("missing main file") << "main" << 1;
    QTest::newRow("malformed main file") << "malformed" << 1;
    QTest::newRow("missing page file") << "page" << 1;
}

// The fixture has already loaded a good project when the bad one is tried. The failed load must
// leave the editor empty and not fall back to the earlier project.
void TstProjectEditor::badFilesLeaveNoProject()
{
    QFETCH(QString, spoil);
    QFETCH(int, boxes);
    // Each row gets its own folder, since the files in it are removed or overwritten.
    Editing e(QStringLiteral("bad-") + spoil);
    QVERIFY(e.loaded);
    QString path = e.path;
    if (spoil == "empty")
        path.clear();
    else if (spoil == "main")
        QFile::remove(path);
    else if (spoil == "page")
        QFile::remove(QFileInfo(path).path() + QStringLiteral("/plant.Screens.vpg"));
    else {
        // Opening for writing alone truncates the old content. The file object ends with this
        // block, which closes it and puts the unfinished tag on disk before loadProject() reads
        // it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<object class=\"WemProject\"");
    }
    ModalScript modals;
    // Exactly as many answers as boxes are queued, and the count of windows seen is compared
    // below, so both a missing and an extra box are noticed.
    for (int i = 0; i < boxes; ++i)
        modals.answer(QMessageBox::Ok);
    QSignalSpy opened(&e.editor, &ProjectEditor::projectOpen);
    QVERIFY(!e.editor.loadProject(path));
    QCOMPARE(modals.seen().size(), boxes);
    QVERIFY(!e.editor.project());
    QCOMPARE(e.editor.fileName(), QString());
    QCOMPARE(e.editor.model()->rowCount(), 0);
    // The spy was made after the fixture's own load, so both signals belong to the one failed
    // loadProject() call.
    QCOMPARE(opened.count(), 2);
}

// Makes the save of one page file fail and checks that neither that file nor the main file has
// changed, so a failed save cannot leave the two out of step.
void TstProjectEditor::failedSaveKeepsTheOldFiles()
{
    Editing e(QStringLiteral("failing"));
    QVERIFY(e.loaded);
    const QString folder = QFileInfo(e.path).path();
    QFile main(e.path);
    QVERIFY(main.open(QIODevice::ReadOnly));
    const QByteArray before = main.readAll();
    main.close();
    // Without a change in the tree the old and new page files could not be told apart; the last
    // check looks for the old name.
    e.at(unit)->setObjectName(QStringLiteral("vu_changed"));
    // A folder takes the name under which the new page file would first be written. A folder
    // cannot be opened as a file, so the save fails there.
    QDir().mkpath(folder + QStringLiteral("/plant.Screens.vpg.saving"));
    QVERIFY(!e.editor.saveProject());
    QVERIFY(e.editor.lastSaveError().contains(QStringLiteral("plant.Screens.vpg")));
    // The same QFile is opened again after the save, so it reads what is on disk now and not what
    // was read before.
    QVERIFY(main.open(QIODevice::ReadOnly));
    QCOMPARE(main.readAll(), before);
    QFile screens(folder + QStringLiteral("/plant.Screens.vpg"));
    QVERIFY(screens.open(QIODevice::ReadOnly));
    QVERIFY(screens.readAll().contains("vu_M12_3"));
}

// Runs addComponent() twice: once with a class chosen from the list, once cancelled. The first
// adds under the equipment and makes the new component current, so the second asks under that new
// one.
void TstProjectEditor::addAsksForAClass()
{
    Editing e;
    QVERIFY(e.loaded);
    Component *equipment = e.at(QStringLiteral("Equipment/Line1/eq_X9"));
    e.current(equipment);
    ModalScript modals;
    // Picks the class by its exact name and clicks the dialog's own button, then returns the
    // dialog's result. That way the dialog's own handling of the click takes part in the test.
    modals.answer([](QDialog *d) {
        auto *chooser = qobject_cast<SelectComponentDialog *>(d);
        QList<QListWidgetItem *> items = chooser->listWidget()->findItems(QStringLiteral("EqMCHB"), Qt::MatchExactly);
        if (items.isEmpty())
            return 0;
        chooser->listWidget()->setCurrentItem(items.first());
        chooser->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        return chooser->result();
    });
    // Used by the second addComponent() below: answers are taken in the order they were queued.
    modals.answer(QDialog::Rejected);
    QSignalSpy changed(&e.editor, &ProjectEditor::projectChanged);
    Component *added = e.editor.addComponent();
    QVERIFY(added);
    QCOMPARE(added->objectName(), QStringLiteral("EqMCHB"));
    QCOMPARE(added->parent(), equipment);
    QCOMPARE(e.editor.currentComponent(), added);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!e.editor.addComponent()); // cancelled under the new one
    QCOMPARE(changed.count(), 1);
}

// A cut only marks the component; the paste moves the object itself, so its pointer stays valid
// throughout. The mark outlives a paste, and the next paste moves the same object on.
void TstProjectEditor::cutMovesOnEveryPaste()
{
    Editing e;
    QVERIFY(e.loaded);
    Component *x9 = e.at(QStringLiteral("Equipment/Line1/eq_X9"));
    Component *sensor = x9->child(0);
    Component *first = e.at(QStringLiteral("Equipment/Line1/eq_M12_3"));
    e.current(sensor);
    e.editor.componentCut();
    QCOMPARE(sensor->parent(), x9); // nothing moves at cut time
    e.current(first);
    e.editor.componentPaste();
    QCOMPARE(sensor->parent(), first);
    // A paste appends: the moved sensor becomes the last child of its new parent.
    QCOMPARE(first->child(first->childCount() - 1), sensor);
    e.current(x9);
    e.editor.componentPaste();
    QCOMPARE(sensor->parent(), x9);
    QCOMPARE(e.editor.currentComponent(), sensor);

    // Onto its own parent: to the end of its list.
    Component *motor = e.at(QStringLiteral("Equipment/Line1/eq_M12_3/M12_3_motor"));
    e.current(motor);
    e.editor.componentCut();
    e.current(first);
    e.editor.componentPaste();
    // The motor was first of the four. Pasted onto its own parent it is taken out and appended, so
    // the other three each move up one place.
    QCOMPARE(childNames(first), QStringList({"M12_3_gate", "M12_3_div", "M12_3_trolley", "M12_3_motor"}));
}

void TstProjectEditor::cutPastesThatChangeNothing_data()
{
    QTest::addColumn<QString>("cut");
    // The component made current before the paste. The "cut" column holds a path too, but empty
    // text stands for the project and "gone" for a component that is removed after the cut.
    QTest::addColumn<QString>("target");
    QTest::newRow("into its own descendant") << "Equipment/Line1" << "Equipment/Line1/Sub";
    QTest::newRow("onto itself") << "Equipment/Line1/eq_X9" << "Equipment/Line1/eq_X9";
    QTest::newRow("refused by the placement rules") << "Equipment/Line1/eq_X9/X9_sensor" << "Screens/Tabs/Page1";
    QTest::newRow("the root") << "" << "Equipment";
    QTest::newRow("deleted after the cut") << "gone" << "Equipment/Line1";
}

// Each paste must be refused without a projectChanged signal and without disturbing Line1. No
// answers are queued, as none of these refusals opens a window.
void TstProjectEditor::cutPastesThatChangeNothing()
{
    QFETCH(QString, cut);
    QFETCH(QString, target);
    Editing e;
    QVERIFY(e.loaded);
    // Gives Line1 a group below it for the descendant row. It is added in all rows, so the final
    // list of children is the same for each.
    QVERIFY(e.editor.insertComponent(addNamed(new EquipmentGroup, QStringLiteral("Sub")), e.at(QStringLiteral("Equipment/Line1"))));
    Component *cutOne = cut.isEmpty() ? e.editor.project() : e.at(cut);
    if (cut == "gone") {
        cutOne = e.at(QStringLiteral("Equipment/Line1/eq_X9/X9_sensor"));
        e.current(cutOne);
        e.editor.componentCut();
        // The component leaves the tree while the clipboard still refers to it, so the paste must
        // notice that its source has gone.
        QVERIFY(e.editor.model()->removeComponent(cutOne));
    } else {
        e.current(cutOne);
        e.editor.componentCut();
    }
    QSignalSpy changed(&e.editor, &ProjectEditor::projectChanged);
    e.current(e.at(target));
    e.editor.componentPaste();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(childNames(e.at(QStringLiteral("Equipment/Line1"))), QStringList({"eq_M12_3", "eq_X9", "Sub"}));
}

// Pastes a copied group twice. The first time the names dialog is accepted and its replacement
// runs through the copy and its children; the second time it is cancelled.
void TstProjectEditor::copyPasteRenamesTheCopy()
{
    Editing e;
    QVERIFY(e.loaded);
    Component *line = e.at(QStringLiteral("Equipment/Line1"));
    Component *group = addNamed(line, new TestComponent, QStringLiteral("G_1"));
    addNamed(group, new TestComponent, QStringLiteral("A_1"));
    addNamed(group, new TestComponent, QStringLiteral("B_1"));
    // The group and its children were added directly to the tree, so the model is brought up to
    // date before anything is selected in it.
    e.editor.model()->refreshInfo();
    e.current(group);
    e.editor.componentCopy();
    ModalScript modals;
    modals.answer([](QDialog *d) { return answerNames(d, QStringLiteral("_1"), QStringLiteral("_2")); });
    // The group is still current, so its copy lands inside the group itself. Replacing "_1" with
    // "_2" turns G_1 into G_2, and A_1 and B_1 into A_2 and B_2.
    e.editor.componentPaste();
    Component *copy = e.editor.currentComponent();
    QVERIFY(copy && copy != group);
    QCOMPARE(copy->parent(), group);
    QCOMPARE(copy->objectName(), QStringLiteral("G_2"));
    QCOMPARE(childNames(copy), QStringList({"A_2", "B_2"}));
    // The rename happens after the copy entered the tree, so the text the model shows is checked
    // as well as the object's name.
    QCOMPARE(e.editor.model()->data(componentIndex(e.editor.model(), copy)).toString(), QStringLiteral("G_2"));

    // The dialog keeps its texts; cancelled, the copy keeps the names it was made with.
    e.current(line);
    // Cancels only if the find text of the first paste is still there. Otherwise it answers 1, the
    // value of QDialog::Accepted, and the names checked below would tell.
    modals.answer([](QDialog *d) {
        auto *names = qobject_cast<ChangeNamesDialog *>(d);
        return names && names->findText() == QStringLiteral("_1") ? int(QDialog::Rejected) : 1;
    });
    e.editor.componentPaste();
    Component *second = e.editor.currentComponent();
    QCOMPARE(second->objectName(), QStringLiteral("TestComponent"));
    // The clipboard refers to the live group and holds no snapshot from the time of the copy. The
    // first paste put G_2 inside the group, so the second copy contains it too.
    QCOMPARE(childNames(second), QStringList({"A_1", "B_1", "G_2"}));
}

// A project file keeps the names it holds, even those the rename's rule refuses or a
// sibling bore before; the copy's children are named under the rule, and the engineer is
// told which, as the box paste tells.
void TstProjectEditor::copyPasteTellsOfChildNamesReplaced_data()
{
    QTest::addColumn<QStringList>("names"); // of the copied group's children
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<QStringList>("told"); // the lines of the box; none: no box
    QTest::newRow("names kept") << QStringList{"A", "B"} << QStringList{"A", "B"} << QStringList();
    QTest::newRow("name with a slash")
        << QStringList{"A", "a/b"} << QStringList{"A", "TestComponent"}
        << QStringList{"Переименованы, имя недопустимо или занято соседом:",
                       "    Plant/Equipment/Line1/G/TestComponent/TestComponent (было \"a/b\")"};
    QTest::newRow("name a sibling bears") << QStringList{"A", "A"} << QStringList{"A", "A1"}
                                          << QStringList{"Переименованы, имя недопустимо или занято соседом:",
                                                         "    Plant/Equipment/Line1/G/TestComponent/A1 (было \"A\")"};
    QTest::newRow("empty name and \"..\"")
        << QStringList{"", ".."} << QStringList{"TestComponent", "TestComponent1"}
        << QStringList{"Переименованы, имя недопустимо или занято соседом:",
                       "    Plant/Equipment/Line1/G/TestComponent/TestComponent (было \"\")",
                       "    Plant/Equipment/Line1/G/TestComponent/TestComponent1 (было \"..\")"};
}

// Builds a group whose children bear the row's names, pastes a copy of it into itself and compares
// both the names of the copy's children and the text of the box that reports replacements.
void TstProjectEditor::copyPasteTellsOfChildNamesReplaced()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, told);
    Editing e;
    QVERIFY(e.loaded);
    Component *group = addNamed(e.at(QStringLiteral("Equipment/Line1")), new TestComponent, QStringLiteral("G"));
    QList<Component *> children;
    // The children go in under distinct names, C0, C1 and so on. Their final names are set
    // straight on the objects afterwards, which lets duplicates, empty names and slashes through.
    for (int i = 0; i < names.size(); ++i)
        children << addNamed(group, new TestComponent, QStringLiteral("C%1").arg(i));
    // As the file reader leaves them.
    for (int i = 0; i < names.size(); ++i)
        children.at(i)->setObjectName(names.at(i));
    e.editor.model()->refreshInfo();
    e.current(group);
    e.editor.componentCopy();
    ModalScript modals;
    // The names dialog is cancelled, so the names found later come from the copying alone and not
    // from a replacement in the dialog.
    modals.answer(QDialog::Rejected);
    if (!told.isEmpty())
        modals.answer(QMessageBox::Ok);
    e.editor.componentPaste();
    Component *copy = e.editor.currentComponent();
    QVERIFY(copy && copy != group);
    QCOMPARE(childNames(copy), copied);
    QCOMPARE(modals.pending(), 0);
    // One window is the names dialog. A second, the box with the replaced names, comes only when
    // there is something to tell.
    QCOMPARE(modals.seen().size(), told.isEmpty() ? 1 : 2);
    if (!told.isEmpty())
        QCOMPARE(modals.seen().at(1).text, told.join(QLatin1Char('\n')));
}

// A copy or a cut pasted where its objects would nest deeper than a project file may is
// refused, telling the engineer: saved without a word, the project did not open again.
void TstProjectEditor::pasteDeeperThanAFileHoldsIsRefused_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("deep"); // pasted at the foot of a chain of 600 groups
    QTest::newRow("copy beside") << false << false;
    QTest::newRow("copy at the foot") << false << true;
    QTest::newRow("cut beside") << true << false;
    QTest::newRow("cut at the foot") << true << true;
}

// Chain A ends 603 levels down: Plant, Equipment, Line1 and 600 groups. Pasting chain B of 600 at
// its foot would reach 1203 levels, which must be refused, while beside it the depth stays 603,
// which must pass.
void TstProjectEditor::pasteDeeperThanAFileHoldsIsRefused()
{
    QFETCH(bool, cut);
    QFETCH(bool, deep);
    Editing e;
    QVERIFY(e.loaded);
    Component *line = e.at(QStringLiteral("Equipment/Line1"));
    // Plant, Equipment and Line1 stand above two chains of 600 groups each.
    QList<Component *> foot;
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
        Component *c = line;
        // Every group in a chain can bear the same name, since each one is an only child and so
        // has no sibling to clash with.
        for (int i = 0; i < 600; ++i)
            c = addNamed(c, new TestComponent, name);
        foot << c;
    }
    e.editor.model()->refreshInfo();
    // The last child of Line1 is the head of chain B, which carries its 600 levels along. The deep
    // target is the foot of chain A.
    Component *pasted = line->child(line->childCount() - 1);
    Component *target = deep ? foot.at(0) : line;
    e.current(pasted);
    if (cut)
        e.editor.componentCut();
    else
        e.editor.componentCopy();
    e.current(target);
    // A refused paste shows one message box. A copy pasted beside asks for names, and a cut pasted
    // beside asks nothing, so for that row no answer is queued.
    ModalScript modals;
    if (deep)
        modals.answer(QMessageBox::Ok);
    else if (!cut)
        modals.answer(QDialog::Rejected); // the names of the copy stay
    const int before = target->childCount();
    e.editor.componentPaste();
    QCOMPARE(modals.pending(), 0);
    // Only the copy beside adds a child. A refusal adds none, and a cut pasted onto its own parent
    // takes one child out and puts it back, so the count stays.
    QCOMPARE(target->childCount(), deep ? before : cut ? before : before + 1);
    if (!deep)
        return;
    // After a refused cut the component must still be where it was, not taken out of its old
    // parent.
    QCOMPARE(pasted->parent(), line);
    // A cut is named by the object's own name, B. A copy is named TestComponent, the name it is
    // made with, as it has not received any other.
    QCOMPARE(modals.seen().at(0).text,
             QStringLiteral("Невозможно разместить %1 в %2: объекты были бы вложены глубже %3 уровней, "
                            "и сохранённый проект не открылся бы.")
                 .arg(cut ? QStringLiteral("B") : QStringLiteral("TestComponent"), filetext::cut(target->fullName()))
                 .arg(ComponentXml::maxObjectNesting));
}

// Three cases around the clipboard and insertion: a line is copied without a names dialog, a
// source deleted after the copy pastes nothing, and a child refused by its parent is reported in a
// box.
void TstProjectEditor::copiedLineAndVanishedSourceAskNothing()
{
    Editing e;
    QVERIFY(e.loaded);
    Component *pageOne = e.at(page);
    auto *line = new VisSimpleLine;
    QVERIFY(e.editor.insertComponent(line, pageOne));
    e.current(line);
    e.editor.componentCopy();
    e.current(pageOne);
    e.editor.componentPaste(); // no ModalScript: a dialog would fail the test
    QVERIFY(qobject_cast<VisSimpleLine *>(e.editor.currentComponent()));
    QVERIFY(e.editor.currentComponent() != line);
    // The page held only the unit at first; the line and its copy make three.
    QCOMPARE(pageOne->childCount(), 3);

    Component *x9 = e.at(QStringLiteral("Equipment/Line1/eq_X9"));
    e.current(x9);
    e.editor.componentCopy();
    QVERIFY(e.editor.model()->removeComponent(x9));
    e.current(e.at(QStringLiteral("Equipment/Line1")));
    e.editor.componentPaste();
    // The clipboard does not keep a deleted component: it yields null, and the paste then leaves
    // Line1 with its one remaining child.
    QVERIFY(!e.editor.clipboard()->component());
    QCOMPARE(childNames(e.at(QStringLiteral("Equipment/Line1"))), QStringList({"eq_M12_3"}));

    ModalScript modals;
    modals.answer(QMessageBox::Ok);
    QVERIFY(!e.editor.insertComponent(new TestComponent, line)); // a line takes no children
    // value(0) gives an empty record when no window was seen, so a missing box fails this
    // comparison instead of reading past the list's end.
    QCOMPARE(modals.seen().value(0).text, QStringLiteral("err0"));
}

// Pasting a unit opens the copy wizard in place of the names dialog. With 4 as the replacement,
// vu_M12_3 yields vu_M12_4 and its equipment eq_M12_3 yields eq_M12_4 beside the original.
void TstProjectEditor::copiedUnitGoesThroughTheWizard()
{
    Editing e;
    QVERIFY(e.loaded);
    e.current(e.at(unit));
    e.editor.componentCopy();
    e.current(e.at(page));
    ModalScript modals;
    modals.answer([](QDialog *d) {
        auto *wizard = qobject_cast<CopyUnitWizard *>(d);
        if (!wizard)
            return 0;
        wizard->replaceEdit()->setText(QStringLiteral("4"));
        // Clicks the wizard's own OK button, so the copying done on acceptance is the wizard's
        // real path, and its result is passed on.
        wizard->buttonBox()->button(QDialogButtonBox::Ok)->click();
        return wizard->result();
    });
    e.editor.componentPaste();
    QCOMPARE(modals.seen().value(0).title, QStringLiteral("Копирование устройства"));
    QCOMPARE(e.editor.currentComponent(), e.at(QStringLiteral("Screens/Tabs/Page1/vu_M12_4")));
    QVERIFY(e.at(QStringLiteral("Equipment/Line1/eq_M12_4")));
}

// A selected block moves as one and stops at the edge. With rows 1 and 2 moved up, gate and div
// each go one place up and motor drops behind them; with rows 0 and 1 nothing can move. Front is
// the end of the child list and back is its start, so "to front" makes gate the last child.
void TstProjectEditor::movesInTheChildOrder_data()
{
    QTest::addColumn<int>("how"); // 0 up, 1 down, 2 to front, 3 to back
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("order");
    const QStringList names{"M12_3_motor", "M12_3_gate", "M12_3_div", "M12_3_trolley"};
    QTest::newRow("up, first two") << 0 << QList<int>{0, 1} << names;
    QTest::newRow("up, second and third")
        << 0 << QList<int>{1, 2} << QStringList({"M12_3_gate", "M12_3_div", "M12_3_motor", "M12_3_trolley"});
    QTest::newRow("down, last two") << 1 << QList<int>{2, 3} << names;
    QTest::newRow("down, first")
        << 1 << QList<int>{0} << QStringList({"M12_3_gate", "M12_3_motor", "M12_3_div", "M12_3_trolley"});
    QTest::newRow("to front")
        << 2 << QList<int>{1} << QStringList({"M12_3_motor", "M12_3_div", "M12_3_trolley", "M12_3_gate"});
    QTest::newRow("to back")
        << 3 << QList<int>{2} << QStringList({"M12_3_div", "M12_3_motor", "M12_3_gate", "M12_3_trolley"});
}

void TstProjectEditor::movesInTheChildOrder()
{
    QFETCH(int, how);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, order);
    Editing e;
    QVERIFY(e.loaded);
    Component *parent = e.at(QStringLiteral("Equipment/Line1/eq_M12_3"));
    QList<Component *> selected;
    for (int row : rows)
        selected << parent->child(row);
    e.select(selected);
    // Checks that every move is announced to the model's views in a consistent way, not merely
    // that the final order is right.
    QAbstractItemModelTester tester(e.editor.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The position in this array is the "how" value of the data rows, so the two must keep the
    // same order.
    void (ProjectEditor::*moves[])() = {&ProjectEditor::componentMoveUp, &ProjectEditor::componentMoveDown,
                                        &ProjectEditor::componentMoveToFront, &ProjectEditor::componentMoveToBack};
    (e.editor.*moves[how])();
    QCOMPARE(childNames(parent), order);

    // The root is never moved.
    e.select({e.editor.project()});
    e.editor.componentMoveDown();
    // The top index still points to the project, so the request left the root in place.
    QCOMPARE(e.editor.model()->index(0, 0).internalPointer(), static_cast<void *>(e.editor.project()));
}

// Aligning asks for a step, keeps the first widget along the axis where it is and sets the others
// after it, in order of position and not of selection. The other coordinate is left alone.
void TstProjectEditor::alignLinesUpWidgets()
{
    Editing e;
    QVERIFY(e.loaded);
    auto *u = e.at(unit);
    auto *plain = new WidgetlessVisual;
    QVERIFY(e.editor.insertComponent(plain, e.at(page)));
    QList<Component *> three{u->child(2), u->child(3), u->child(4)};
    // Positions that run against the selection order, with y values 40, 41 and 42, so it shows
    // both in what order the widgets are placed and whether y is kept.
    const int xs[] = {50, 10, 30};
    for (int i = 0; i < 3; ++i)
        qobject_cast<VisBase *>(three.at(i))->widget()->move(xs[i], 40 + i);
    // The visual without a widget stands in the middle of the selection. It must neither stop the
    // alignment nor use up a step.
    e.select({three.at(0), three.at(1), plain, three.at(2)});
    QSignalSpy changed(&e.editor, &ProjectEditor::projectChanged);
    ModalScript modals;
    modals.answer([](QDialog *d) { return answerText(d, QStringLiteral("40")); });
    e.editor.componentsAlignH();
    QCOMPARE(modals.seen().value(0).text, QStringLiteral("Step:"));
    // Returns the whole position of one of the three, so the comparisons cover the untouched
    // coordinate as well.
    auto x = [&](int i) { return qobject_cast<VisBase *>(three.at(i))->widget()->pos(); };
    QCOMPARE(x(1), QPoint(10, 41)); // was at 10
    // With step 40 the widget at 10 stays, the one at 30 goes to 10 + 40 = 50 and the one at 50
    // goes to 10 + 80 = 90.
    QCOMPARE(x(2), QPoint(50, 42)); // was at 30
    QCOMPARE(x(0), QPoint(90, 40)); // was at 50
    QCOMPARE(changed.count(), 1);

    // Cancelling the step dialog must neither move a widget nor report a change.
    modals.answer(QDialog::Rejected);
    e.editor.componentsAlignV();
    QCOMPARE(x(0), QPoint(90, 40));
    QCOMPARE(changed.count(), 1);
    // Zero is a valid step, not a cancel: all three widgets end at the topmost y, which is 40.
    modals.answer([](QDialog *d) { return answerText(d, QStringLiteral("0")); });
    e.editor.componentsAlignV();
    QCOMPARE(x(0).y(), 40);
    QCOMPARE(x(2).y(), 40);
    QCOMPARE(changed.count(), 2);
}

// Renames a unit and follows the new name into its children, its label's text and its linked
// equipment. The typed "Belt_2" becomes "Belt.2": underscores separate the parts of a name, so one
// inside the tag is replaced by a dot.
void TstProjectEditor::renameUnitWithItsEquipment()
{
    Editing e;
    QVERIFY(e.loaded);
    auto *u = qobject_cast<WemUnit *>(e.at(unit));
    auto *equipment = qobject_cast<EquipmentUnit *>(e.at(QStringLiteral("Equipment/Line1/eq_M12_3")));
    u->setObjectName(QStringLiteral("vu_Belt1"));
    u->child(0)->setObjectName(QStringLiteral("lbl_Belt1"));
    equipment->setObjectName(QStringLiteral("eq_Belt1"));
    equipment->setTitle(QStringLiteral("Belt1 conveyor"));
    // A sibling unit that already bears the new name.
    auto *other = new WemUnit;
    QVERIFY(e.editor.insertComponent(other, e.at(page)));
    // Named after the insertion, so it bears exactly the name that the renamed unit is about to
    // want.
    other->setObjectName(QStringLiteral("vu_Belt.2"));

    e.select({u});
    QSignalSpy changed(&e.editor, &ProjectEditor::projectChanged);
    QSignalSpy shown(e.editor.model(), &QAbstractItemModel::dataChanged);
    ModalScript modals;
    modals.answer([](QDialog *d) { return answerText(d, QStringLiteral("Belt_2")); });
    e.editor.componentRename();
    QCOMPARE(modals.seen().value(0).title, QStringLiteral("QInputDialog::getText()"));
    // "vu_Belt.2" is taken by the sibling, so a 1 is appended. The equipment has no such clash and
    // gets the plain "eq_Belt.2" below.
    QCOMPARE(u->objectName(), QStringLiteral("vu_Belt.21"));
    // A child's name is the new tag followed by the part after its last underscore: lbl_Belt1
    // gives "Belt.2" + "Belt1".
    QCOMPARE(u->child(0)->objectName(), QStringLiteral("Belt.2Belt1"));
    QCOMPARE(qobject_cast<VisMchLabel *>(u->child(0))->text(), QStringLiteral("Belt.2"));
    // Children whose last parts coincide stay apart.
    QCOMPARE(u->child(1)->objectName(), QStringLiteral("Belt.23"));
    // Children 1 and 2 both come to "Belt.23", so the second one gets a further 1.
    QCOMPARE(u->child(2)->objectName(), QStringLiteral("Belt.231"));
    QCOMPARE(equipment->objectName(), QStringLiteral("eq_Belt.2"));
    QCOMPARE(equipment->tagRoot(), QStringLiteral("Belt.2"));
    // Only the old tag inside the title is exchanged; the rest of the text stays.
    QCOMPARE(equipment->title(), QStringLiteral("Belt.2 conveyor"));
    QCOMPARE(changed.count(), 1);
    // Views repaint a renamed row only when dataChanged is emitted, hence the spy on the model
    // beside the one on the editor.
    QVERIFY(shown.count() > 0);
    QCOMPARE(e.editor.model()->data(componentIndex(e.editor.model(), u)).toString(), QStringLiteral("vu_Belt.21"));
}

void TstProjectEditor::renameRefusesEmptyAndSlash_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("cancelled") << "X" << false;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("a slash") << "A/B" << true;
}

// Finding the unit and its equipment under their old paths proves that neither was renamed. The
// cancelled row answers 0, so its text is never typed.
void TstProjectEditor::renameRefusesEmptyAndSlash()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    Editing e;
    QVERIFY(e.loaded);
    e.select({e.at(unit)});
    QSignalSpy changed(&e.editor, &ProjectEditor::projectChanged);
    ModalScript modals;
    modals.answer([=](QDialog *d) { return accepted ? answerText(d, text) : 0; });
    e.editor.componentRename();
    QVERIFY(e.at(unit));
    QVERIFY(e.at(QStringLiteral("Equipment/Line1/eq_M12_3")));
    QCOMPARE(changed.count(), 0);
}

// Searches equipment names without regard to case. A whole match becomes current at once, while
// partial matches are collected and visited one by one with nextEquipmentFind(), the last found
// first.
void TstProjectEditor::equipmentSearchVisitsHitsBackwards()
{
    Editing e;
    QVERIFY(e.loaded);
    ModalScript modals;
    // Queues the answer first, then opens the search window, which takes it.
    auto search = [&](const QString &text) {
        modals.answer([text](QDialog *d) {
            auto *dialog = qobject_cast<SearchDialog *>(d);
            if (!dialog)
                return 0;
            dialog->textLine()->setText(text);
            return int(QDialog::Accepted);
        });
        e.editor.equipmentFind();
    };
    search(QStringLiteral("m12_3"));
    QCOMPARE(modals.seen().last().title, QStringLiteral("Поиск Устройств"));
    // Partial hits: eq_M12_3 only (its devices are not searched below a hit).
    QVERIFY(!e.editor.currentComponent());
    e.editor.nextEquipmentFind();
    QCOMPARE(e.editor.currentComponent(), e.at(QStringLiteral("Equipment/Line1/eq_M12_3")));

    // Two whole matches: the last met stays current.
    e.at(QStringLiteral("Equipment/Line1/eq_X9/X9_sensor"))->setObjectName(QStringLiteral("TWIN"));
    e.at(QStringLiteral("Equipment/Line1/eq_M12_3/M12_3_div"))->setObjectName(QStringLiteral("twin"));
    e.at(QStringLiteral("Equipment/Line1/eq_M12_3"))->setObjectName(QStringLiteral("unit_a"));
    e.at(QStringLiteral("Equipment/Line1/eq_X9"))->setObjectName(QStringLiteral("unit_b"));
    search(QStringLiteral("twin"));
    QCOMPARE(e.editor.currentComponent(), e.at(QStringLiteral("Equipment/Line1/unit_b/TWIN")));

    // Partial hits are visited from the last found to the first; "----" when cancelled.
    search(QStringLiteral("unit"));
    e.editor.nextEquipmentFind();
    QCOMPARE(e.editor.currentComponent()->objectName(), QStringLiteral("unit_b"));
    e.editor.nextEquipmentFind();
    QCOMPARE(e.editor.currentComponent()->objectName(), QStringLiteral("unit_a"));
    // A cancelled search discards the earlier hits: the next step finds nothing to visit, and
    // unit_a stays current.
    modals.answer(QDialog::Rejected);
    e.editor.equipmentFind();
    e.editor.nextEquipmentFind();
    QCOMPARE(e.editor.currentComponent()->objectName(), QStringLiteral("unit_a"));

    // An empty text is in every name: the search stops at the equipment tree's top.
    search(QString());
    e.editor.nextEquipmentFind();
    QCOMPARE(e.editor.currentComponent(), e.at(QStringLiteral("Equipment")));
    // There is just one hit, so stepping again stays on it.
    e.editor.nextEquipmentFind();
    QCOMPARE(e.editor.currentComponent(), e.at(QStringLiteral("Equipment")));
}

// The delete box carries a check box that decides whether the linked equipment goes too. Three
// answers are tried: OK with it ticked, No, and OK with it unticked.
void TstProjectEditor::deleteWithAndWithoutLinkedEquipment()
{
    Editing e;
    QVERIFY(e.loaded);
    ModalScript modals;
    // Ticked: the unit's equipment goes with it.
    modals.answer([](QDialog *d) {
        // Ticks the box only if it exists, starts unticked and No is the default button, so a
        // plain Enter would delete nothing. If any of these fails it returns 0 and the unit is not
        // confirmed for deletion.
        auto *box = qobject_cast<QMessageBox *>(d);
        if (!box || !box->checkBox() || box->checkBox()->isChecked() || box->defaultButton() != box->button(QMessageBox::No))
            return 0;
        box->checkBox()->setChecked(true);
        return int(QMessageBox::Ok);
    });
    QCOMPARE(e.editor.nameDialog(), nullptr);
    // With nothing current both calls must pass without a crash or a window; the first window seen
    // below is the delete box.
    e.editor.componentCut(); // nothing current: the clipboard holds nothing
    e.editor.componentCopy();
    e.select({e.at(unit)});
    e.editor.componentDelete();
    QCOMPARE(modals.seen().value(0).text, QStringLiteral("Вы пытаетесь удалить компонет"));
    QVERIFY(!e.at(unit));
    QVERIFY(!e.at(QStringLiteral("Equipment/Line1/eq_M12_3")));

    // The box opens unticked again: the equipment stays. No keeps everything.
    auto *another = new WemUnit;
    QVERIFY(e.editor.insertComponent(another, e.at(page)));
    // Links the new unit to equipment that exists, so that leaving eq_X9 in place is due to the
    // unticked box and not to a missing link.
    another->setEquipment(WemLink(e.at(QStringLiteral("Equipment/Line1/eq_X9"))));
    e.select({another});
    modals.answer(QMessageBox::No);
    e.editor.componentDelete();
    QCOMPARE(e.at(page)->childCount(), 1);
    modals.answer([](QDialog *d) {
        auto *box = qobject_cast<QMessageBox *>(d);
        return box && !box->checkBox()->isChecked() ? int(QMessageBox::Ok) : 0;
    });
    // The selection has outlived the No, so the same unit is asked about again without selecting
    // it anew.
    e.editor.componentDelete();
    QCOMPARE(e.at(page)->childCount(), 0);
    QVERIFY(e.at(QStringLiteral("Equipment/Line1/eq_X9")));
}

// Once the equipment is removed, the unit's link yields null. Rename and delete must then work on
// the unit alone and not touch whatever else stands in Line1.
void TstProjectEditor::deadEquipmentLinkTouchesTheUnitOnly()
{
    Editing e;
    QVERIFY(e.loaded);
    auto *u = qobject_cast<WemUnit *>(e.at(unit));
    QVERIFY(e.editor.model()->removeComponent(e.at(QStringLiteral("Equipment/Line1/eq_M12_3"))));
    QVERIFY(!u->equipmentUnit());
    const QStringList equipment = childNames(e.at(QStringLiteral("Equipment/Line1")));

    e.select({u});
    ModalScript modals;
    modals.answer([](QDialog *d) { return answerText(d, QStringLiteral("K_5")); });
    e.editor.componentRename();
    QCOMPARE(u->objectName(), QStringLiteral("vu_K.5"));
    // "K.5" followed by 3, the part after the last underscore of the child's old name.
    QCOMPARE(u->child(0)->objectName(), QStringLiteral("K.53"));
    QCOMPARE(childNames(e.at(QStringLiteral("Equipment/Line1"))), equipment);

    // Deleted with the linked element ticked: the unit goes, nothing else.
    modals.answer([](QDialog *d) {
        auto *box = qobject_cast<QMessageBox *>(d);
        if (!box || !box->checkBox())
            return 0;
        box->checkBox()->setChecked(true);
        return int(QMessageBox::Ok);
    });
    // The renamed unit is still selected, so it is the one deleted. Ticking the box adds nothing,
    // as the link leads nowhere.
    e.editor.componentDelete();
    QCOMPARE(e.at(page)->childCount(), 0);
    QCOMPARE(childNames(e.at(QStringLiteral("Equipment/Line1"))), equipment);
}

void TstProjectEditor::deleteKeepsTheRoot()
{
    Editing e;
    QVERIFY(e.loaded);
    Component *line = e.at(QStringLiteral("Equipment/Line1"));
    // The root is selected together with Line1 and both its children, one listed before the line
    // and one after. Deleting the line takes its children along, so they must not be deleted a
    // second time, and the root is passed over.
    e.select({e.editor.project(), line->child(1), line, line->child(0)});
    ModalScript modals;
    // One answer is queued for four selected components: the question is asked once for the whole
    // selection.
    modals.answer(QMessageBox::Ok);
    e.editor.componentDelete();
    QVERIFY(e.editor.project());
    QCOMPARE(e.editor.model()->root(), e.editor.project());
    QVERIFY(!e.at(QStringLiteral("Equipment/Line1")));
    QVERIFY(e.at(QStringLiteral("Equipment")));
}

void TstProjectEditor::editorGoneDuringAModalWindow_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("delete") << "delete";
    QTest::newRow("rename") << "rename";
    QTest::newRow("align") << "align";
    QTest::newRow("equipment search") << "find";
}

// The program may end while an operation waits for its modal window: the code after it
// must not touch the editor that went meanwhile.
void TstProjectEditor::editorGoneDuringAModalWindow()
{
    QFETCH(QString, operation);
    registerComponentClasses();
    const QString path = unitplant::copyTo(QDir(wemtest::workDir()).filePath(QStringLiteral("gone")));
    // A QPointer turns null when the editor is deleted, which is how the last check knows that it
    // really went.
    QPointer<ProjectEditor> editor = new ProjectEditor;
    QVERIFY(editor->loadProject(path));
    Component *u = unitplant::at(editor->project(), unit);
    // The unit comes with two of its children, so the align operation has several widgets to work
    // on and gets as far as asking for a step.
    editor->selectionModel()->selectComponents({u, u->child(1), u->child(2)}, QItemSelectionModel::ClearAndSelect);
    ModalScript modals;
    // Deletes the editor first and then answers as an engineer who agrees. A cancel would let the
    // operation return early, and the code after the window would not be reached.
    modals.answer([&](QDialog *d) {
        delete editor.data();
        if (auto *input = qobject_cast<QInputDialog *>(d))
            return answerText(d, input->inputMode() == QInputDialog::IntInput ? QStringLiteral("5") : QStringLiteral("Z_1"));
        if (auto *search = qobject_cast<SearchDialog *>(d))
            search->textLine()->setText(QStringLiteral("M12"));
        return qobject_cast<QMessageBox *>(d) ? int(QMessageBox::Ok) : int(QDialog::Accepted);
    });
    if (operation == "delete")
        editor->componentDelete();
    else if (operation == "rename")
        editor->componentRename();
    else if (operation == "align")
        editor->componentsAlignH();
    else
        editor->equipmentFind();
    // After its one window the operation has to stop; a second window would mean that it went on
    // without an editor.
    QCOMPARE(modals.seen().size(), 1);
    QVERIFY(editor.isNull());
}

// Checks the text, status tip and shortcut of the actions for a sample of kinds, and that each
// belongs to the given owner, which deletes them when the test ends.
void TstProjectEditor::actionsByKind()
{
    QObject owner;
    const struct
    {
        int kind;
        const char *text;
        const char *shortcut;
    } expected[] = {{0, "Добавить", ""},           {1, "Удалить", "Del"},       {5, "Вставить", "Ctrl+V"},
                    {7, "Вставить из буфера обмена", "Ctrl+Shift+V"},     {10, "На передний план", ""},
                    {11, "На задний план", "Ctrl+B"}, {12, "Шаблон", "Ctrl+T"}, {16, "Поиск equ", "Alt+F"}};
    for (const auto &row : expected) {
        QAction *action = ProjectEditor::createAction(row.kind, &owner);
        QCOMPARE(action->parent(), &owner);
        QCOMPARE(action->text(), QString::fromUtf8(row.text));
        QCOMPARE(action->statusTip(), QString::fromUtf8(row.text));
        // An empty string makes an empty key sequence, so rows without a shortcut are checked as
        // having none.
        QCOMPARE(action->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));
    }
    // A kind outside the known range still yields an action, only without text, so the caller need
    // not test for null here.
    QVERIFY(ProjectEditor::createAction(17, &owner)->text().isEmpty());

    // Without a project the copy wizard lists nothing.
    ModalScript modals;
    modals.answer(int(QDialog::Rejected));
    ProjectEditor editor;
    editor.componentCopyToClipboard();
    QCOMPARE(modals.seen().value(0).className, QStringLiteral("BoxCopyWizard"));
}

// This supplies main(). The moc output is included after it because the classes with Q_OBJECT are
// declared in a .cpp file, not in a header.
WEM_TEST_MAIN(TstProjectEditor)
#include "tst_projecteditor.moc"
