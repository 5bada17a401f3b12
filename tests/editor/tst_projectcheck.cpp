/*
 * Runs a ProjectCheck window against a small component tree and compares its equipment tree, link
 * table, selection and saved geometry with expected values. Plant builds the components, the tree
 * model and the selection model; a test hands the selection model to the window, and from there
 * the window reads the links. The helpers find items by slash-separated names and call the
 * window's click slots directly, so no mouse events are needed. Tests change the tree through the
 * model when the window should follow by itself, and write link fields directly when it should
 * notice only at the next check.
 */
#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/wemlink.h"
#include "core/wemparameter.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/projectcheck.h"
#include "equipment/equipmentunit.h"
#include "equipment/equipmentproject.h"
#include "tests/support/classlogspy.h"
#include "tests/support/screenfit.h"
#include "tests/support/testcomponents.h"
#include "tests/support/testequipment.h"
#include "tests/support/wemtest.h"

#include <QHeaderView>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

// A component that links: a link list and a parameter list stand before its two links.
class Linker : public TestComponent
{
    Q_OBJECT
    Q_PROPERTY(WemLinkList many READ getMany)
    Q_PROPERTY(WemParameterList parameters READ getParameters)
    Q_PROPERTY(WemLink first READ getFirst)
    Q_PROPERTY(WemLink second READ getSecond)
public:
    Q_INVOKABLE explicit Linker(QObject *parent = nullptr)
        : TestComponent(parent)
    {
    }
    WemLinkList getMany() const { return many; }
    WemParameterList getParameters() const { return parameters; }
    WemLink getFirst() const { return first; }
    WemLink getSecond() const { return second; }
    // Public, so that tests can set links directly. There is no setter and no notify signal, so
    // such a write tells neither model nor window anything.
    WemLinkList many;
    WemParameterList parameters;
    WemLink first;
    WemLink second;
};

// The tree model with its listeners counted.
class CountingModel : public CompTreeModel
{
public:
    // receivers() is protected in QObject, which is why a subclass is needed. The string form of
    // the signal must match its declared signature, or the count would be 0.
    int listeners() const { return receivers(SIGNAL(rowsInserted(QModelIndex, int, int))); }
};

namespace {

// Plant / Equipment / Line / {M1, S1}, and three linkers beside the equipment:
// L1 links M1 twice; L2 lists M1 and S1 (not counted) and links S1; S1's provider is M1;
// L3 links an object outside the tree and one deleted.
struct Plant
{
    // Members are destroyed in reverse order: selection and model go first and root goes last, so
    // neither model outlives the tree it shows. Keep root above model, and model above selection,
    // which takes its address.
    WemProject root;
    EquipmentProject *equipment;
    EquipmentUnit *line;
    TestMachine *m1;
    TestSensor *s1;
    Linker *l1, *l2, *l3;
    // Never added to the tree, and destroyed before root, so for a short time L3's link outlives
    // its target.
    TestSensor outsider;
    CountingModel model;
    CompTreeSelectionModel selection{&model};

    Plant()
    {
        root.setObjectName(QStringLiteral("Plant"));
        equipment = add(new EquipmentProject, &root, QStringLiteral("Equipment"));
        line = add(new EquipmentUnit, equipment, QStringLiteral("Line"));
        m1 = add(new TestMachine, line, QStringLiteral("M1"));
        s1 = add(new TestSensor, line, QStringLiteral("S1"));
        // This is the third link to M1: two from L1 and this one from S1, which is equipment
        // itself.
        s1->setDataProvider(WemLink(m1));
        l1 = add(new Linker, &root, QStringLiteral("L1"));
        l1->first = WemLink(m1);
        l1->second = WemLink(m1);
        l2 = add(new Linker, &root, QStringLiteral("L2"));
        // If list entries were counted, M1 would show 4 and S1 would show 2 instead of the
        // expected 3 and 1.
        l2->many = WemLinkList{WemLink(m1), WemLink(s1)};
        l2->first = WemLink(s1);
        l3 = add(new Linker, &root, QStringLiteral("L3"));
        l3->first = WemLink(&outsider);
        // The target is deleted while L3 still holds a link to it, so tests that leave this link
        // in place make the window meet a link whose object is gone.
        auto *gone = new TestSensor;
        l3->second = WemLink(gone);
        delete gone;
        // Set last, because the children above are added straight to their parents and not through
        // the model. Once the root is set, tests add components with addComponent so that the
        // model can announce them.
        model.setRoot(&root);
    }
    // Names the child before it joins its parent and returns it with its own type, so the fields
    // need no casts. A refused child ends the whole run, since the expected counts would mean
    // nothing on a half-built tree.
    template<class T>
    T *add(T *child, Component *parent, const QString &name)
    {
        child->setObjectName(name);
        if (!parent->addChild(child))
            qFatal("the plant does not build");
        return child;
    }
};

// Walks down one level per name, comparing column 0 only. Returns null at the first level that has
// no match; among siblings of the same name the first one wins.
QTreeWidgetItem *itemAt(QTreeWidget *tree, const QString &path)
{
    QTreeWidgetItem *current = nullptr;
    for (const QString &part : path.split(QLatin1Char('/'))) {
        QTreeWidgetItem *found = nullptr;
        const int n = current ? current->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n && !found; ++i) {
            QTreeWidgetItem *item = current ? current->child(i) : tree->topLevelItem(i);
            if (item->text(0) == part)
                found = item;
        }
        if (!found)
            return nullptr;
        current = found;
    }
    return current;
}

