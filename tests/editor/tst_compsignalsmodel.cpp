/*
 * Checks the two models behind the action dialogs without any view: one shows a sender's signals
 * with the stored actions as their children, the other a flat list of a receiver's slots. Actions
 * are stored on a component first, then setObject() builds the rows from it; addAction() and
 * removeAction() change the component and report through actionsChanged. An index taken before a
 * rebuild is stale afterwards, so the tests look signal rows up again by text. In most tests a
 * QAbstractItemModelTester watches the model and turns inconsistent rows, parents or change
 * signals into test failures.
 */
#include "core/wemaction.h"
#include "editor/actions/compsignalsmodel.h"
#include "editor/actions/compslotsmodel.h"
#include "tests/support/actiontree.h"
#include "tests/support/wemtest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

// A class of its own below the test component: one signal of its own, one redeclared,
// slots of every access and an invokable method that is no slot.
class OwnSignalsComponent : public TestComponent
{
    Q_OBJECT
public:
    using TestComponent::TestComponent;
    // An invokable method is listed in the meta-object beside the slots but with another method
    // type, so a model that skipped the type check would show it.
    Q_INVOKABLE void invokable() {}
signals:
    void extra();
    // Same signature as in the base class, so the meta-objects hold it twice. The expected list
    // has ping() once, in the base's position, with extra() after the base's signals.
    void ping();
public slots:
    void ownSlot(int) {}
    // Redeclared like ping() above: the slot list must hold it once.
    void onPing() { TestComponent::onPing(); }
protected slots:
    void hiddenSlot() {}
private slots:
    void privateSlot() {}
};

// Records every action it is asked to take and refuses them all.
class RefusingComponent : public TestComponent
{
    Q_OBJECT
public:
    using TestComponent::TestComponent;
    // Guarded pointers become null when the action is deleted, so a test can check that a refused
    // action is gone without touching freed memory.
    QList<QPointer<WemAction>> asked;
    bool canAddAction(WemAction *action) override
    {
        asked << action;
        return false;
    }
};

namespace {

// Without a parent this gives the top level: the signals of one model, or the slots of the other.
QStringList rows(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    return actiontree::rowTexts(&model, parent);
}

// Finds a row by its exact signature. Call it again after anything that resets the model instead
// of keeping the index.
QModelIndex signalRow(const CompSignalsModel &model, const QString &signature)
{
    return actiontree::rowOf(&model, signature);
}

// The lists are compared in order, and classes derived from the test component are expected to
// show these entries first and their own after them.
const QStringList testSignals{"ping()", "valueChanged(int)", "textChanged(QString)"};
const QStringList testSlots{"onPing()", "setValue(int)", "setText(QString)"};

} // namespace

// Each test builds its own components and models, so no state passes from one to another.
class TstCompSignalsModel : public QObject
{
    Q_OBJECT
private slots:
    void signalsOfTheClassAndItsBasesBelowQObject_data();
    void signalsOfTheClassAndItsBasesBelowQObject();
    void actionsStandUnderTheirSignal();
    void actionRowShowsThePathToTheReceiver_data();
    void actionRowShowsThePathToTheReceiver();
    void deletedSenderOrActionLeavesNoDanglingRow();
    void slotsArePublicSlotsBelowQObject_data();
    void slotsArePublicSlotsBelowQObject();
    void slotsHeadersAndDeletedReceiver();
    void addActionFollowsTheProtocol_data();
    void addActionFollowsTheProtocol();
    void refusedOrDuplicateActionIsDeleted();
    void removeActionDeletesItAndReportsTheChange();
};

void TstCompSignalsModel::signalsOfTheClassAndItsBasesBelowQObject_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("expected");
    // The derived test class declares nothing: its base's signals are its signals.
    QTest::newRow("own signals") << "TestComponent" << testSignals;
    QTest::newRow("inherited only") << "TestDerivedComponent" << testSignals;
    QTest::newRow("own and redeclared") << "OwnSignalsComponent" << (testSignals + QStringList{"extra()"});
}

