/*
 * Checks the row of a WemLink property: the name in the cell, the label of the cell's editor and
 * the dialog that picks another component. LinkTree builds a small project of equipment and screen
 * objects, while PlainLinkHolder has a link but no tree to choose from. The editor's button opens
 * a GetCompDialog that ModalScript answers, and the choice must go back through the delegate to
 * the inspected objects. GetCompDialog::lastChosenPath() is state that outlives a single test, so
 * init() empties it before each one.
 */
#include "tests/support/modalscript.h"
#include "tests/support/propertyview.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "editor/getcompdialog.h"
#include "editor/comptreemodel.h"
#include "editor/wemtreeview.h"
#include "propedit/pewwemlink.h"
#include "propedit/propedtwemlink.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// An object outside every component tree that still has a link property.
class PlainLinkHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(WemLink link READ getLink WRITE setLink)
public:
    WemLink getLink() const { return link; }
    void setLink(const WemLink &value) { link = value; }
    WemLink link;
};

// Project { Equipment { Pump, Fan }, Screen { A, B } }: A and B link to the equipment.
struct LinkTree
{
    // The project is the root and owns the components below it, so the raw pointers are good just
    // while this struct lives and nobody has deleted the component.
    TestComponent project;
    TestComponent *equipment, *screen;
    TestComponent *pump, *fan;
    TestAllProperties *a, *b;

    LinkTree()
    {
        project.setObjectName(QStringLiteral("Project"));
        equipment = addNamedChild<TestComponent>(&project, QStringLiteral("Equipment"));
        screen = addNamedChild<TestComponent>(&project, QStringLiteral("Screen"));
        pump = addNamedChild<TestComponent>(equipment, QStringLiteral("Pump"));
        fan = addNamedChild<TestComponent>(equipment, QStringLiteral("Fan"));
        a = addNamedChild<TestAllProperties>(screen, QStringLiteral("A"));
        b = addNamedChild<TestAllProperties>(screen, QStringLiteral("B"));
    }
};

Component *chooserCurrent(GetCompDialog *chooser)
{
    return CompTreeModel::componentOf(chooser->treeView()->currentIndex());
}

} // namespace

class TestPropEdtWemLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    void init()
    {
        // lastChosenPath() returns a reference, so clearing it resets the dialog's memory. A path
        // left by an earlier test could change which component is shown first.
        GetCompDialog::lastChosenPath().clear();
    }

    void rowIsALinkItemUnderTheTreesTop()
    {
        LinkTree tree;
        PropertyView view({tree.a});
        auto *item = qobject_cast<PropEdtWemLink *>(PropertyEditorModel::itemOf(view.cell("link")));
        QVERIFY(item);
        // The root is the top of the tree that holds the object, two levels above A, not its
        // direct parent Screen.
        QCOMPARE(item->root(), static_cast<Component *>(&tree.project));
        QCOMPARE(item->editorKind(), int(PropEdt::SelfCommitting));

        PlainLinkHolder plain;
        PropertyView plainView({&plain});
        auto *rootless = qobject_cast<PropEdtWemLink *>(PropertyEditorModel::itemOf(plainView.cell("link")));
        QVERIFY(rootless);
        // A link property outside a component tree still gets the link item; it just has nothing
        // to choose from.
        QCOMPARE(rootless->root(), nullptr);
    }

    void cellShowsTheTargetsName()
    {
        LinkTree tree;
        tree.a->setLink(WemLink(tree.pump));
        PropertyView view({tree.a});
        QCOMPARE(view.cell("link").data().toString(), QStringLiteral("Pump"));
        QCOMPARE(view.cell("link").data(Qt::EditRole).value<WemLink>().object(), static_cast<Component *>(tree.pump));

        // A deleted target reads as an empty link.
        delete tree.pump;
        // The cell is read again with no refresh and no write, so the link itself must have lost
        // its target.
        QCOMPARE(view.cell("link").data().toString(), QString());
        QCOMPARE(view.cell("link").data(Qt::EditRole).value<WemLink>().object(), nullptr);
    }

    void editorLabelIsTheLinksName()
    {
        LinkTree tree;
        PewWemLink editor(nullptr, &tree.project);
        // Nothing has been put in this editor yet, so the label has its starting text. Once a cell
        // has filled the editor, an empty link gives an empty label instead.
        QCOMPARE(editor.label()->text(), QStringLiteral("???"));
        QCOMPARE(editor.chooseButton()->text(), QStringLiteral("..."));
        QCOMPARE(editor.chooseButton()->width(), 25);

        PropertyView view({tree.a});
        auto *cellEditor = view.openEditor<PewWemLink>(view.cell("link"));
        QVERIFY(cellEditor);
        QCOMPARE(cellEditor->label()->text(), QString());
        // The link is changed behind the model's back, so the editor is closed and opened again to
        // be filled from the new value.
        view.closeEditor(view.cell("link"));
        tree.a->setLink(WemLink(tree.fan));
        cellEditor = view.openEditor<PewWemLink>(view.cell("link"));
        QCOMPARE(cellEditor->label()->text(), QStringLiteral("Fan"));
    }

    // The chooser's choice goes to every inspected object once; "0" writes an empty link,
    // Cancel writes nothing; the editor closes in each case.
    void chooserAnswerIsWritten_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("commits");
        QTest::newRow("component") << "Pump" << "Pump" << 1;
        QTest::newRow("zero button") << "0" << "" << 1;
        QTest::newRow("cancel") << "cancel" << "Fan" << 0;
    }

    void chooserAnswerIsWritten()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(int, commits);
        LinkTree tree;
        tree.a->setLink(WemLink(tree.fan));
        tree.b->setLink(WemLink(tree.fan));
        PropertyView view({tree.a, tree.b});
        const QModelIndex cell = view.cell("link");
        auto *editor = view.openEditor<PewWemLink>(cell);
        QSignalSpy commitSpy(&view.delegate, &QAbstractItemDelegate::commitData);
        QSignalSpy closes(&view.delegate, &QAbstractItemDelegate::closeEditor);

        ModalScript modals;
        Component *shownFirst = nullptr;
        // The lambda runs later, inside the button's click, and hands out through shownFirst what
        // the chooser had selected. It holds references to locals, so it must not be called after
        // this test returns.
        modals.answer([&](QDialog *d) {
            auto *chooser = qobject_cast<GetCompDialog *>(d);
            shownFirst = chooserCurrent(chooser);
            if (answer == QLatin1String("cancel"))
                return int(QDialog::Rejected);
            if (answer == QLatin1String("0"))
                chooser->zeroButton()->click();
            else
                chooser->selectComponent(tree.pump);
            // The zero button and a selected component both end with Accepted, so the editor has
            // to tell an empty choice from a cancelled one by the dialog's result, not by a null
            // component.
            return int(QDialog::Accepted);
        });
        editor->chooseButton()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Выбор компонента"));
        // The live target is in front.
        QCOMPARE(shownFirst, static_cast<Component *>(tree.fan));
        QCOMPARE(tree.a->link().name(), written);
        QCOMPARE(tree.b->link().name(), written);
        QCOMPARE(commitSpy.size(), commits);
        QCOMPARE(closes.size(), 1);
    }

    void liveTargetGoesBeforeTheLastChoice()
    {
        LinkTree tree;
        // The path starts below the project, whose own name is not part of it. Setting it stands
        // in for an earlier choice.
        GetCompDialog::lastChosenPath() = QStringLiteral("/Equipment/Pump");
        PewWemLink editor(nullptr, &tree.project);
        Component *shown = nullptr;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            shown = chooserCurrent(qobject_cast<GetCompDialog *>(d));
            return int(QDialog::Rejected);
        });
        modals.answer([&](QDialog *d) {
            shown = chooserCurrent(qobject_cast<GetCompDialog *>(d));
            return int(QDialog::Rejected);
        });
        // A dead link opens on the last choice...
        {
            // This component dies at the end of the block, so the editor is left with a link whose
            // target no longer exists.
            TestComponent gone;
            editor.setLink(WemLink(&gone));
        }
        QSignalSpy cancels(&editor, &PewWemLink::cancel);
        // Called directly, with no delegate around, so a rejected dialog is seen as the editor's
        // own cancel signal.
        editor.selectComponent();
        QCOMPARE(shown, static_cast<Component *>(tree.pump));
        // ...a live one on itself.
        editor.setLink(WemLink(tree.fan));
        editor.selectComponent();
        QCOMPARE(shown, static_cast<Component *>(tree.fan));
        QCOMPARE(cancels.size(), 2);
        QCOMPARE(editor.link().object(), static_cast<Component *>(tree.fan));
    }

    void withoutRootOnlyAnEmptyLinkCanBeChosen()
    {
        PlainLinkHolder plain;
        TestComponent somewhere;
        // The holder starts with a live target, so the null expected at the end has to come from
        // the accepted dialog.
        plain.link = WemLink(&somewhere);
        PropertyView view({&plain});
        auto *editor = view.openEditor<PewWemLink>(view.cell("link"));
        QVERIFY(editor);
        int rows = -1;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            auto *chooser = qobject_cast<GetCompDialog *>(d);
            rows = chooser->treeModel()->rowCount();
            return int(QDialog::Accepted);
        });
        editor->chooseButton()->click();
        // With no root there is nothing to list. The starting -1 would still be here if the dialog
        // had not run.
        QCOMPARE(rows, 0);
        QCOMPARE(plain.link.object(), nullptr);
    }

    void otherEditorsAreIgnored()
    {
        LinkTree tree;
        PropertyView view({tree.a});
        PropEdt *item = PropertyEditorModel::itemOf(view.cell("link"));
        QWidget other;
        // A real link is offered to a plain QWidget, to show that the item checks the editor's
        // class before it uses it.
        item->setEditorData(&other, QVariant::fromValue(WemLink(tree.pump)));
        QVERIFY(!item->editorData(&other).isValid());
    }
};

WEM_TEST_MAIN(TestPropEdtWemLink)
#include "tst_propedtwemlink.moc"