QString count(ProjectCheck &check, const QString &path)
{
    QTreeWidgetItem *item = itemAt(check.equipmentTree(), path);
    // The text for a missing item differs from "0", so a failed comparison shows whether the item
    // was absent or its count was wrong.
    return item ? item->text(1) : QStringLiteral("(none)");
}

// Both columns must be yellow. A missing item gives false as well, so a negated call does not
// prove that the item exists; pair it with count().
bool yellow(ProjectCheck &check, const QString &path)
{
    QTreeWidgetItem *item = itemAt(check.equipmentTree(), path);
    return item && item->background(0).color() == Qt::yellow && item->background(1).color() == Qt::yellow;
}

void clickItem(ProjectCheck &check, const QString &path)
{
    // A path that is not found passes null, which leaves the tree without a current item. The test
    // without a root uses this to run the slot with nothing chosen.
    check.equipmentTree()->setCurrentItem(itemAt(check.equipmentTree(), path));
    check.treeEqItemClick();
}

QStringList tableTexts(ProjectCheck &check)
{
    QStringList texts;
    for (int row = 0; row < check.linkTable()->rowCount(); ++row) {
        QTableWidgetItem *cell = check.linkTable()->item(row, 0);
        // An absent cell and an empty one both read as an empty string, so callers compare visible
        // text and not whether cell items exist.
        texts << (cell ? cell->text() : QString());
    }
    return texts;
}

} // namespace

class TstProjectCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }
    void countsSingleLinksToEquipment();
    void yellowFollowsTheCountAtEveryCheck_data();
    void yellowFollowsTheCountAtEveryCheck();
    void clicksSelectInTheProjectTree();
    void followsTheTreesChanges();
    void connectsToAModelOnce();
    void staysWithoutAModelOrRoot();
    void columnZeroFitsTheLatestTextsAndFont();
    void windowFitsAndKeepsItsGeometry();
};

void TstProjectCheck::countsSingleLinksToEquipment()
{
    Plant plant;
    ProjectCheck check(nullptr, nullptr);
    check.setSelectionModel(&plant.selection);
    // Two links of one component count twice; a link list counts nothing, and a link
    // after it still counts; equipment links to equipment count too.
    QCOMPARE(count(check, "Plant/Equipment/Line/M1"), QStringLiteral("3"));
    QCOMPARE(count(check, "Plant/Equipment/Line/S1"), QStringLiteral("1"));
    QCOMPARE(count(check, "Plant/Equipment/Line"), QStringLiteral("0"));
    QCOMPARE(count(check, "Plant/Equipment"), QStringLiteral("0"));
    QVERIFY(yellow(check, "Plant/Equipment/Line"));
    QVERIFY(yellow(check, "Plant/Equipment"));
    QVERIFY(!yellow(check, "Plant/Equipment/Line/M1"));
    // The first level of a path shows its name in both columns; no object stands for it.
    QTreeWidgetItem *top = itemAt(check.equipmentTree(), "Plant");
    QCOMPARE(check.equipmentTree()->topLevelItemCount(), 1);
    QCOMPARE(top->text(1), QStringLiteral("Plant"));
    QVERIFY(!top->data(0, Qt::UserRole).value<QObject *>());
    QCOMPARE(itemAt(check.equipmentTree(), "Plant/Equipment/Line/M1")->data(0, Qt::UserRole).value<QObject *>(),
             static_cast<QObject *>(plant.m1));
    // The linkers themselves are no equipment.
    QVERIFY(!itemAt(check.equipmentTree(), "Plant/L1"));
    // There is one entry per link, so L1 appears twice, matching the count of 3. The order is
    // checked too: L1 comes before S1, although Equipment joined the root before L1 did. A walk
    // that went down into Equipment first would break this.
    QCOMPARE(check.linksTo(plant.m1), (QList<QObject *>{plant.l1, plant.l1, plant.s1}));
    QCOMPARE(check.linksTo(plant.s1), QList<QObject *>{plant.l2});
    QVERIFY(check.equipmentTree()->isHeaderHidden());
    // Expanded completely: every level that holds something shows it.
    for (const char *path : {"Plant", "Plant/Equipment", "Plant/Equipment/Line"})
        QVERIFY2(itemAt(check.equipmentTree(), path)->isExpanded(), path);
}

