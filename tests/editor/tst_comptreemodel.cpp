/*
 * Holds a component tree model to its contract: rows mirror the components' child lists, edits
 * made through the model are announced to views, and a refused edit announces nothing. The tests
 * hang a model on the root of the same small Tree and compare its answers and signals with the
 * real child lists. A selection model and a tree view are also put on top, to check that
 * components are found by address and that the view reports keys and the current row. Very long
 * names take the same path, from component through model to the shown view.
 */
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "editor/wemtreeview.h"
#include "core/filetext.h"
#include "tests/support/captioncheck.h"
#include "tests/support/testcomponents.h"
#include "tests/support/wemtest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// root
//   a (a1, a2)
//   b
//   c
struct Tree
{
    // The heap components are handed over through addChild, so a test deletes only what it took
    // out of the tree or what was never let in.
    TestComponent root;
    TestComponent *a, *a1, *a2, *b, *c;

    Tree()
    {
        root.setObjectName(QStringLiteral("root"));
        a = add(&root, "a");
        a1 = add(a, "a1");
        a2 = add(a, "a2");
        b = add(&root, "b");
        c = add(&root, "c");
    }
    static TestComponent *add(Component *parent, const char *name)
    {
        auto *c = new TestComponent;
        c->setObjectName(QString::fromLatin1(name));
        parent->addChild(c);
        return c;
    }
};

// Reads the components themselves and not the model, so a change can be checked independently of
// what the model reports.
QStringList childNames(Component *parent)
{
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i)
        names << parent->child(i)->objectName();
    return names;
}

// The slow reference for componentIndex: a recursive search from the top row for the component's
// address under UserRole, stopping at the first hit. With no hit, value(0) gives an invalid index.
QModelIndex matchIndex(QAbstractItemModel *model, Component *c)
{
    return model->match(model->index(0, 0), Qt::UserRole, qlonglong(reinterpret_cast<quintptr>(c)), 1,
                        Qt::MatchExactly | Qt::MatchWrap | Qt::MatchRecursive)
        .value(0);
}

} // namespace

class TstCompTreeModel : public QObject
{
    Q_OBJECT
private slots:
    void structureFollowsTheChildLists();
    void changesKeepTheModelConsistent();
    void moveWithinAParentAnnouncesTheRowAfter_data();
    void moveWithinAParentAnnouncesTheRowAfter();
    void refusedChangesAnnounceNothing_data();
    void refusedChangesAnnounceNothing();
    void removeDeletesTheSubtreeAsOneRow();
    void componentIndexGivesTheWholeTreeMatch();
    void selectionByComponent();
    void viewKeysAndCurrentRow();
    void longNamesAreShownWithinTheDisplayBound_data();
    void longNamesAreShownWithinTheDisplayBound();
};

