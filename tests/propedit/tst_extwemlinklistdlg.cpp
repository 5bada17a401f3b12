/*
 * Tests the editing of component link lists, from the property cell through its button editor to
 * the modal list dialog and the component chooser inside it. ListTree gives the links real
 * targets. Since the dialogs are modal, a test queues its answers in a ModalScript before the
 * action that opens them, and each answer then works on the open dialog and returns its result.
 * Checks compare the dialog's links with its table, and, for the whole path, the objects' lists
 * with the number of change signals.
 */
#include "tests/support/captioncheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/propertyview.h"
#include "tests/support/screenfit.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "editor/comptreemodel.h"
#include "editor/getcompdialog.h"
#include "editor/wemtreeview.h"
#include "propedit/extwemlinklistdlg.h"
#include "propedit/pewwemlinklist.h"
#include "propedit/propedtwemlinklist.h"

#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableWidget>

namespace {

// Project { Equipment { Pump, Fan, Belt }, Owner }.
struct ListTree
{
    // The root is held by value; the pointers below are set in the constructor to components
    // placed under it, and this struct deletes none of them.
    TestComponent project;
    TestComponent *equipment;
    TestComponent *pump, *fan, *belt;
    TestAllProperties *owner;

    ListTree()
    {
        project.setObjectName(QStringLiteral("Project"));
        equipment = addNamedChild<TestComponent>(&project, QStringLiteral("Equipment"));
        pump = addNamedChild<TestComponent>(equipment, QStringLiteral("Pump"));
        fan = addNamedChild<TestComponent>(equipment, QStringLiteral("Fan"));
        belt = addNamedChild<TestComponent>(equipment, QStringLiteral("Belt"));
        owner = addNamedChild<TestAllProperties>(&project, QStringLiteral("Owner"));
    }
};

QStringList column(QTableWidget *table, int c)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, c) ? table->item(row, c)->text() : QStringLiteral("<none>"));
    return texts;
}

// The texts come in the order findChildren gives, so comparing them with a list fixes the order of
// the buttons as well as their captions.
QStringList buttonTexts(QWidget *dialog)
{
    QStringList texts;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        texts << button->text();
    return texts;
}

