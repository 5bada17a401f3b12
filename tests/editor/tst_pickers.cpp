/*
 * Exercises the pickers of the editor: a chooser of component classes, a chooser of components in
 * a tree, name replacement below a copied component, and the dialog that asks for the two texts.
 * Modal dialogs are answered by handlers queued in a ModalScript before the call that opens them,
 * so the queuing order has to match the order in which dialogs appear. The tests share global
 * state: the class registry, the static counters of PickerBase and the last path kept by
 * GetCompDialog. init() resets the registry, the recorded modes and the path before each test and
 * data row, while the live count has to come back to zero by itself.
 */
#include "app/searchdialog.h"
#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/wemmodal.h"
#include "editor/changenamesdialog.h"
#include "editor/comptreemodel.h"
#include "editor/getcompdialog.h"
#include "editor/selectcomponentdialog.h"
#include "editor/wemtreeview.h"
#include "editor/wizards/copyunitwizard.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/testcomponents.h"
#include "tests/support/wemtest.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

// Classes of a small registry: a container that takes only pages, two pages and
// something else. They count their live instances, so that scratch instances left
// behind show.
class PickerBase : public Component
{
    Q_OBJECT
public:
    // Counts here and in the destructor cover every instance, since a QObject cannot be copied and
    // has no other way into being.
    explicit PickerBase(QObject *parent = nullptr)
        : Component(parent)
    {
        ++alive;
    }
    ~PickerBase() override { --alive; }
    // Zero once a chooser is done; a higher value means that an instance made to try a class was
    // not deleted.
    static int alive;
    // The mode of each canBeChildOf() call, in call order, so that a test can check what the
    // chooser asked with.
    static QList<int> modes;
    // Accepts any parent that is not null, which leaves the decision between the classes to
    // canAddChild() of the container.
    bool canBeChildOf(Component *parent, int mode) override
    {
        modes << mode;
        return parent != nullptr;
    }
    bool canAddChild(Component *child) override { return child != nullptr; }
};
int PickerBase::alive = 0;
QList<int> PickerBase::modes;

class PickerPage : public PickerBase
{
    Q_OBJECT
public:
    // Q_INVOKABLE puts the constructor into the meta object; without it QMetaObject::newInstance()
    // could not create the class from its registry entry.
    Q_INVOKABLE explicit PickerPage(QObject *parent = nullptr)
        : PickerBase(parent)
    {
    }
};

// Derives from PickerPage, not straight from PickerBase, so it passes the cast in
// PickerPages::canAddChild() and has to be listed too.
class PickerOtherPage : public PickerPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit PickerOtherPage(QObject *parent = nullptr)
        : PickerPage(parent)
    {
    }
};

// Registered like the others but no PickerPage: the class that the chooser has to leave out.
class PickerThing : public PickerBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit PickerThing(QObject *parent = nullptr)
        : PickerBase(parent)
    {
    }
};

class PickerPages : public PickerBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit PickerPages(QObject *parent = nullptr)
        : PickerBase(parent)
    {
    }
    // PickerPages is itself no PickerPage, so the container does not offer its own class either; a
    // null child is refused as well, as the cast gives null.
    bool canAddChild(Component *child) override { return qobject_cast<PickerPage *>(child) != nullptr; }
};

namespace {

// Returns what addChild() returns, so the Plant pointers show the component as the tree answered
// it. The name is set first, so that addChild() already meets the child under its final name.
Component *addNamed(Component *parent, Component *child, const QString &name)
{
    child->setObjectName(name);
    return parent->addChild(child);
}

// project / Equipment (EquipmentProject) / Pump, Line (Pump2, OldPump) and a screen
struct Plant
{
    // The root's own name, "project", does not appear in remembered paths: OldPump is
    // "/Equipment/Line/OldPump".
    WemProject project;
    Component *equipment, *pump, *line, *pump2, *oldPump, *screen;
    Plant()
    {
        project.setObjectName(QStringLiteral("project"));
        screen = addNamed(&project, new TestComponent, QStringLiteral("Screens"));
        equipment = addNamed(&project, new EquipmentProject, QStringLiteral("Equipment"));
        pump = addNamed(equipment, new EquipmentGroup, QStringLiteral("Pump"));
        line = addNamed(equipment, new EquipmentGroup, QStringLiteral("Line"));
        pump2 = addNamed(line, new EquipmentGroup, QStringLiteral("Pump2"));
        oldPump = addNamed(line, new EquipmentGroup, QStringLiteral("OldPump"));
    }
};

// Handler body for a ModalScript: types the text and accepts. For a dialog of another type it
// gives 0, which is QDialog::Rejected, so the text is never entered.
int searchFor(const QString &text, QDialog *dialog)
{
    auto *search = qobject_cast<SearchDialog *>(dialog);
    if (!search)
        return 0;
    search->textLine()->setText(text);
    return QDialog::Accepted;
}

} // namespace