int freshColumnWidth(Plant &plant, const QFont &font)
{
    ProjectCheck fresh(nullptr, nullptr);
    // The font is set before the tree is filled, so the very first fill already has to measure
    // with it.
    fresh.equipmentTree()->setFont(font);
    fresh.setSelectionModel(&plant.selection);
    return fresh.equipmentTree()->columnWidth(0);
}

void TstProjectCheck::columnZeroFitsTheLatestTextsAndFont()
{
    // Column 0 as wide as a check made afresh over the same tree makes it: after a name
    // grew, and after the tree's font grew.
    Plant plant;
    ProjectCheck check(nullptr, nullptr);
    QTreeWidget *tree = check.equipmentTree();
    check.setSelectionModel(&plant.selection);
    const int first = tree->columnWidth(0);
    QCOMPARE(first, freshColumnWidth(plant, tree->font()));

    plant.m1->setObjectName(QStringLiteral("M1 with a name far longer than any before it"));
    // A new object name alone is not passed on here; refreshInfo() makes the model report it. The
    // width is then read without calling check.refresh(), so the window has to react to the model.
    plant.model.refreshInfo();
    const int renamed = tree->columnWidth(0);
    QVERIFY2(renamed > first, qPrintable(QStringLiteral("%1 after %2").arg(renamed).arg(first)));
    QCOMPARE(renamed, freshColumnWidth(plant, tree->font()));

    QFont larger = tree->font();
    // QFontInfo gives the size actually in use, while QFont::pixelSize() returns -1 for a font set
    // in points. A size of 12 pixels becomes 36, enough to widen the column clearly.
    larger.setPixelSize(QFontInfo(tree->font()).pixelSize() * 3);
    tree->setFont(larger);
    check.refresh();
    QVERIFY(tree->columnWidth(0) > renamed);
    QCOMPARE(tree->columnWidth(0), freshColumnWidth(plant, larger));
}

void TstProjectCheck::yellowFollowsTheCountAtEveryCheck_data()
{
    // The four rows cover all combinations of linked and unlinked, so the colour has to be both
    // set and cleared on an item that already exists.
    QTest::addColumn<bool>("linkedBefore");
    QTest::addColumn<bool>("linkedAfter");
    QTest::newRow("linked since the last check") << false << true;
    QTest::newRow("unlinked since the last check") << true << false;
    QTest::newRow("linked at both checks") << true << true;
    QTest::newRow("linked at neither") << false << false;
}

// A link set or cleared through a property is no structural change: the window keeps its
// items until the engineer asks for the check again.
void TstProjectCheck::yellowFollowsTheCountAtEveryCheck()
{
    QFETCH(bool, linkedBefore);
    QFETCH(bool, linkedAfter);
    Plant plant;
    ProjectCheck check(nullptr, nullptr);
    // Replaces the link to the deleted object before the window sees the plant. Nothing else links
    // to Line, so this field alone decides between 0 and 1.
    plant.l3->second = linkedBefore ? WemLink(plant.line) : WemLink();
    check.setSelectionModel(&plant.selection);
    QCOMPARE(yellow(check, "Plant/Equipment/Line"), !linkedBefore);
    QTreeWidgetItem *before = itemAt(check.equipmentTree(), "Plant/Equipment/Line");

    plant.l3->second = linkedAfter ? WemLink(plant.line) : WemLink();
    // Passing the same selection model again serves as the second check.
    check.setSelectionModel(&plant.selection);
    // Compares pointers: the item must be the same one, updated in place and not rebuilt.
    QCOMPARE(itemAt(check.equipmentTree(), "Plant/Equipment/Line"), before);
    QCOMPARE(count(check, "Plant/Equipment/Line"), QString::number(linkedAfter ? 1 : 0));
    QCOMPARE(yellow(check, "Plant/Equipment/Line"), !linkedAfter);
    QTreeWidgetItem *line = itemAt(check.equipmentTree(), "Plant/Equipment/Line");
    // When linked, the background must be cleared to no brush at all; painting it another colour
    // would satisfy yellow() but fail here.
    for (int column : {0, 1})
        QCOMPARE(line->background(column).style(), linkedAfter ? Qt::NoBrush : Qt::SolidPattern);
    // The objects beside it keep theirs.
    QVERIFY(yellow(check, "Plant/Equipment"));
    QVERIFY(!yellow(check, "Plant/Equipment/Line/M1"));
}

