/*
 * Drives the slots viewer and the actions editor through their widgets: a test picks rows in the
 * receiver tree and the slot list, presses a button found by its caption, then reads back the
 * result, the models and the emitted signals. An ActionTree gives each test that needs a project a
 * fresh one, with A, B and C under the root and A1 under A, plus the tree model and the selection
 * model that the dialogs share with it. It is declared before the dialogs, so they are destroyed
 * first. A receiver has to be chosen before a slot, because the slot list is filled from the
 * receiver.
 */
#include "core/wemaction.h"
#include "editor/actions/compsignalseditor.h"
#include "editor/actions/compsignalsmodel.h"
#include "editor/actions/compslotsmodel.h"
#include "editor/actions/wemslotsviewer.h"
#include "editor/wemtreeview.h"
#include "tests/support/actiontree.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTreeView>

namespace {

using actiontree::button;
using actiontree::rowOf;
using actiontree::rowTexts;

// Chooses the receiver in a dialog's tree as a click does.
void chooseReceiver(WemTreeView *tree, Component *receiver)
{
    // Setting the current index is enough, since the dialogs follow the view's current row; no
    // mouse event is sent and the dialog need not be visible.
    tree->setCurrentIndex(componentIndex(tree->model(), receiver));
}

// The slot is found by its exact text in the list, so the receiver that offers it must be current
// already. Choosing another receiver afterwards loses the slot.
void chooseSlot(QListView *view, const QString &slot)
{
    view->setCurrentIndex(rowOf(view->model(), slot));
}

// The rows a tree view lays out, top to bottom, counted without reading them: a view
// that missed a deletion still holds rows of components that are gone.
int laidOutRows(QTreeView *view)
{
    // indexBelow() follows the view's own layout rather than the model, and gives an invalid index
    // after the last row, which ends the loop. Children of a collapsed row are not laid out and so
    // not counted.
    int n = 0;
    for (QModelIndex row = view->model()->index(0, 0); row.isValid(); row = view->indexBelow(row))
        ++n;
    return n;
}

// Unlike laidOutRows() this reads each row's data, so it is only fit for a view whose row count
// has been checked first.
QStringList laidOutNames(QTreeView *view)
{
    QStringList names;
    for (QModelIndex row = view->model()->index(0, 0); row.isValid(); row = view->indexBelow(row))
        names << row.data().toString();
    return names;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row.
class TstCompSignalsEditor : public QObject
{
    Q_OBJECT
private slots:
    void viewerListsTheChosenReceiversSlots();
    void viewerOkStoresTheChoiceAndCancelKeepsIt();
    void viewerForgetsADeletedReceiver();
    void sameRootKeepsTheProjectsTree();
    void receiverTreesFollowTheProject_data();
    void receiverTreesFollowTheProject();
    void editorFollowsTheCurrentSender();
    void editorAddsAndRemovesActions_data();
    void editorAddsAndRemovesActions();
    void editorKeepsItsPosition();
    void dialogsFitTheScreen();
};

// The expected list is compared in order, so it also fixes the order in which the slots of B are
// shown.
void TstCompSignalsEditor::viewerListsTheChosenReceiversSlots()
{
    ActionTree tree;
    WemSlotsViewer viewer;
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Инспектор слотов"));
    viewer.setRoot(&tree.root);
    chooseReceiver(viewer.receiverTree(), tree.b);
    QCOMPARE(viewer.slotsModel()->object(), tree.b);
    QCOMPARE(rowTexts(viewer.slotsView()->model()), QStringList({"onPing()", "setValue(int)", "setText(QString)"}));
    // A row without a component empties the list.
    viewer.currentReciverChanged(QModelIndex(), QModelIndex());
    QCOMPARE(viewer.slotsView()->model()->rowCount(), 0);
}

// The spy counts over the whole test: 1 after the first Ok, still 1 after Cancel, 2 after the
// second Ok. The stored result is read through receiver() and slotSignature(), which change on Ok
// and on clearResult() but not while rows are merely being picked.
void TstCompSignalsEditor::viewerOkStoresTheChoiceAndCancelKeepsIt()
{
    ActionTree tree;
    WemSlotsViewer viewer;
    viewer.setRoot(&tree.root);
    QSignalSpy accepted(&viewer, &QDialog::accepted);
    viewer.show();
    chooseReceiver(viewer.receiverTree(), tree.b);
    chooseSlot(viewer.slotsView(), "setValue(int)");
    button(&viewer, "Ok")->click();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!viewer.isVisible());
    QCOMPARE(viewer.receiver(), tree.b);
    QCOMPARE(viewer.slotSignature(), QStringLiteral("setValue(int)"));

    // Cancel leaves the last result.
    viewer.show();
    chooseReceiver(viewer.receiverTree(), tree.c);
    chooseSlot(viewer.slotsView(), "onPing()");
    button(&viewer, "Отмена")->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(viewer.receiver(), tree.b);
    QCOMPARE(viewer.slotSignature(), QStringLiteral("setValue(int)"));

    // Ok without a slot row: an empty slot, and still accepted.
    viewer.show();
    // The previous showing left onPing() current for C. Moving to A refills the slot list without
    // a current row, so Ok stores A together with an empty signature instead of the old slot.
    chooseReceiver(viewer.receiverTree(), tree.a);
    button(&viewer, "Ok")->click();
    QCOMPARE(accepted.count(), 2);
    QCOMPARE(viewer.receiver(), tree.a);
    QVERIFY(viewer.slotSignature().isEmpty());

    // Since Cancel keeps the last result, a caller that must tell a new choice from an old one has
    // to clear it first.
    viewer.clearResult();
    QVERIFY(!viewer.receiver());
    QVERIFY(viewer.slotSignature().isEmpty());
}

// C is deleted directly, not through the tree model, so the viewer has to notice the end of the
// object itself. Both places that refer to C are checked: the stored result and the slot list.
void TstCompSignalsEditor::viewerForgetsADeletedReceiver()
{
    ActionTree tree;
    WemSlotsViewer viewer;
    viewer.setRoot(&tree.root);
    chooseReceiver(viewer.receiverTree(), tree.c);
    chooseSlot(viewer.slotsView(), "onPing()");
    button(&viewer, "Ok")->click();
    QCOMPARE(viewer.receiver(), tree.c);
    delete tree.c;
    QVERIFY(!viewer.receiver());
    QCOMPARE(viewer.slotsView()->model()->rowCount(), 0);
}

void TstCompSignalsEditor::sameRootKeepsTheProjectsTree()
{
    ActionTree tree;
    WemSlotsViewer viewer;
    CompSignalsEditor editor(nullptr, nullptr);
    // The viewer gets the root first and the selection model second, the editor the other way
    // round. Both orders have to end on the project's model.
    viewer.setRoot(&tree.root);
    viewer.setSenderSelectionModel(&tree.selection);
    editor.setSenderSelectionModel(&tree.selection);
    editor.setReceiverRoot(&tree.root);
    // Both show the project's own tree.
    QCOMPARE(viewer.receiverTree()->model(), &tree.model);
    QCOMPARE(editor.receiverTree()->model(), &tree.model);
    chooseReceiver(viewer.receiverTree(), tree.b);
    chooseReceiver(editor.receiverTree(), tree.b);
    // The spy starts after the first setup, so it sees only what the repeated calls cause. A reset
    // of the shared model would drop the current row in every view attached to it, which is why
    // the count must be 0 and B must still be current.
    QSignalSpy projectReset(&tree.model, &QAbstractItemModel::modelReset);
    viewer.setRoot(&tree.root);
    viewer.setSenderSelectionModel(&tree.selection);
    editor.setReceiverRoot(&tree.root);
    editor.setSenderSelectionModel(&tree.selection);
    QCOMPARE(projectReset.count(), 0);
    QCOMPARE(CompTreeModel::componentOf(viewer.receiverTree()->currentIndex()), tree.b);
    QCOMPARE(CompTreeModel::componentOf(editor.receiverTree()->currentIndex()), tree.b);
    QCOMPARE(viewer.slotsModel()->object(), tree.b);

    // A root the project's tree does not show gets a tree of the dialog's own, rebuilt at
    // every showing (nothing tells it of edits made elsewhere) and emptied when the root
    // is deleted.
    {
        // The inner scope ends the life of this root while both dialogs still show it; the row
        // counts after the scope check that their trees were emptied.
        TestComponent other;
        other.setObjectName(QStringLiteral("Other"));
        viewer.setRoot(&other);
        editor.setReceiverRoot(&other);
        QAbstractItemModel *own = viewer.receiverTree()->model();
        QVERIFY(own != &tree.model);
        QVERIFY(editor.receiverTree()->model() != &tree.model);
        QCOMPARE(rowTexts(own), QStringList{"Other"});
        // B was the receiver under the project's root. It does not belong to the new root, so its
        // slots must go with the change of tree.
        QVERIFY(!viewer.slotsModel()->object());
        // Handing over the same root again resets the dialog's own model exactly once, while the
        // project's model is left alone in the same situation.
        QSignalSpy ownReset(own, &QAbstractItemModel::modelReset);
        viewer.setRoot(&other);
        QCOMPARE(ownReset.count(), 1);
        QCOMPARE(rowTexts(own), QStringList{"Other"});
    }
    QCOMPARE(viewer.receiverTree()->model()->rowCount(), 0);
    QCOMPARE(editor.receiverTree()->model()->rowCount(), 0);
    QCOMPARE(projectReset.count(), 0);

    // The project's root again: the project's tree again.
    viewer.setRoot(&tree.root);
    QCOMPARE(viewer.receiverTree()->model(), &tree.model);
    QCOMPARE(rowTexts(viewer.receiverTree()->model(), tree.indexOf(&tree.root)), (QStringList{"A", "B", "C"}));
}

// Two dialogs times three edits give six rows. The expected names are those laid out from top to
// bottom, so A1 is absent even where A remains: it sits under a collapsed row.
void TstCompSignalsEditor::receiverTreesFollowTheProject_data()
{
    QTest::addColumn<bool>("viewer"); // the slots viewer, else the actions editor
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("shown");
    // The two lists are parallel: shown.at(i) belongs to edits.at(i). Edit 1, for example, removes
    // A with its child A1 and leaves Root, B and C. The texts are also compared in the test, so
    // they must be changed in both places.
    const QStringList edits{"delete the receiver", "delete the receiver's parent", "add a component"};
    const QList<QStringList> shown{{"Root", "A", "C"}, {"Root", "B", "C"}, {"Root", "A", "B", "C", "D"}};
    for (const bool viewer : {true, false})
        for (int i = 0; i < edits.size(); ++i)
            QTest::addRow("%s, %s", viewer ? "viewer" : "editor", qPrintable(edits.at(i)))
                << viewer << edits.at(i) << shown.at(i);
}

// An action added, then the project changes while the dialog is open or hidden, then the
// dialog is shown again as "+" shows it: its tree shows the project as it is now.
void TstCompSignalsEditor::receiverTreesFollowTheProject()
{
    QFETCH(bool, viewer);
    QFETCH(QString, edit);
    QFETCH(QStringList, shown);
    ActionTree tree;
    WemSlotsViewer slotsViewer;
    CompSignalsEditor actionsEditor(nullptr, nullptr);
    // The cast gives both arms of the conditional a common type, since pointers to two different
    // dialog classes have none of their own.
    QDialog *dialog = viewer ? static_cast<QDialog *>(&slotsViewer) : &actionsEditor;
    WemTreeView *receivers = viewer ? slotsViewer.receiverTree() : actionsEditor.receiverTree();
    auto showDialog = [&] {
        if (viewer) {
            slotsViewer.setRoot(&tree.root);
            slotsViewer.setSenderSelectionModel(&tree.selection);
        } else {
            actionsEditor.setSenderSelectionModel(&tree.selection);
            actionsEditor.setReceiverRoot(&tree.root);
        }
        dialog->show();
    };

    // C is the sender because no edit removes it: the edits delete B or A, or add D.
    tree.choose(tree.c);
    showDialog();
    // With A1 as receiver, removing A takes the receiver away indirectly, as part of a subtree,
    // rather than as the removed row itself.
    Component *receiver = edit == QLatin1String("delete the receiver's parent") ? tree.a1 : tree.b;
    chooseReceiver(receivers, receiver);
    if (viewer) {
        chooseSlot(slotsViewer.slotsView(), "onPing()");
        button(&slotsViewer, "Ok")->click();
        // The viewer only returns a choice, so the test stores the action itself; the editor
        // stores it when its button is pressed. Either way C ends with one action.
        QVERIFY(ActionTree::store(tree.c, "ping()", slotsViewer.receiver(), slotsViewer.slotSignature()));
    } else {
        actionsEditor.signalsView()->setCurrentIndex(rowOf(actionsEditor.signalsView()->model(), "ping()"));
        chooseSlot(actionsEditor.slotsView(), "onPing()");
        button(&actionsEditor, "Добавить")->click();
    }
    QCOMPARE(tree.c->actionCount(), 1);

    // The edits go through the project's model, so that the attached views are told of them.
    if (edit == QLatin1String("delete the receiver"))
        QVERIFY(tree.model.removeComponent(tree.b));
    else if (edit == QLatin1String("delete the receiver's parent"))
        QVERIFY(tree.model.removeComponent(tree.a));
    else {
        auto *added = new TestComponent;
        added->setObjectName(QStringLiteral("D"));
        QVERIFY(tree.model.addComponent(added, &tree.root));
    }

    showDialog();
    // The count comes first on purpose: a failed QCOMPARE leaves the test, so the names are not
    // read from rows whose components may be gone.
    QCOMPARE(laidOutRows(receivers), shown.size());
    QCOMPARE(laidOutNames(receivers), shown);
    // Having no current row is accepted. If there is one, going from index to component and back
    // must give the same index, which a stale index would not.
    const QModelIndex current = receivers->currentIndex();
    if (current.isValid())
        QCOMPARE(componentIndex(receivers->model(), CompTreeModel::componentOf(current)), current);
    // grab() paints the whole view, which makes it read every row it has laid out.
    QVERIFY(!receivers->grab().isNull());
    // The slots listed are those of a component still in the project.
    auto *slotsModel = qobject_cast<CompSlotsModel *>(viewer ? slotsViewer.slotsView()->model()
                                                             : actionsEditor.slotsView()->model());
    QVERIFY(slotsModel);
    // With no receiver the model has no object and there is nothing to check; otherwise the listed
    // component must still be found in the project's tree.
    if (auto *listed = qobject_cast<Component *>(slotsModel->object()))
        QVERIFY(componentIndex(&tree.model, listed).isValid());
}

void TstCompSignalsEditor::editorFollowsTheCurrentSender()
{
    ActionTree tree;
    ActionTree::store(tree.a, "ping()", tree.b, "onPing()");
    CompSignalsEditor editor(nullptr, nullptr);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Инспектор действий"));
    editor.setSenderSelectionModel(&tree.selection);
    // The selection model has no current row yet, so attaching it gives no sender.
    QVERIFY(!editor.sender());
    tree.choose(tree.a);
    QCOMPARE(editor.sender(), tree.a);
    // The text is the path from sender to receiver followed by the slot: from A up to the root,
    // then down to B.
    QCOMPARE(rowTexts(editor.signalsView()->model(), rowOf(editor.signalsView()->model(), "ping()")),
             QStringList({"/../B/onPing()"}));
    tree.choose(tree.b);
    QCOMPARE(editor.sender(), tree.b);
    QCOMPARE(editor.signalsView()->model()->rowCount(rowOf(editor.signalsView()->model(), "ping()")), 0);
}

// In these rows an empty slot means none is picked, and receiver decides whether C is chosen. The
// last column is the number of actionsChanged signals expected: 1 for the two rows that alter the
// stored actions, 0 for the rest.
void TstCompSignalsEditor::editorAddsAndRemovesActions_data()
{
    QTest::addColumn<QString>("signalRow"); // "ping()", "action" (the stored one) or ""
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("receiver");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("changes");
    const QStringList stored{"/../B/onPing()"};
    QTest::newRow("add") << "ping()" << "onPing()" << true << "Добавить" << (stored + QStringList{"/../C/onPing()"}) << 1;
    QTest::newRow("add on an action row") << "action" << "onPing()" << true << "Добавить" << stored << 0;
    QTest::newRow("add without a slot") << "ping()" << "" << true << "Добавить" << stored << 0;
    QTest::newRow("add without a receiver") << "ping()" << "" << false << "Добавить" << stored << 0;
    // The test recognises this row by its tag and then picks B and onPing() whatever the other
    // columns say. Under another tag it would choose no receiver at all.
    QTest::newRow("add a duplicate") << "ping()" << "onPing()" << false << "Добавить" << stored << 0;
    QTest::newRow("remove") << "action" << "" << false << "Удалить" << QStringList() << 1;
    QTest::newRow("remove on a signal row") << "ping()" << "" << false << "Удалить" << stored << 0;
}

void TstCompSignalsEditor::editorAddsAndRemovesActions()
{
    QFETCH(QString, signalRow);
    QFETCH(QString, slot);
    QFETCH(bool, receiver);
    QFETCH(QString, press);
    QFETCH(QStringList, shown);
    QFETCH(int, changes);
    ActionTree tree;
    ActionTree::store(tree.a, "ping()", tree.b, "onPing()");
    CompSignalsEditor editor(nullptr, nullptr);
    editor.setSenderSelectionModel(&tree.selection);
    editor.setReceiverRoot(&tree.root);
    tree.choose(tree.a);
    // Created after the setup, so that storing the action and choosing the sender are not counted.
    QSignalSpy changed(&editor, &CompSignalsEditor::actionsChanged);
    QAbstractItemModel *signalsModel = editor.signalsView()->model();
    const QModelIndex ping = rowOf(signalsModel, "ping()");
    // The stored action is the only child of the ping() row, hence row 0 below it.
    if (signalRow == QLatin1String("action"))
        editor.signalsView()->setCurrentIndex(signalsModel->index(0, 0, ping));
    else if (!signalRow.isEmpty())
        editor.signalsView()->setCurrentIndex(ping);
    // The duplicate case chooses the stored action's receiver and slot.
    const bool duplicate = QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("add a duplicate");
    if (receiver || duplicate)
        chooseReceiver(editor.receiverTree(), duplicate ? tree.b : tree.c);
    if (!slot.isEmpty() || duplicate)
        chooseSlot(editor.slotsView(), "onPing()");
    button(&editor, press)->click();
    // The signal row is looked up again because the press may have rebuilt the model, which would
    // leave the earlier index stale. The count below then checks the component itself, not just
    // what the view shows.
    QCOMPARE(rowTexts(signalsModel, rowOf(signalsModel, "ping()")), shown);
    QCOMPARE(tree.a->actionCount(), shown.size());
    QCOMPARE(changed.count(), changes);
}

void TstCompSignalsEditor::editorKeepsItsPosition()
{
    const QString path = QDir(wemtest::workDir()).filePath("signals.ini");
    // A file left by an earlier run would replace the default position of (50, 100) that is
    // checked first.
    QFile::remove(path);
    QSettings settings(path, QSettings::IniFormat);
    {
        // The scope destroys the editor before the stored value is read. The reading uses the same
        // QSettings object that the editor wrote to, so no sync is needed.
        CompSignalsEditor editor(nullptr, &settings);
        QCOMPARE(editor.pos(), QPoint(50, 100));
        editor.show();
        editor.move(120, 40);
        editor.close();
    }
    QCOMPARE(settings.value("SignalsEditor/Position").toPoint(), QPoint(120, 40));
    CompSignalsEditor again(nullptr, &settings);
    QCOMPARE(again.pos(), QPoint(120, 40));

    // Without settings it is not moved and stores nothing.
    CompSignalsEditor bare(nullptr, nullptr);
    // move() sets WA_Moved, so the attribute tells whether the constructor placed the window,
    // whatever position it reports.
    QVERIFY(!bare.testAttribute(Qt::WA_Moved));
    bare.show();
    bare.close();
    // The exact key list also shows that the editors given these settings wrote nothing but the
    // position.
    QCOMPARE(settings.allKeys(), QStringList({"SignalsEditor/Position"}));
}

void TstCompSignalsEditor::dialogsFitTheScreen()
{
    ActionTree tree;
    WemSlotsViewer viewer;
    viewer.setRoot(&tree.root);
    CompSignalsEditor editor(nullptr, nullptr);
    editor.setReceiverRoot(&tree.root);
    // Both dialogs are measured without being shown by the test. The window title names the
    // failing dialog, and any captions cut short are printed one to a line.
    for (QWidget *dialog : QList<QWidget *>{&viewer, &editor}) {
        QVERIFY2(screenfit::fits(dialog), qPrintable(dialog->windowTitle()));
        const QStringList cut = screenfit::cutCaptions(dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }
}

// The moc output is included at the end because a class with Q_OBJECT is defined in this source
// file rather than in a header.
WEM_TEST_MAIN(TstCompSignalsEditor)
#include "tst_compsignalseditor.moc"