// The sender is declared before the model and so outlives it; the model only refers to the sender
// and the unique_ptr deletes it.
void TstCompSignalsModel::signalsOfTheClassAndItsBasesBelowQObject()
{
    QFETCH(QString, className);
    QFETCH(QStringList, expected);
    std::unique_ptr<Component> sender;
    if (className == QLatin1String("TestComponent"))
        sender = std::make_unique<TestComponent>();
    else if (className == QLatin1String("TestDerivedComponent"))
        sender = std::make_unique<TestDerivedComponent>();
    else
        sender = std::make_unique<OwnSignalsComponent>();

    CompSignalsModel model;
    // The tester repeats its checks whenever the model signals a change, so it also covers
    // setObject() below. In QtTest mode a broken rule fails the running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    model.setObject(sender.get());
    QCOMPARE(rows(model), expected);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Сигнал"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    // The exact flags are compared, so a signal row must be neither editable nor open to dragging.
    QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);

    // A null object is valid input and empties the model.
    model.setObject(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

void TstCompSignalsModel::actionsStandUnderTheirSignal()
{
    ActionTree tree;
    // Stored on an inherited signal: shown, so that it can be removed.
    auto *derived = new TestDerivedComponent;
    derived->setObjectName(QStringLiteral("D"));
    tree.root.addChild(derived);
    ActionTree::store(derived, "ping()", tree.b, "onPing()");
    // The actions on A are interleaved on purpose: 0 is valueChanged to B, 1 is ping to B, 2 is
    // valueChanged to C, 3 has the inexact signature. Rows 0 and 1 under valueChanged(int) are
    // therefore actions 0 and 2 of the component, so a row number must not be used as an action
    // number.
    ActionTree::store(tree.a, "valueChanged(int)", tree.b, "setValue(int)");
    ActionTree::store(tree.a, "ping()", tree.b, "onPing()");
    ActionTree::store(tree.a, "valueChanged(int)", tree.c, "setValue(int)");
    // Not the exact signature of a signal: stored, never shown.
    ActionTree::store(tree.a, "textChanged(const QString&)", tree.b, "setText(QString)");
    QCOMPARE(tree.a->actionCount(), 4);

    CompSignalsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setObject(tree.a);
    const QModelIndex value = signalRow(model, "valueChanged(int)");
    QCOMPARE(rows(model, value), QStringList({"/../B/setValue(int)", "/../C/setValue(int)"}));
    QCOMPARE(rows(model, signalRow(model, "ping()")), QStringList({"/../B/onPing()"}));
    QCOMPARE(model.rowCount(signalRow(model, "textChanged(QString)")), 0);
    const QModelIndex action = model.index(0, 0, value);
    // Action rows are leaves: they report no children and index() refuses to go below them, which
    // keeps the tree two levels deep.
    QCOMPARE(model.rowCount(action), 0);
    QVERIFY(!model.index(0, 0, action).isValid());
    QCOMPARE(model.parent(action), value);
    QVERIFY(!model.parent(value).isValid());
    QCOMPARE(model.actionOf(action), tree.a->action(0));
    // Null on a signal row is how callers tell the two kinds of row apart.
    QVERIFY(!model.actionOf(value));
    // For an action row this gives the signal of its parent row.
    QCOMPARE(model.signalOf(action), QStringLiteral("valueChanged(int)"));

    model.setObject(derived);
    QCOMPARE(rows(model, signalRow(model, "ping()")), QStringList({"/../B/onPing()"}));
}

// Each path starts at the sender A: ".." steps up to its parent and a name steps down to a child.
// A receiver that is the sender itself has an empty path, and so has a deleted one, so those two
// rows read alike.
void TstCompSignalsModel::actionRowShowsThePathToTheReceiver_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sibling") << "B" << "/../B/onPing()";
    QTest::newRow("itself") << "A" << "/onPing()";
    QTest::newRow("its child") << "A1" << "/A1/onPing()";
    QTest::newRow("its parent") << "Root" << "/../onPing()";
    QTest::newRow("deleted") << "deleted" << "/onPing()";
}

void TstCompSignalsModel::actionRowShowsThePathToTheReceiver()
{
    QFETCH(QString, receiver);
    QFETCH(QString, shown);
    ActionTree tree;
    // findChild() searches only below the object it is called on, so the root has to be taken by
    // address. The cast gives the arms of the conditional a common type.
    QObject *target = receiver == QLatin1String("deleted") ? tree.c
                      : receiver == QLatin1String("Root")  ? static_cast<QObject *>(&tree.root)
                                                           : tree.root.findChild<QObject *>(receiver);
    QVERIFY(target);
    QVERIFY(ActionTree::store(tree.a, "ping()", target, "onPing()"));
    // The deletion comes after storing, which needs a living receiver, and before the model is
    // built, so the row is made from an action whose receiver is already gone.
    if (receiver == QLatin1String("deleted"))
        delete tree.c;
    CompSignalsModel model;
    model.setObject(tree.a);
    QCOMPARE(rows(model, signalRow(model, "ping()")), QStringList{shown});
}