void TstProjectCheck::clicksSelectInTheProjectTree()
{
    Plant plant;
    ProjectCheck check(nullptr, nullptr);
    check.setSelectionModel(&plant.selection);
    clickItem(check, "Plant/Equipment/Line/M1");
    QCOMPARE(plant.selection.currentComponent(), plant.m1);
    QCOMPARE(plant.selection.selectedComponents(), QList<Component *>{plant.m1});
    QCOMPARE(tableTexts(check), (QStringList{"Plant/L1", "Plant/L1", "Plant/Equipment/Line/S1"}));
    QVERIFY(!(check.linkTable()->item(0, 0)->flags() & Qt::ItemIsEditable));

    // Row 2 is S1, after the two rows for L1. The slot is called directly, so the current cell has
    // to be set first.
    check.linkTable()->setCurrentCell(2, 0);
    check.linkTableItemClick();
    QCOMPARE(plant.selection.currentComponent(), plant.s1);
    QCOMPARE(plant.selection.selectedComponents(), QList<Component *>{plant.s1});

    // A level of a path only: the cells empty, the selection as it was.
    clickItem(check, "Plant");
    // The three rows from the click on M1 remain and only their texts go. The current component is
    // still S1, chosen through the link table.
    QCOMPARE(tableTexts(check), (QStringList{"", "", ""}));
    QCOMPARE(plant.selection.currentComponent(), plant.s1);
    // An object nothing links to: selected, the table keeps its rows, all empty.
    clickItem(check, "Plant/Equipment");
    QCOMPARE(plant.selection.currentComponent(), plant.equipment);
    QCOMPARE(tableTexts(check), (QStringList{"", "", ""}));
}

void TstProjectCheck::followsTheTreesChanges()
{
    Plant plant;
    ProjectCheck check(nullptr, nullptr);
    check.setSelectionModel(&plant.selection);
    // Fills the table with three rows, so that the later row count of 0 shows it was emptied by
    // the change to the tree.
    clickItem(check, "Plant/Equipment/Line/M1");

    auto *l4 = new Linker;
    l4->setObjectName(QStringLiteral("L4"));
    l4->first = WemLink(plant.s1);
    QVERIFY(plant.model.addComponent(l4, &plant.root));
    // L2 and the new L4 now link to S1. No refresh is called in this test; the counts have to
    // follow the model's changes.
    QCOMPARE(count(check, "Plant/Equipment/Line/S1"), QStringLiteral("2"));
    // Emptied before it was filled again.
    QCOMPARE(check.linkTable()->rowCount(), 0);

    auto *m2 = new TestMachine;
    m2->setObjectName(QStringLiteral("M2"));
    QVERIFY(plant.model.addComponent(m2, plant.line));
    QCOMPARE(count(check, "Plant/Equipment/Line/M2"), QStringLiteral("0"));
    QVERIFY(yellow(check, "Plant/Equipment/Line/M2"));

    // Moved: M1 now lies in another unit, its links with it.
    auto *line2 = new EquipmentUnit;
    line2->setObjectName(QStringLiteral("Line2"));
    QVERIFY(plant.model.addComponent(line2, plant.equipment));
    // M1 is child 0 of Line because Plant adds it before S1. Changing that order would move a
    // different component.
    QVERIFY(plant.model.moveComponent(plant.line, 0, 0, line2, 0));
    QVERIFY(!itemAt(check.equipmentTree(), "Plant/Equipment/Line/M1"));
    QCOMPARE(count(check, "Plant/Equipment/Line2/M1"), QStringLiteral("3"));

    QVERIFY(plant.model.removeComponent(plant.l1));
    // Removing L1 takes both its links away, so 3 falls to 1; the one left is S1's provider, which
    // goes with S1 below.
    QCOMPARE(count(check, "Plant/Equipment/Line2/M1"), QStringLiteral("1"));
    QVERIFY(plant.model.removeComponent(plant.s1));
    QCOMPARE(count(check, "Plant/Equipment/Line2/M1"), QStringLiteral("0"));
    QVERIFY(yellow(check, "Plant/Equipment/Line2/M1"));

    plant.model.setRoot(nullptr);
    QCOMPARE(check.equipmentTree()->topLevelItemCount(), 0);
}