// Qt Test runs the slots in the order declared here; a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TstPickers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void classChooserListsWhatMayBePlaced();
    void classChooserAnswers_data();
    void classChooserAnswers();
    void componentChooserRemembersTheLastChoice();
    void componentChooserSearchesEquipmentNames();
    void componentChooserSearchWithoutEquipment();
    void namesReplacedBelowACopy_data();
    void namesReplacedBelowACopy();
    void nameDialogKeepsItsTexts();
    void dialogsFitWithWholeCaptions_data();
    void dialogsFitWithWholeCaptions();
};

// Runs before each test function and each data row. The registration order matters: the chooser
// lists PickerPage before PickerOtherPage because of it, and the row numbers 0 and 1 in
// classChooserAnswers() rest on that.
void TstPickers::init()
{
    clearComponentClasses();
    registerComponentClass(&PickerThing::staticMetaObject);
    registerComponentClass(&PickerPage::staticMetaObject);
    registerComponentClass(&PickerPages::staticMetaObject);
    registerComponentClass(&PickerOtherPage::staticMetaObject);
    PickerBase::modes.clear();
    GetCompDialog::lastChosenPath().clear();
}

// Runs once after the last test and empties the global registry.
void TstPickers::cleanupTestCase()
{
    clearComponentClasses();
}

void TstPickers::classChooserListsWhatMayBePlaced()
{
    SelectComponentDialog dialog;
    dialog.fillClasses(&PickerPages::staticMetaObject);
    QStringList names;
    for (int i = 0; i < dialog.listWidget()->count(); ++i)
        names << dialog.listWidget()->item(i)->text();
    // Of the four registered classes two remain, in registration order; sorted by name,
    // PickerOtherPage would come first.
    QCOMPARE(names, QStringList({"PickerPage", "PickerOtherPage"}));
    QCOMPARE(PickerBase::alive, 0);
    // Needed before the next check: std::all_of is true for an empty list, so it would pass even
    // if canBeChildOf() had not been called.
    QVERIFY(!PickerBase::modes.isEmpty());
    QVERIFY(std::all_of(PickerBase::modes.begin(), PickerBase::modes.end(), [](int m) { return m == 1; }));

    // A class that makes no component lists nothing and keeps what was listed.
    dialog.fillClasses(&QObject::staticMetaObject);
    QCOMPARE(dialog.listWidget()->count(), 2);
    dialog.fillClasses(&TestNoConstructorComponent::staticMetaObject);
    QCOMPARE(dialog.listWidget()->count(), 2);
    QCOMPARE(PickerBase::alive, 0);
}

// The first word of "how" picks the branch in the handler. An empty "expected" stands for a null
// class returned.
void TstPickers::classChooserAnswers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Ок on the second row") << "ok 1" << "PickerOtherPage";
    QTest::newRow("row activated") << "activate 0" << "PickerPage";
    QTest::newRow("Отмена") << "cancel" << "";
    QTest::newRow("Ок without a current row stays open") << "ok none" << "";
    QTest::newRow("a class not in the registry") << "unknown" << "";
}