// Needs the exact caption and gives null when there is none. Callers click the result directly, so
// a renamed button has to be renamed in the tables too.
QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A chooser answer: pick the component (null: the "0" button).
std::function<int(QDialog *)> choose(Component *component)
{
    // The component is captured by value because the answer runs later, after choose() has
    // returned. It must be queued for a GetCompDialog: for any other dialog the cast gives null.
    return [component](QDialog *d) {
        auto *chooser = qobject_cast<GetCompDialog *>(d);
        if (component)
            chooser->selectComponent(component);
        else
            chooser->zeroButton()->click();
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestExtWemLinkListDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    void init()
    {
        // The path belongs to the class, not to one dialog, so a choice made in one test would
        // carry over to the next. QtTest calls init before each test function and each data row.
        GetCompDialog::lastChosenPath().clear();
    }

    // The three list rows of the family, by the property's registered type.
    void listCellsSummariseTheList_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("itemClass");
        QTest::addColumn<int>("fill");
        QTest::addColumn<QString>("shown");
        QTest::newRow("links empty") << "links" << "PropEdtWemLinkList" << 0 << "[empty]";
        // Two links without target still make a non-empty list: the text depends on the number of
        // entries, not on what they point to.
        QTest::newRow("links of dead targets") << "links" << "PropEdtWemLinkList" << 1 << "[WemLinkList]";
        QTest::newRow("parameters empty") << "parameters" << "PropEdtWemParameter" << 0 << "[empty]";
        QTest::newRow("parameters") << "parameters" << "PropEdtWemParameter" << 1 << "[ParameterList]";
        QTest::newRow("positions empty") << "positions" << "PropEdtWemPosSet" << 0 << "[empty]";
        QTest::newRow("positions") << "positions" << "PropEdtWemPosSet" << 1 << "[(10,20), (30,40)]";
    }

    void listCellsSummariseTheList()
    {
        QFETCH(QString, property);
        QFETCH(QString, itemClass);
        QFETCH(int, fill);
        QFETCH(QString, shown);
        TestAllProperties object;
        if (fill) {
            // All three lists are filled whatever the row; the property column decides which cell
            // is looked at. With fill 0 they stay as constructed.
            object.links = {WemLink(), WemLink(nullptr)};
            object.parameters = {WemParameter()};
            object.positions = {QPoint(10, 20), QPoint(30, 40)};
        }
        PropertyView view({&object});
        const QModelIndex cell = view.cell(property);
        PropEdt *item = PropertyEditorModel::itemOf(cell);
        QCOMPARE(QString::fromLatin1(item->metaObject()->className()), itemClass);
        QCOMPARE(item->editorKind(), int(PropEdt::SelfCommitting));
        QCOMPARE(cell.data().toString(), shown);
        // The editor is one button "Редактировать".
        QWidget *editor = view.openEditor(cell);
        QVERIFY(editor);
        QCOMPARE(buttonTexts(editor), QStringList{QStringLiteral("Редактировать")});
        // Another widget gets nothing and gives nothing.
        QWidget other;
        item->setEditorData(&other, cell.data(Qt::EditRole));
        QVERIFY(!item->editorData(&other).isValid());
    }

    void linkListItemChoosesUnderTheTreesTop()
    {
        ListTree tree;
        PropertyView view({tree.owner});
        auto *item = qobject_cast<PropEdtWemLinkList *>(PropertyEditorModel::itemOf(view.cell("links")));
        QVERIFY(item);
        // Owner lies directly under Project, so the root has to be found by climbing from the
        // edited object. The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(item->root(), static_cast<Component *>(&tree.project));
    }

    void dialogIsBuiltAsTheEditorOfComponentLists()
    {
        ExtWemLinkListDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Редактор списка компонентов"));
        // The extra parentheses are needed because the preprocessor would split the braced list at
        // its commas into several macro arguments.
        QCOMPARE(buttonTexts(&dialog), (QStringList{"Добавить", "Удалить", "Вверх", "Вниз", "OK", "Отмена"}));
        QTableWidget *table = dialog.table();
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Имя"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Расположение"));
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(table->verticalHeader()->isHidden());
        QCOMPARE(table->horizontalHeader()->sectionSize(0), 200);
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(dialog.size(), QSize(700, 150));
        QCOMPARE(dialog.minimumSize(), QSize(600, 100));
        dialog.show();
        // Widths are measured after the window is shown and its layout has settled; before that
        // the sections and buttons don't have their final sizes.
        wemtest::settleLayout(&dialog);
        QVERIFY2(wemtest::clippedHeadings(table->horizontalHeader()).isEmpty(),
                 qPrintable(wemtest::clippedHeadings(table->horizontalHeader()).join("\n")));
        QVERIFY(screenfit::fits(&dialog));
        QVERIFY2(screenfit::cutCaptions(&dialog).isEmpty(), qPrintable(screenfit::cutCaptions(&dialog).join("\n")));
    }

    void tableShowsNamesAndFullNames()
    {
        ListTree tree;
        ExtWemLinkListDlg dialog;
        // The target is deleted while a link to it exists, so this link has to notice the loss; it
        // must then show the same cells as a link that never had a target.
        auto *gone = new TestComponent;
        const WemLink dead(gone);
        delete gone;
        // The live target appears twice on purpose: duplicates are kept as separate rows, and rows
        // without target aren't skipped, so table rows and list entries match one to one.
        dialog.setLinks({WemLink(tree.pump), WemLink(), dead, WemLink(tree.pump)}, &tree.project);
        QCOMPARE(column(dialog.table(), 0), (QStringList{"Pump", "", "", "Pump"}));
        QCOMPARE(column(dialog.table(), 1),
                 (QStringList{"Project/Equipment/Pump", "nullptr", "nullptr", "Project/Equipment/Pump"}));
    }

    // Each row operation on the list Pump, Fan, Belt with the current row given (-1: none):
    // the list after it and the current row.
    void rowOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("currentAfter");
        const QStringList unchanged{"Pump", "Fan", "Belt"};
        // Fan at row 1 changes places with Pump, and the current row follows it to 0, so repeated
        // clicks keep moving the same entry.
        QTest::newRow("up") << "Вверх" << 1 << QStringList{"Fan", "Pump", "Belt"} << 0;
        QTest::newRow("down") << "Вниз" << 1 << QStringList{"Pump", "Belt", "Fan"} << 2;
        QTest::newRow("up on the first") << "Вверх" << 0 << unchanged << 0;
        QTest::newRow("down on the last") << "Вниз" << 2 << unchanged << 2;
        // -2 means that the current row after a deletion isn't checked; -1 is a real expectation,
        // namely no current row.
        QTest::newRow("delete") << "Удалить" << 1 << QStringList{"Pump", "Belt"} << -2;
        QTest::newRow("up without current") << "Вверх" << -1 << unchanged << -1;
        QTest::newRow("down without current") << "Вниз" << -1 << unchanged << -1;
        QTest::newRow("delete without current") << "Удалить" << -1 << unchanged << -1;
    }

    void rowOperations()
    {
        QFETCH(QString, operation);
        QFETCH(int, row);
        QFETCH(QStringList, after);
        QFETCH(int, currentAfter);
        ListTree tree;
        ExtWemLinkListDlg dialog;
        dialog.setLinks({WemLink(tree.pump), WemLink(tree.fan), WemLink(tree.belt)}, &tree.project);
        // With -1 no cell is made current, which leaves the dialog as setLinks left it.
        if (row >= 0)
            dialog.table()->setCurrentCell(row, 1);
        button(&dialog, operation)->click();
        QStringList names;
        for (const WemLink &link : dialog.links())
            names << link.name();
        // The list and the table are both checked, since an operation has to change them together.
        QCOMPARE(names, after);
        QCOMPARE(column(dialog.table(), 0), after);
        if (currentAfter >= -1)
            QCOMPARE(dialog.table()->currentRow(), currentAfter);
    }

    void addAndEditGoThroughTheChooser()
    {
        ListTree tree;
        ExtWemLinkListDlg dialog;
        dialog.setLinks({}, &tree.project);
        ModalScript modals;
        // Three answers for three adds: the button, the Insert shortcut and the direct call. They
        // are used in this order, so the last add gets the empty target and shows "" and
        // "nullptr".
        modals.answer(choose(tree.fan)).answer(choose(tree.fan)).answer(choose(nullptr));
        button(&dialog, "Добавить")->click();
        // Insert adds too.
        dialog.findChild<QShortcut *>()->activated();
        dialog.prmAdd();
        QCOMPARE(column(dialog.table(), 0), (QStringList{"Fan", "Fan", ""}));
        QCOMPARE(column(dialog.table(), 1), (QStringList{"Project/Equipment/Fan", "Project/Equipment/Fan", "nullptr"}));
        QCOMPARE(dialog.findChild<QShortcut *>()->key(), QKeySequence(Qt::Key_Insert));

        // A cancelled chooser adds nothing; an edit opens on the row's target.
        Component *shown = nullptr;
        // The queue order matters: the rejection is for the prmAdd below, the second answer for
        // the edit that the double click opens.
        modals.answer(int(QDialog::Rejected));
        modals.answer([&](QDialog *d) {
            auto *chooser = qobject_cast<GetCompDialog *>(d);
            // Read before selectComponent moves the selection, so it holds the component on which
            // the chooser opened: Fan, the target of row 1.
            shown = CompTreeModel::componentOf(chooser->treeView()->currentIndex());
            chooser->selectComponent(tree.belt);
            return int(QDialog::Accepted);
        });
        dialog.prmAdd();
        dialog.table()->setCurrentCell(1, 0);
        // The signal is emitted directly, which tests the connection to the edit without
        // simulating mouse events.
        emit dialog.table()->cellDoubleClicked(1, 0);
        QCOMPARE(shown, static_cast<Component *>(tree.fan));
        QCOMPARE(column(dialog.table(), 0), (QStringList{"Fan", "Belt", ""}));
        QCOMPARE(modals.pending(), 0);
        // Edit without a current row opens nothing.
        dialog.table()->setCurrentCell(-1, -1);
        dialog.prmEdit();
        // Five dialogs in all: three adds, the cancelled add and the edit. A sixth would mean that
        // prmEdit opened one without a row.
        QCOMPARE(modals.seen().size(), 5);
    }

    // Through the property row: "Отмена" after changes leaves the property, "OK" stores
    // the edited list in one write.
    void okStoresOnceCancelNothing_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << int(QDialog::Accepted);
        QTest::newRow("Отмена") << int(QDialog::Rejected);
    }

    void okStoresOnceCancelNothing()
    {
        QFETCH(int, result);
        ListTree tree;
        TestAllProperties second;
        tree.owner->links = {WemLink(tree.pump), WemLink(tree.fan)};
        // Two objects are edited together, the second with an empty list, so the test also sees
        // whether a stored list reaches both.
        PropertyView view({tree.owner, &second});
        const QModelIndex cell = view.cell("links");
        auto *editor = view.openEditor<PewWemLinkList>(cell);
        QVERIFY(editor);
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        QSignalSpy closes(&view.delegate, &QAbstractItemDelegate::closeEditor);
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<ExtWemLinkListDlg *>(d);
            // Pump starts at row 0, moves down to row 1 and stays current, so the deletion removes
            // Pump and leaves Fan alone.
            dialog->table()->setCurrentCell(0, 0);
            dialog->prmDown();
            dialog->prmDelete();
            return result;
        });
        editor->button()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Редактор списка компонентов"));
        // The editor closes exactly once with either result, so a cancelled dialog doesn't leave
        // it open in the cell.
        QCOMPARE(closes.size(), 1);
        if (result == QDialog::Accepted) {
            QCOMPARE(tree.owner->links.size(), 1);
            QCOMPARE(tree.owner->links.at(0).object(), static_cast<Component *>(tree.fan));
            QCOMPARE(second.links.size(), 1);
            // Two objects were written, yet the model reports a single change.
            QCOMPARE(changes.size(), 1);
        } else {
            QCOMPARE(tree.owner->links.size(), 2);
            QCOMPARE(tree.owner->links.at(0).object(), static_cast<Component *>(tree.pump));
            QCOMPARE(second.links.size(), 0);
            QCOMPARE(changes.size(), 0);
        }
    }
};

WEM_TEST_MAIN(TestExtWemLinkListDlg)
#include "tst_extwemlinklistdlg.moc"
