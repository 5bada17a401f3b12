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
    tree->setCurrentIndex(componentIndex(tree->model(), receiver));
}

void chooseSlot(QListView *view, const QString &slot)
{
    view->setCurrentIndex(rowOf(view->model(), slot));
}

} // namespace

class TstCompSignalsEditor : public QObject
{
    Q_OBJECT
private slots:
    void viewerListsTheChosenReceiversSlots();
    void viewerOkStoresTheChoiceAndCancelKeepsIt();
    void viewerForgetsADeletedReceiver();
    void sameRootKeepsTheReceiverTree();
    void editorFollowsTheCurrentSender();
    void editorAddsAndRemovesActions_data();
    void editorAddsAndRemovesActions();
    void editorKeepsItsPosition();
    void dialogsFitTheScreen();
};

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
    button(&viewer, "Cancel")->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(viewer.receiver(), tree.b);
    QCOMPARE(viewer.slotSignature(), QStringLiteral("setValue(int)"));

    // Ok without a slot row: an empty slot, and still accepted.
    viewer.show();
    chooseReceiver(viewer.receiverTree(), tree.a);
    button(&viewer, "Ok")->click();
    QCOMPARE(accepted.count(), 2);
    QCOMPARE(viewer.receiver(), tree.a);
    QVERIFY(viewer.slotSignature().isEmpty());

    viewer.clearResult();
    QVERIFY(!viewer.receiver());
    QVERIFY(viewer.slotSignature().isEmpty());
}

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

void TstCompSignalsEditor::sameRootKeepsTheReceiverTree()
{
    ActionTree tree;
    WemSlotsViewer viewer;
    CompSignalsEditor editor(nullptr, nullptr);
    viewer.setRoot(&tree.root);
    editor.setReceiverRoot(&tree.root);
    chooseReceiver(viewer.receiverTree(), tree.b);
    chooseReceiver(editor.receiverTree(), tree.b);
    QSignalSpy viewerReset(viewer.receiverTree()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy editorReset(editor.receiverTree()->model(), &QAbstractItemModel::modelReset);
    viewer.setRoot(&tree.root);
    editor.setReceiverRoot(&tree.root);
    QCOMPARE(viewerReset.count(), 0);
    QCOMPARE(editorReset.count(), 0);
    QCOMPARE(CompTreeModel::componentOf(viewer.receiverTree()->currentIndex()), tree.b);

    // A root deleted under the dialogs empties their trees.
    {
        TestComponent other;
        viewer.setRoot(&other);
        editor.setReceiverRoot(&other);
        QCOMPARE(viewerReset.count(), 1);
        QCOMPARE(viewer.receiverTree()->model()->rowCount(), 1);
    }
    QCOMPARE(viewer.receiverTree()->model()->rowCount(), 0);
    QCOMPARE(editor.receiverTree()->model()->rowCount(), 0);
}

void TstCompSignalsEditor::editorFollowsTheCurrentSender()
{
    ActionTree tree;
    ActionTree::store(tree.a, "ping()", tree.b, "onPing()");
    CompSignalsEditor editor(nullptr, nullptr);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Инспектор действий"));
    editor.setSenderSelectionModel(&tree.selection);
    QVERIFY(!editor.sender());
    tree.choose(tree.a);
    QCOMPARE(editor.sender(), tree.a);
    QCOMPARE(rowTexts(editor.signalsView()->model(), rowOf(editor.signalsView()->model(), "ping()")),
             QStringList({"/../B/onPing()"}));
    tree.choose(tree.b);
    QCOMPARE(editor.sender(), tree.b);
    QCOMPARE(editor.signalsView()->model()->rowCount(rowOf(editor.signalsView()->model(), "ping()")), 0);
}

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
    QSignalSpy changed(&editor, &CompSignalsEditor::actionsChanged);
    QAbstractItemModel *signalsModel = editor.signalsView()->model();
    const QModelIndex ping = rowOf(signalsModel, "ping()");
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
    QCOMPARE(rowTexts(signalsModel, rowOf(signalsModel, "ping()")), shown);
    QCOMPARE(tree.a->actionCount(), shown.size());
    QCOMPARE(changed.count(), changes);
}

void TstCompSignalsEditor::editorKeepsItsPosition()
{
    const QString path = QDir(wemtest::workDir()).filePath("signals.ini");
    QFile::remove(path);
    QSettings settings(path, QSettings::IniFormat);
    {
        CompSignalsEditor editor(nullptr, &settings);
        QCOMPARE(editor.pos(), QPoint(50, 100));
        editor.show();
        editor.move(120, 140);
        editor.close();
    }
    QCOMPARE(settings.value("SignalsEditor/Position").toPoint(), QPoint(120, 140));
    CompSignalsEditor again(nullptr, &settings);
    QCOMPARE(again.pos(), QPoint(120, 140));

    // Without settings it is not moved and stores nothing.
    CompSignalsEditor bare(nullptr, nullptr);
    QVERIFY(!bare.testAttribute(Qt::WA_Moved));
    bare.show();
    bare.close();
    QCOMPARE(settings.allKeys(), QStringList({"SignalsEditor/Position"}));
}

void TstCompSignalsEditor::dialogsFitTheScreen()
{
    ActionTree tree;
    WemSlotsViewer viewer;
    viewer.setRoot(&tree.root);
    CompSignalsEditor editor(nullptr, nullptr);
    editor.setReceiverRoot(&tree.root);
    for (QWidget *dialog : QList<QWidget *>{&viewer, &editor}) {
        QVERIFY2(screenfit::fits(dialog), qPrintable(dialog->windowTitle()));
        const QStringList cut = screenfit::cutCaptions(dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }
}

WEM_TEST_MAIN(TstCompSignalsEditor)
#include "tst_compsignalseditor.moc"