void TstPickers::classChooserAnswers()
{
    QFETCH(QString, how);
    QFETCH(QString, expected);
    ModalScript modals;
    // Runs while the chooser is open, with its list already filled; the value it returns becomes
    // the result of the modal call.
    modals.answer([how](QDialog *d) {
        auto *chooser = qobject_cast<SelectComponentDialog *>(d);
        if (!chooser)
            return 0;
        QListWidget *list = chooser->listWidget();
        if (how == "ok 1") {
            list->setCurrentRow(1);
            chooser->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        } else if (how == "activate 0") {
            // Emits the signal directly, as a double click or Enter on the row would, without
            // going through the button.
            emit list->itemActivated(list->item(0));
        } else if (how == "cancel") {
            chooser->findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
        } else if (how == "ok none") {
            // Row -1 clears the current item. Ок must then do nothing, which can be seen only from
            // in here while the dialog is still open: result still 0 and no class name. Returning
            // 0 ends it as a cancel.
            list->setCurrentRow(-1);
            chooser->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
            if (chooser->result() != 0 || !chooser->chosenClassName().isEmpty())
                return 1;
            return 0;
        } else {
            // The name is in the list but has no registry entry, so even an accepted choice has to
            // come back as null.
            list->addItem(QStringLiteral("NoSuchClass"));
            list->setCurrentRow(list->count() - 1);
            chooser->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        }
        return chooser->result();
    });
    const QMetaObject *chosen = SelectComponentDialog::selectComponentClass(&PickerPages::staticMetaObject);
    // Null is turned into an empty QString, which compares equal to the "" in the table.
    QCOMPARE(chosen ? QString::fromLatin1(chosen->className()) : QString(), expected);
    // value(0) gives a default entry when no dialog was shown, so the comparison fails instead of
    // an index running out of range.
    QCOMPARE(modals.seen().value(0).title, QStringLiteral("Выбор элементов"));
    QCOMPARE(PickerBase::alive, 0);
}

// Two plants of equal shape but different objects show that the chooser keeps a path and not a
// pointer: what was chosen in the first is found again in the second.
void TstPickers::componentChooserRemembersTheLastChoice()
{
    Plant first, second;
    {
        GetCompDialog chooser;
        chooser.setRoot(&first.project);
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Выбор компонента"));
        // init() emptied the path, so setting a root alone selects nothing.
        QVERIFY(!chooser.selectedComponent());
        chooser.selectComponent(first.oldPump);
        QCOMPARE(chooser.selectedComponent(), first.oldPump);
        QCOMPARE(GetCompDialog::lastChosenPath(), QStringLiteral("/Equipment/Line/OldPump"));
    }
    {
        // The next chooser opens on the same path in its own tree...
        GetCompDialog chooser;
        chooser.setRoot(&second.project);
        QCOMPARE(CompTreeModel::componentOf(chooser.treeView()->currentIndex()), second.oldPump);
        // ...unless the caller selects its own target.
        chooser.selectComponent(second.pump);
        QCOMPARE(chooser.selectedComponent(), second.pump);
    }
    {
        // A chooser opened under another root remembers relative to that root.
        GetCompDialog chooser;
        // With Line as the root, paths start below it: Pump2 becomes "/Pump2" instead of
        // "/Equipment/Line/Pump2".
        chooser.setRoot(second.line);
        QVERIFY(!chooser.treeView()->currentIndex().isValid()); // "/Equipment/Pump" is stale here
        chooser.selectComponent(second.pump2);
        QCOMPARE(chooser.selectedComponent(), second.pump2);
        QCOMPARE(GetCompDialog::lastChosenPath(), QStringLiteral("/Pump2"));
    }
    {
        // A name holding "/" would resolve to another component: it is not remembered.
        second.pump2->setObjectName(QStringLiteral("Line/OldPump"));
        GetCompDialog chooser;
        chooser.setRoot(&second.project);
        chooser.selectComponent(second.pump2);
        QCOMPARE(chooser.selectedComponent(), second.pump2);
        QCOMPARE(GetCompDialog::lastChosenPath(), QString());
    }
    {
        // "0" accepts with no component and forgets the path.
        GetCompDialog::lastChosenPath() = QStringLiteral("/Equipment/Pump");
        GetCompDialog chooser;
        chooser.setRoot(&first.project);
        QCOMPARE(CompTreeModel::componentOf(chooser.treeView()->currentIndex()), first.pump);
        chooser.zeroButton()->click();
        // Accepted together with a null component is how a caller tells "0" from a cancel.
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QVERIFY(!chooser.selectedComponent());
        QCOMPARE(GetCompDialog::lastChosenPath(), QString());
    }
}