void TstCompSignalsModel::deletedSenderOrActionLeavesNoDanglingRow()
{
    ActionTree tree;
    WemAction *first = ActionTree::store(tree.a, "ping()", tree.b, "onPing()");
    ActionTree::store(tree.a, "ping()", tree.c, "onPing()");
    CompSignalsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setObject(tree.a);
    const QModelIndex ping = signalRow(model, "ping()");
    // An action deleted behind the model's back: its row reads nothing freed.
    delete first;
    // The model is not told of the deletion, so the row stays until a refresh. It still shows the
    // slot but no path, gives no action, and refuses removal.
    QCOMPARE(model.index(0, 0, ping).data().toString(), QStringLiteral("/onPing()"));
    QVERIFY(!model.actionOf(model.index(0, 0, ping)));
    QVERIFY(!model.removeAction(model.index(0, 0, ping)));
    // The refresh rebuilds the rows from the sender's list, where only the action to C is left;
    // the old ping index is not used after it.
    model.RefreshInfo();
    QCOMPARE(rows(model, signalRow(model, "ping()")), QStringList({"/../C/onPing()"}));

    // Started after the refresh, so the single reset counted is the one caused by deleting the
    // sender.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    delete tree.a;
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.sender());
    // Refreshing without a sender is allowed and leaves the model empty.
    model.RefreshInfo();
    QCOMPARE(model.rowCount(), 0);
}

void TstCompSignalsModel::slotsArePublicSlotsBelowQObject_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("own") << "TestComponent" << testSlots;
    QTest::newRow("inherited only") << "TestDerivedComponent" << testSlots;
    // Protected and private slots, invokables and signals stay out; a redeclared slot
    // counts once.
    QTest::newRow("every access") << "OwnSignalsComponent" << (testSlots + QStringList{"ownSlot(int)"});
    // QObject has public slots of its own, such as deleteLater(), and these must not be offered.
    QTest::newRow("QObject's only") << "QObject" << QStringList();
}

// The receiver is held as a plain QObject because this model accepts any QObject, not just
// components; the last class name relies on that.
void TstCompSignalsModel::slotsArePublicSlotsBelowQObject()
{
    QFETCH(QString, className);
    QFETCH(QStringList, expected);
    std::unique_ptr<QObject> receiver;
    if (className == QLatin1String("TestComponent"))
        receiver = std::make_unique<TestComponent>();
    else if (className == QLatin1String("TestDerivedComponent"))
        receiver = std::make_unique<TestDerivedComponent>();
    else if (className == QLatin1String("OwnSignalsComponent"))
        receiver = std::make_unique<OwnSignalsComponent>();
    else
        receiver = std::make_unique<QObject>();
    CompSlotsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    model.setObject(receiver.get());
    QCOMPARE(model.object(), receiver.get());
    QCOMPARE(rows(model), expected);
}