void TstCompTreeModel::structureFollowsTheChildLists()
{
    CompTreeModel model;
    QCOMPARE(model.rowCount(), 0);
    Tree t;
    model.setRoot(&t.root);
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex root = model.index(0, 0);
    QCOMPARE(CompTreeModel::componentOf(root), &t.root);
    QVERIFY(!model.parent(root).isValid());
    QCOMPARE(model.rowCount(root), 3);
    const QModelIndex a = model.index(0, 0, root);
    QCOMPARE(model.data(model.index(1, 0, a)).toString(), QStringLiteral("a2"));
    QCOMPARE(model.parent(model.index(1, 0, a)), a);
    // The address under UserRole is the key that matchIndex searches by, so it has to be the same
    // number type and value there and here.
    QCOMPARE(model.data(a, Qt::UserRole).toLongLong(), qlonglong(reinterpret_cast<quintptr>(t.a)));
    QVERIFY(!model.data(a, Qt::ToolTipRole).isValid());
    QCOMPARE(model.flags(a), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("www"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    // A Qt child that is no listed child is no row.
    auto *stray = new TestComponent(t.b);
    Q_UNUSED(stray)
    QCOMPARE(model.rowCount(model.index(1, 0, root)), 0);

    model.setShowClassNames(true);
    QCOMPARE(model.data(a).toString(), QStringLiteral("a (TestComponent)"));
    // The tree is declared after the model here and so is destroyed first. Clearing the root means
    // the model no longer refers to it by then.
    model.setRoot(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

void TstCompTreeModel::changesKeepTheModelConsistent()
{
    Tree t;
    CompTreeModel model;
    model.setRoot(&t.root);
    // The tester rechecks the model's structure whenever it signals a change, and this mode turns
    // an inconsistency into a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &CompTreeModel::changed);

    auto *d = new TestComponent;
    d->setObjectName(QStringLiteral("a"));
    // The third argument is the source whose children are copied into the new component. The name
    // "a" is already taken under root, so the newcomer ends up as "a1"; the other a1, one level
    // down, does not prevent that.
    QVERIFY(model.addComponent(d, &t.root, t.a));
    QCOMPARE(childNames(&t.root), QStringList({"a", "b", "c", "a1"}));
    QCOMPARE(childNames(d), QStringList({"a1", "a2"})); // filled from the source
    // The last argument is the row the component ends up at: a goes from row 0 to row 2, which
    // leaves b, c, a, a1.
    QVERIFY(model.moveComponent(&t.root, 0, 0, &t.root, 2));
    QVERIFY(model.moveComponent(t.a, 1, 1, t.b, t.b->childCount()));
    QCOMPARE(childNames(t.b), QStringList({"a2"}));
    QCOMPARE(t.a2->parent(), t.b);
    // Taking returns the former parent and leaves the component without one, so deleting it falls
    // to the caller.
    QCOMPARE(model.takeComponent(t.a1), t.a);
    QVERIFY(!t.a1->parent());
    delete t.a1;
    QVERIFY(model.removeComponent(t.c));
    QCOMPARE(childNames(&t.root), QStringList({"b", "a", "a1"}));
    // One add, two moves, one take and one removal make five. The refresh that follows changes no
    // structure and must not raise the count.
    QCOMPARE(changed.count(), 5);
    model.refreshInfo();
    QCOMPARE(changed.count(), 5);
}

// Qt counts the destination row of a move before the moved row is lifted out. Moving down within
// one parent is therefore announced one row further than the final place: from 1 to 2 announces 3.
// Moving up needs no shift, so 2 to 0 announces 0.
void TstCompTreeModel::moveWithinAParentAnnouncesTheRowAfter_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("announced");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("1 of 3 to 2") << 1 << 2 << 3 << QStringList({"a", "c", "b"});
    QTest::newRow("0 of 3 to 1") << 0 << 1 << 2 << QStringList({"b", "a", "c"});
    QTest::newRow("2 of 3 to 0") << 2 << 0 << 0 << QStringList({"c", "a", "b"});
}

void TstCompTreeModel::moveWithinAParentAnnouncesTheRowAfter()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, announced);
    QFETCH(QStringList, order);
    Tree t;
    CompTreeModel model;
    model.setRoot(&t.root);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    QVERIFY(model.moveComponent(&t.root, from, from, &t.root, to));
    QCOMPARE(moved.count(), 1);
    // Argument 4 of rowsAboutToBeMoved is the destination row, after the source parent, first row,
    // last row and destination parent.
    QCOMPARE(moved.at(0).at(4).toInt(), announced);
    QCOMPARE(childNames(&t.root), order);
}

void TstCompTreeModel::refusedChangesAnnounceNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("add to a refusing parent") << "add refused";
    QTest::newRow("add under a foreign parent") << "add foreign";
    QTest::newRow("move to a refusing parent") << "move refused";
    QTest::newRow("move into its own subtree") << "move into self";
    QTest::newRow("move to its own place") << "move in place";
    QTest::newRow("remove the root") << "remove root";
    QTest::newRow("remove a foreign component") << "remove foreign";
}