// The search ignores case and looks for the text anywhere in a name: "pump" hits Pump, Pump2 and
// OldPump. A name that matches whole becomes current at once; next_found() then steps through the
// partial hits.
void TstPickers::componentChooserSearchesEquipmentNames()
{
    Plant plant;
    // Declared after the plant, hence destroyed before it: the tree outlives the chooser that
    // shows it.
    GetCompDialog chooser;
    chooser.setRoot(&plant.project);
    ModalScript modals;
    modals.answer([](QDialog *d) { return searchFor(QStringLiteral("pump"), d); });
    chooser.on_search_called();
    QCOMPARE(modals.seen().value(0).title, QStringLiteral("Поиск Устройств"));
    // Reads the view anew at each call, so one lambda serves after every step.
    auto current = [&] { return CompTreeModel::componentOf(chooser.treeView()->currentIndex()); };
    QCOMPARE(current(), plant.pump);
    chooser.next_found();
    // The partial hits come last first: OldPump, though it was added after Pump2, is shown before
    // it.
    QCOMPARE(current(), plant.oldPump);
    chooser.next_found();
    QCOMPARE(current(), plant.pump2);
    chooser.next_found();
    // With no hit left, the selection stays where it was; the search does not start over.
    QCOMPARE(current(), plant.pump2);

    // Cancelled, the search still runs, for "----"; a deleted hit is passed over.
    auto *dashes = addNamed(plant.line, new EquipmentGroup, QStringLiteral("a----b"));
    // Added after dashes, so with hits handed out last first, next_found() comes to this one
    // before dashes and has to step over it once it is deleted.
    auto *gone = addNamed(plant.line, new EquipmentGroup, QStringLiteral("c----d"));
    modals.answer(QDialog::Rejected);
    chooser.on_search_called();
    delete gone;
    chooser.next_found();
    QCOMPARE(current(), dashes);

    // Two whole matches: the last met ends current.
    addNamed(plant.line, new EquipmentGroup, QStringLiteral("LINE"));
    modals.answer([](QDialog *d) { return searchFor(QStringLiteral("line"), d); });
    chooser.on_search_called();
    QCOMPARE(current(), plant.line);
}

// The names are looked for below an EquipmentProject. A group called Pump straight under another
// root is not found, and a chooser without any root has to bear both calls.
void TstPickers::componentChooserSearchWithoutEquipment()
{
    TestComponent root;
    addNamed(&root, new EquipmentGroup, QStringLiteral("Pump"));
    GetCompDialog chooser;
    chooser.setRoot(&root);
    ModalScript modals;
    modals.answer([](QDialog *d) { return searchFor(QStringLiteral("Pump"), d); });
    chooser.on_search_called();
    QVERIFY(!chooser.treeView()->currentIndex().isValid());

    GetCompDialog empty;
    modals.answer([](QDialog *d) { return searchFor(QStringLiteral("Pump"), d); });
    empty.on_search_called();
    empty.next_found();
    QVERIFY(!empty.treeView()->currentIndex().isValid());
}

// The copy starts as "TestComponent" and is to get the source's name with the replacement made in
// it; its children have the replacement made in their own names.
void TstPickers::namesReplacedBelowACopy_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<QStringList>("names"); // copy, then its children
    QTest::newRow("Conv1 to Conv2") << "Conv1" << "Conv2" << QStringList({"Conv2", "Conv2_motor", "Conv2_sensor"});
    // Without a match the copy still takes the source's name. "Conv1" is taken by the source
    // beside it, so a "1" is appended: "Conv11".
    QTest::newRow("text not found") << "Belt" << "Band" << QStringList({"Conv11", "Conv1_motor", "Conv1_sensor"});
    QTest::newRow("case-sensitive") << "conv1" << "conv2" << QStringList({"Conv11", "Conv1_motor", "Conv1_sensor"});
    // An empty search text changes nothing at all, not even the copy's own name, unlike a text
    // that is not found.
    QTest::newRow("empty search") << "" << "x" << QStringList({"TestComponent", "Conv1_motor", "Conv1_sensor"});
    // "Conv/2", "Conv/2_motor" and "Conv/2_sensor" all hold the slash, so each of the three keeps
    // the name it had.
    QTest::newRow("a slash in the replacement") << "Conv1" << "Conv/2" << QStringList({"TestComponent", "Conv1_motor", "Conv1_sensor"});
    QTest::newRow("a line break in the replacement")
        << "Conv1" << "Conv\n2" << QStringList({"TestComponent", "Conv1_motor", "Conv1_sensor"});
    // ".." is refused as a whole name only.
    QTest::newRow("two dots for a whole name")
        << "Conv1" << ".." << QStringList({"TestComponent", ".._motor", ".._sensor"});
    // Two clashes: the copy becomes "Conv1", which the source holds, and so "Conv11";
    // "Conv1_motor" becomes "Conv1_sensor", which its sibling holds, and so "Conv1_sensor1".
    QTest::newRow("clash with the source") << "_motor" << "_sensor" << QStringList({"Conv11", "Conv1_sensor1", "Conv1_sensor"});
}