void TstCompSignalsModel::slotsHeadersAndDeletedReceiver()
{
    // Allocated without an owner because the test deletes it halfway, while the model still refers
    // to it.
    auto *receiver = new TestComponent;
    CompSlotsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setObject(receiver);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Свойство"));
    // Vertical headers count from one: section 0 reads "1" and section 2 reads "3".
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    QCOMPARE(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
    QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);

    // The model must notice the deletion itself and drop both the object and its rows; a null
    // object set afterwards is accepted too.
    delete receiver;
    QVERIFY(!model.object());
    QCOMPARE(model.rowCount(), 0);
    model.setObject(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

// In the row column "action" stands for the row of the stored action and an empty text for no row.
// Only the first case succeeds; each of the others takes away one condition: a signal row as the
// current one, a slot, or a receiver.
void TstCompSignalsModel::addActionFollowsTheProtocol_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("withReceiver");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("signal row") << "valueChanged(int)" << "setValue(int)" << true << true
                                << QStringList{"/../B/setValue(int)", "/../C/setValue(int)"};
    QTest::newRow("action row") << "action" << "setValue(int)" << true << false << QStringList{"/../B/setValue(int)"};
    QTest::newRow("no row") << "" << "setValue(int)" << true << false << QStringList{"/../B/setValue(int)"};
    QTest::newRow("no slot") << "valueChanged(int)" << "" << true << false << QStringList{"/../B/setValue(int)"};
    QTest::newRow("no receiver") << "valueChanged(int)" << "setValue(int)" << false << false
                                 << QStringList{"/../B/setValue(int)"};
}

void TstCompSignalsModel::addActionFollowsTheProtocol()
{
    QFETCH(QString, row);
    QFETCH(QString, slot);
    QFETCH(bool, withReceiver);
    QFETCH(bool, result);
    QFETCH(QStringList, shown);
    ActionTree tree;
    ActionTree::store(tree.a, "valueChanged(int)", tree.b, "setValue(int)");
    CompSignalsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setObject(tree.a);
    QSignalSpy changed(&model, &CompSignalsModel::actionsChanged);
    const QModelIndex signal = signalRow(model, "valueChanged(int)");
    // The action row is the first child of the signal row, since one action is stored beforehand.
    const QModelIndex current = row == QLatin1String("action") ? model.index(0, 0, signal)
                                : row.isEmpty()                 ? QModelIndex()
                                                                : signalRow(model, row);
    QCOMPARE(model.addAction(current, slot, withReceiver ? tree.c : nullptr), result);
    // A successful add resets the model, so the signal row is looked up anew. The count on the
    // component is then compared with the same list, so rows and stored actions must agree.
    QCOMPARE(rows(model, signalRow(model, "valueChanged(int)")), shown);
    QCOMPARE(tree.a->actionCount(), shown.size());
    QCOMPARE(changed.count(), result ? 1 : 0);
    if (result) {
        // The action stored at the start keeps number 0 and the new one is appended as number 1.
        WemAction *added = tree.a->action(1);
        QCOMPARE(added->signal(), QStringLiteral("valueChanged(int)"));
        QCOMPARE(added->slot(), QStringLiteral("setValue(int)"));
        QCOMPARE(added->receiver(), tree.c);
        // The action is not tied to any object through QObject parenting, so no parent deletes it.
        QVERIFY(!added->parent());
    }
}

void TstCompSignalsModel::refusedOrDuplicateActionIsDeleted()
{
    ActionTree tree;
    ActionTree::store(tree.a, "ping()", tree.b, "onPing()");
    CompSignalsModel model;
    model.setObject(tree.a);
    QSignalSpy changed(&model, &CompSignalsModel::actionsChanged);
    // Watched separately from actionsChanged, because a rejected duplicate resets the model once
    // but reports no change.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // An equal action is stored already: nothing is added, the model is rebuilt all the same.
    QVERIFY(!model.addAction(signalRow(model, "ping()"), "onPing()", tree.b));
    QCOMPARE(tree.a->actionCount(), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(changed.count(), 0);

    // A class that takes no action: nothing is added, the new one it was offered is gone.
    auto *refusing = new RefusingComponent;
    tree.root.addChild(refusing);
    model.setObject(refusing);
    // The component is asked exactly once and its refusal decides. The guarded pointer is already
    // null when the call returns, so the action is deleted at once and not left to the event loop.
    QVERIFY(!model.addAction(signalRow(model, "ping()"), "onPing()", tree.b));
    QCOMPARE(refusing->actionCount(), 0);
    QCOMPARE(refusing->asked.size(), 1);
    QVERIFY(refusing->asked.first().isNull());
    QCOMPARE(changed.count(), 0);
}

void TstCompSignalsModel::removeActionDeletesItAndReportsTheChange()
{
    ActionTree tree;
    // Guarded pointers let the test compare the surviving action and see the other one become
    // null.
    QPointer<WemAction> kept = ActionTree::store(tree.a, "ping()", tree.b, "onPing()");
    QPointer<WemAction> removed = ActionTree::store(tree.a, "ping()", tree.c, "onPing()");
    CompSignalsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setObject(tree.a);
    QSignalSpy changed(&model, &CompSignalsModel::actionsChanged);
    const QModelIndex ping = signalRow(model, "ping()");
    // A signal row holds no action.
    QVERIFY(!model.removeAction(ping));
    // An invalid index is refused like a signal row: the result is false, nothing is deleted and
    // no change is reported.
    QVERIFY(!model.removeAction(QModelIndex()));
    QCOMPARE(tree.a->actionCount(), 2);
    QCOMPARE(changed.count(), 0);

    // Row 1 is the action to C, stored second. Removing it must leave the action to B as number 0.
    QVERIFY(model.removeAction(model.index(1, 0, ping)));
    QCOMPARE(tree.a->actionCount(), 1);
    QCOMPARE(tree.a->action(0), kept.data());
    // No event loop runs between the call and this check, so the action has to be deleted during
    // removeAction() itself.
    QVERIFY(removed.isNull());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rows(model, signalRow(model, "ping()")), QStringList({"/../B/onPing()"}));
}

WEM_TEST_MAIN(TstCompSignalsModel)
#include "tst_compsignalsmodel.moc"