void TstCompTreeModel::refusedChangesAnnounceNothing()
{
    QFETCH(QString, change);
    Tree t;
    TestComponent foreign;
    CompTreeModel model;
    model.setRoot(&t.root);
    QSignalSpy changed(&model, &CompTreeModel::changed);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    auto *child = new TestComponent;
    bool ok = true;
    if (change == "add refused") {
        t.b->acceptsChildren = false;
        ok = model.addComponent(child, t.b);
    } else if (change == "add foreign") {
        ok = model.addComponent(child, &foreign);
    } else if (change == "move refused") {
        t.b->acceptsChildren = false;
        ok = model.moveComponent(t.a, 0, 0, t.b, 0);
    } else if (change == "move into self") {
        // Row 0 is a, and a1 is its own child. Accepting the move would cut the pair off from the
        // root as a loop.
        ok = model.moveComponent(&t.root, 0, 0, t.a1, 0);
    } else if (change == "move in place") {
        // Here the last argument equals the present row, so there is nothing to move; Qt's
        // beginMoveRows rejects such a move too.
        ok = model.moveComponent(&t.root, 1, 1, &t.root, 1);
    } else if (change == "remove root") {
        ok = model.removeComponent(&t.root);
    } else {
        // The foreign component lives on the stack, so a removal that went ahead and deleted it
        // would be fatal.
        ok = model.removeComponent(&foreign);
    }
    // Deleted before the checks because a failing QVERIFY returns at once and would leak it. In
    // the cases other than the two adds it was never offered to the model.
    delete child;
    QVERIFY(!ok);
    // The three row signals are those sent before a change, so zero shows that the refusal came
    // before anything was announced, not halfway through.
    QCOMPARE(changed.count() + inserted.count() + moved.count() + removed.count(), 0);
    QCOMPARE(childNames(&t.root), QStringList({"a", "b", "c"}));
    QCOMPARE(childNames(t.a), QStringList({"a1", "a2"}));
}

void TstCompTreeModel::removeDeletesTheSubtreeAsOneRow()
{
    Tree t;
    CompTreeModel model;
    model.setRoot(&t.root);
    // A QPointer turns null when its object is destroyed, which lets the test see that the
    // grandchild went with its parent.
    QPointer<TestComponent> a1 = t.a1;
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QVERIFY(model.removeComponent(t.a));
    QCOMPARE(removed.count(), 1);
    // Argument 1 is the first removed row. The children a1 and a2 get no signal of their own,
    // hence the single count above.
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QVERIFY(!a1);
    QCOMPARE(model.rowCount(model.index(0, 0)), 2);
}

void TstCompTreeModel::componentIndexGivesTheWholeTreeMatch()
{
    Tree t;
    CompTreeModel model;
    model.setRoot(&t.root);
    TestComponent foreign;
    auto *stray = new TestComponent(t.b); // a Qt child, not a listed one
    // Covers the root, both levels below it, and three lookups that must fail: a component outside
    // the tree, an unlisted Qt child and null.
    const QList<Component *> all{&t.root, t.a, t.a1, t.a2, t.b, t.c, &foreign, stray, nullptr};
    for (Component *c : all) {
        const QModelIndex climbed = componentIndex(&model, c);
        QCOMPARE(climbed, matchIndex(&model, c));
        // Null needs no case of its own, since the expected value c is then null already.
        QCOMPARE(CompTreeModel::componentOf(climbed), (c == &foreign || c == stray) ? nullptr : c);
    }
}

void TstCompTreeModel::selectionByComponent()
{
    Tree t;
    CompTreeModel model;
    model.setRoot(&t.root);
    CompTreeSelectionModel selection(&model);
    TestComponent foreign;
    // The foreign component is skipped without spoiling the rest, so two of the three are
    // selected.
    selection.selectComponents({t.a2, &foreign, t.c}, QItemSelectionModel::ClearAndSelect);
    QCOMPARE(selection.selectedComponents().size(), 2);
    QVERIFY(selection.isComponentSelected(t.a2));
    QVERIFY(selection.isComponentSelected(t.c));
    QVERIFY(!selection.isComponentSelected(t.b));
    QVERIFY(!selection.isComponentSelected(&foreign));
    selection.setCurrentComponent(t.b, QItemSelectionModel::ClearAndSelect);
    QCOMPARE(selection.currentComponent(), t.b);
    QCOMPARE(selection.selectedComponents(), QList<Component *>({t.b}));
    // A component without an index leaves the current one as it was, instead of clearing it.
    selection.setCurrentComponent(&foreign, QItemSelectionModel::ClearAndSelect);
    QCOMPARE(selection.currentComponent(), t.b);
    selection.selectComponent(&t.root, QItemSelectionModel::Select);
    QVERIFY(selection.isComponentSelected(&t.root));

    // Over a model that is no component tree nothing is looked up.
    QStandardItemModel other;
    other.appendRow(new QStandardItem(QStringLiteral("x")));
    CompTreeSelectionModel plain(&other);
    plain.selectComponent(t.a, QItemSelectionModel::Select);
    QVERIFY(!plain.hasSelection());
}