void TstProjectCheck::connectsToAModelOnce()
{
    Plant plant;
    ProjectCheck check(nullptr, nullptr);
    // Taken after Plant has built its selection model, so listeners already present are part of
    // the baseline and only the window's own connection shows as +1.
    const int before = plant.model.listeners();
    for (int i = 0; i < 3; ++i)
        check.setSelectionModel(&plant.selection);
    QCOMPARE(plant.model.listeners(), before + 1);

    // Declared after check and so destroyed before it: the window has to survive the end of the
    // models it was last given. Both plants are built alike, so the same baseline holds for this
    // one.
    Plant other;
    check.setSelectionModel(&other.selection);
    QCOMPARE(plant.model.listeners(), before);
    QCOMPARE(other.model.listeners(), before + 1);
    QCOMPARE(count(check, "Plant/Equipment/Line/M1"), QStringLiteral("3"));
    // The old model's changes reach it no more.
    auto *l4 = new Linker;
    l4->first = WemLink(plant.s1);
    QVERIFY(plant.model.addComponent(l4, &plant.root));
    // The old plant's S1 now has two links, but the window shows the other plant, where it still
    // has one.
    QCOMPARE(count(check, "Plant/Equipment/Line/S1"), QStringLiteral("1"));
}

void TstProjectCheck::staysWithoutAModelOrRoot()
{
    ProjectCheck check(nullptr, nullptr);
    // Three stages without data follow: no selection model set yet, a null one, and one whose
    // model has no root. The click slots are then called with nothing to select.
    check.refresh();
    check.setSelectionModel(nullptr);
    QCOMPARE(check.equipmentTree()->topLevelItemCount(), 0);
    CompTreeModel empty;
    CompTreeSelectionModel selection(&empty);
    check.setSelectionModel(&selection);
    QCOMPARE(check.equipmentTree()->topLevelItemCount(), 0);
    clickItem(check, "nothing");
    check.linkTableItemClick();
    QCOMPARE(check.linkTable()->rowCount(), 0);
}

void TstProjectCheck::windowFitsAndKeepsItsGeometry()
{
    const QString path = QDir(wemtest::workDir()).filePath(QStringLiteral("check.ini"));
    // A file left by an earlier run would restore its geometry and spoil the check of the default
    // position below.
    QFile::remove(path);
    QSettings settings(path, QSettings::IniFormat);
    {
        ProjectCheck check(nullptr, &settings);
        QCOMPARE(check.windowTitle(), QStringLiteral("Проверка проекта"));
        auto *tabs = check.findChild<QTabWidget *>();
        QCOMPARE(tabs->tabText(0), QStringLiteral("Ссылки на обрудование"));
        QCOMPARE(check.linkTable()->horizontalHeaderItem(0)->text(), QStringLiteral("Ссылаются"));
        QCOMPARE(check.linkTable()->height(), 140);
        QCOMPARE(check.geometry().topLeft(), QPoint(10, 10));
        QVERIFY(screenfit::fits(&check));
        QVERIFY2(screenfit::cutCaptions(&check).isEmpty(), qPrintable(screenfit::cutCaptions(&check).join('\n')));
        check.show();
        // Differs from the default position of (10, 10), so the stored rectangle can only come
        // from this call.
        check.setGeometry(50, 60, 500, 300);
        check.close();
    }
    // Read after the first window is destroyed; the second window then has to open with the same
    // rectangle.
    QCOMPARE(settings.value(QStringLiteral("ProjectCheck/Geometry")).toRect(), QRect(50, 60, 500, 300));
    ProjectCheck again(nullptr, &settings);
    QCOMPARE(again.geometry(), QRect(50, 60, 500, 300));

    // A settings file that cannot be written (its folder is a file) is logged.
    const QString blocker = QDir(wemtest::workDir()).filePath(QStringLiteral("notafolder"));
    // Creates an empty file; the temporary closes it at the end of the statement. A path below a
    // plain file cannot be created, so writing the settings fails.
    QFile(blocker).open(QIODevice::WriteOnly);
    QSettings unwritable(blocker + QStringLiteral("/check.ini"), QSettings::IniFormat);
    // Must exist before the window closes, or the message would be missed. The count is read after
    // the window is destroyed, so a second message from its destructor would also show.
    ClassLogSpy log;
    {
        ProjectCheck check(nullptr, &unwritable);
        check.show();
        check.close();
    }
    QCOMPARE(log.count(QStringLiteral("не записано")), 1);
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TstProjectCheck)
#include "tst_projectcheck.moc"