void TstPickers::namesReplacedBelowACopy()
{
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(QStringList, names);
    TestComponent parent;
    Component *source = addNamed(&parent, new TestComponent, QStringLiteral("Conv1"));
    addNamed(source, new TestComponent, QStringLiteral("Conv1_motor"));
    addNamed(source, new TestComponent, QStringLiteral("Conv1_sensor"));
    auto *copy = new TestComponent;
    copy->setObjectName(QStringLiteral("TestComponent"));
    // The copy has to stand beside its source before the names are replaced; otherwise the two
    // would not be siblings and could not clash.
    parent.addChild(copy);
    source->copyContentTo(copy);
    replaceInComponentNames(copy, source->objectName(), find, replace, true);
    // Same order as the "names" column: the copy first, then its children.
    QStringList got{copy->objectName()};
    for (int i = 0; i < copy->childCount(); ++i)
        got << copy->child(i)->objectName();
    QCOMPARE(got, names);
    // The replacement must stay within the copy.
    QCOMPARE(source->objectName(), QStringLiteral("Conv1"));
}

// One dialog object is run twice: Apply in the first run stores the texts, and the second run,
// cancelled without an edit, must leave them as they were.
void TstPickers::nameDialogKeepsItsTexts()
{
    ChangeNamesDialog dialog;
    ModalScript modals;
    // Answers the first exec() below; the click sets the result, which is handed on as the outcome
    // of the call.
    modals.answer([](QDialog *d) {
        auto *names = qobject_cast<ChangeNamesDialog *>(d);
        names->findEdit()->setText(QStringLiteral("_1"));
        names->replaceEdit()->setText(QStringLiteral("_2"));
        names->applyButton()->click();
        return names->result();
    });
    modals.answer([](QDialog *d) {
        qobject_cast<ChangeNamesDialog *>(d)->cancelButton()->click();
        return d->result();
    });
    QCOMPARE(WemModal::exec(&dialog), int(QDialog::Accepted));
    QCOMPARE(WemModal::exec(&dialog), int(QDialog::Rejected));
    QCOMPARE(dialog.findText(), QStringLiteral("_1"));
    QCOMPARE(dialog.replaceText(), QStringLiteral("_2"));
    QVERIFY(modals.seen().value(0).text.contains(QStringLiteral("Заменить на")));
}

void TstPickers::dialogsFitWithWholeCaptions_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("class chooser") << "SelectComponentDialog";
    QTest::newRow("component chooser") << "GetCompDialog";
    QTest::newRow("name change dialog") << "ChangeNamesDialog";
    QTest::newRow("copy-unit wizard") << "CopyUnitWizard";
}

// Any name in the table other than the first three ends in the last branch and builds the wizard,
// so a new dialog needs a branch of its own as well as a row.
void TstPickers::dialogsFitWithWholeCaptions()
{
    QFETCH(QString, dialog);
    std::unique_ptr<QDialog> window;
    if (dialog == "SelectComponentDialog") {
        auto *chooser = new SelectComponentDialog;
        // Filled from the registry that init() set up, so the dialog is measured with rows in its
        // list; this call needs the derived type, hence the separate pointer before the unique_ptr
        // takes over.
        chooser->fillClasses(&PickerPages::staticMetaObject);
        window.reset(chooser);
    } else if (dialog == "GetCompDialog") {
        window.reset(new GetCompDialog);
    } else if (dialog == "ChangeNamesDialog") {
        window.reset(new ChangeNamesDialog);
    } else {
        window.reset(new CopyUnitWizard);
    }
    QVERIFY(screenfit::fits(window.get()));
    // Comparing with an empty list, not just a count, makes a failure print the caption that
    // differs.
    QCOMPARE(screenfit::cutCaptions(window.get()), QStringList());
}

// The .moc include after it is needed because the Q_OBJECT classes are declared in a source file:
// their meta objects are compiled in from there.
WEM_TEST_MAIN(TstPickers)
#include "tst_pickers.moc"