void TstCompTreeModel::viewKeysAndCurrentRow()
{
    Tree t;
    CompTreeModel model;
    model.setRoot(&t.root);
    WemTreeView view;
    view.setModel(&model);
    QCOMPARE(view.contextMenuPolicy(), Qt::CustomContextMenu);
    QSignalSpy editor(&view, &WemTreeView::showEditor);
    // Return and the keypad's Enter are separate keys in Qt, and only the latter opens the editor
    // here.
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(editor.count(), 0);
    QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(editor.count(), 1);

    QSignalSpy current(&view, &WemTreeView::currentItemChanged);
    const QModelIndex b = model.index(1, 0, model.index(0, 0));
    view.selectionModel()->setCurrentIndex(b, QItemSelectionModel::ClearAndSelect);
    // Also guards the calls to last() below, which need a non-empty list. The signal may come more
    // than once, so only the final one is compared.
    QVERIFY(current.count() >= 1);
    QCOMPARE(current.last().at(0).value<QModelIndex>(), b);
    QCOMPARE(current.last().at(1).value<QModelIndex>(), b);
}

// A name of a megabyte in the project file: the tree lays out what the display bound lets
// through, with the class beside it, and finds the component by itself, not by its name.
void TstCompTreeModel::longNamesAreShownWithinTheDisplayBound_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("classNames");
    for (const bool classNames : {false, true}) {
        // The suffix keeps the row names apart, as both lengths run once with and once without
        // class names.
        QTest::addRow("the bound%s", classNames ? ", class names" : "") << filetext::maxCaption << classNames;
        QTest::addRow("a megabyte%s", classNames ? ", class names" : "") << (1 << 20) << classNames;
    }
}

void TstCompTreeModel::longNamesAreShownWithinTheDisplayBound()
{
    QFETCH(int, length);
    QFETCH(bool, classNames);
    // The pattern has 6 characters, so length / 6 + 1 repeats are always enough to cut from. For
    // 1048576 that is 174763 repeats or 1048578 characters, cut to 1048575, and the closing mark
    // restores the exact length.
    const QString name = QStringLiteral("Нория ").repeated(length / 6 + 1).left(length - 1) + QLatin1Char('#');
    Tree t;
    t.b->setObjectName(name);
    CompTreeModel model;
    model.setShowClassNames(classNames);
    model.setRoot(&t.root);
    WemTreeView view;
    view.setModel(&model);
    // The long name sits on b, a child of the root, so its row is laid out only once the root is
    // expanded.
    view.expandAll();
    view.resize(400, 300);
    view.show();
    const wemtest::HeldText held = wemtest::longestHeldText(&view);
    // The class name comes on top of the bound: " (TestComponent)" adds 16 characters when it is
    // shown.
    const int suffix = classNames ? int(qstrlen(" (TestComponent)")) : 0;
    QVERIFY2(held.length <= filetext::maxCaption + 1 + suffix, qPrintable(QString::number(held.length)));
    const QModelIndex shown = componentIndex(&model, t.b);
    // Compared by its start because the class name may follow the caption.
    QVERIFY(shown.data().toString().startsWith(filetext::caption(name)));
    QCOMPARE(CompTreeModel::componentOf(shown), t.b);
    // Only the display is shortened; the component must keep its full name.
    QCOMPARE(t.b->objectName(), name);
}

WEM_TEST_MAIN(TstCompTreeModel)
#include "tst_comptreemodel.moc"
