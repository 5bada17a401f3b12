#include "tests/editor/unitplant.h"
#include "tests/support/classlogspy.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "app/wemunit.h"
#include "core/componentclipboardxml.h"
#include "core/componentfilexml.h"
#include "core/dataprovidersgroup.h"
#include "core/pastelinktable.h"
#include "core/wemaction.h"
#include "editor/getcompdialog.h"
#include "editor/wemtreeview.h"
#include "editor/wizards/boxcopywizard.h"
#include "editor/wizards/boxpastewizard.h"
#include "equipment/equipmentunit.h"
#include "providers/db/dpfirebirddb.h"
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
    unitplant::Plant source;
    unitplant::Plant target;
    CompTreeModel model;
    CompTreeSelectionModel selection{&model};
    QList<Component *> pasted;
    PasteLinkTable table;
    std::unique_ptr<BoxPasteWizard> wizard;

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
    ~Pasting()
    {
        wizard.reset();
        for (Component *component : qAsConst(pasted))
            if (!component->parent())
                delete component;
    }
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
// step fails).
std::unique_ptr<WemProject> pasteUnitSaveAndLoad(unitplant::EditedPlant &into, const QString &search,
                                                 const QString &replacement)
{
    into.select({into.at("Screens/Tabs/Page1")});
    ModalScript modals;
    modals.answer([&](QDialog *d) {
        auto *wizard = qobject_cast<BoxPasteWizard *>(d);
        wizard->searchEdit()->setText(search);
        wizard->replaceEdit()->setText(replacement);
        wizard->applyButton()->click(); // the visual unit
        wizard->parentEdit()->setText("Plant/Equipment/Line1");
        wizard->applyButton()->click(); // its equipment unit
        while (wizard->skipButton()->isEnabled())
            wizard->skipButton()->click(); // what else it links to
        return int(QDialog::Rejected);
    });
    into.editor.componentPasteFromClipboard();
    auto loaded = std::make_unique<WemProject>();
    if (modals.pending() != 0 || !into.editor.saveProject() || !loadProjectByPages(into.path, loaded.get()))
        return nullptr;
    return loaded;
}

void resetSettings()
{
    BoxPasteWizard::settings() = BoxPasteWizard::Settings();
}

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
        QCOMPARE(w->shiftEdit()->text(), QStringLiteral("12"));
        QCOMPARE(w->nameButton()->text(), QStringLiteral("vu_M12_3"));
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
        QCOMPARE(w->searchEdit()->text(), QStringLiteral("M12_3"));
        QCOMPARE(w->parentEdit()->text(), QStringLiteral("Plant/Screens/Tabs/Page1"));
        w->replaceEdit()->setText("M12_4");
        w->applyButton()->click();
        QCOMPARE(w->nameButton()->text(), QStringLiteral("eq_X9"));
        QCOMPARE(w->parentEdit()->text(), QStringLiteral("Plant/Equipment/Line1"));
        w->skipButton()->click();
        QVERIFY(!skipped);
        QCOMPARE(w->currentIndex(), 1);
        QCOMPARE(w->nameButton()->text(), QStringLiteral("eq_M12_3"));
        // Links are still waiting.
        Component *unit = p.at("Screens/Tabs/Page1/vu_M12_4");
        QVERIFY(unit);
        QCOMPARE(linked(unit), nullptr);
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
        p.pasted.at(0)->setObjectName(name);
        BoxPasteWizard *w = p.open();
        QCOMPARE(w->searchEdit()->text(), search);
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
        modals.answer(QMessageBox::Ok);
        w->applyButton()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Мастер копирования"));
        QCOMPARE(modals.seen().at(0).text, message);
        QCOMPARE(w->currentIndex(), 0);
        QCOMPARE(w->nameButton()->text(), QStringLiteral("vu_M12_3"));
        QCOMPARE(w->parentEdit()->text(), parent);
        QVERIFY(!p.pasted.at(0)->parent());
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
        QTest::newRow("-5") << "-5" << 0 << "-5";
        QTest::newRow("letters") << "abc" << 0 << "0";
        QTest::newRow("number and letter") << "12a" << 0 << "0";
    }

    void shiftMovesVisuals()
    {
        QFETCH(QString, shift);
        QFETCH(int, moved);
        QFETCH(QString, field);
        Pasting p({"Screens/Tabs/Page1/vu_M12_3"});
        auto *unit = qobject_cast<WemUnit *>(p.pasted.at(0));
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
        QCOMPARE(BoxPasteWizard::settings().shift, field.toInt());
    }

    void settingsCarryOverToTheNextPaste()
    {
        {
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
        QCOMPARE(p.open()->parentEdit()->text(), QStringLiteral("Plant/Screens/Tabs/Page1"));
        QCOMPARE(BoxPasteWizard::settings().lastVisualParent, QStringLiteral("Plant/Screens/Tabs/Page1"));
        // One that refuses it: the old parent's path.
        p.selection.setCurrentComponent(p.at("Equipment/Line1"), QItemSelectionModel::NoUpdate);
        QCOMPARE(p.open()->parentEdit()->text(), QStringLiteral("Plant/Screens/Tabs/Page1"));
        // That path gone: the last parent proposed for a visual.
        BoxPasteWizard::settings().lastVisualParent = QStringLiteral("Plant/Screens/Tabs");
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
            shown = CompTreeModel::componentOf(chooser->treeView()->currentIndex());
            chooser->selectComponent(p.at("Screens/Tabs"));
            return int(QDialog::Accepted);
        });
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
        QVERIFY(!p.pasted.at(1)->parent());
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
        action->setReceiver(b);
        a->addAction(action);
        a->links = {WemLink(b)};
        TestComponent target;
        target.setObjectName("Dst");
        CompTreeModel model;
        model.setRoot(&target);
        CompTreeSelectionModel selection(&model);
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

    // Through the editor's slots and the system clipboard.
    void clipboardRefusesForeignText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Буфер обмена содержит некорректные данные.");
        QTest::newRow("nothing") << QString() << invalid;
        QTest::newRow("plain text") << "Просто текст" << invalid;
        QTest::newRow("other XML") << "<?xml version=\"1.0\"?><html/>" << invalid;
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
            first = wizard->current();
            wizard->skipButton()->click();
            second = wizard->current();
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
        QVERIFY(text.contains(QStringLiteral("<WEM_OBJECTS_BOX/>")) || text.contains(QStringLiteral("</WEM_OBJECTS_BOX>")));
        QVERIFY(!text.contains(QStringLiteral("<object")));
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
        QVERIFY(text.contains(QStringLiteral("<property propname=\"dbPassword\" withheld=\"true\"></property>")));
        QCOMPARE(provider->property("dbPassword").toString(), QStringLiteral("secret-1"));
        // The project file keeps it.
        const QString file = QDir(wemtest::workDir()).filePath(QStringLiteral("password.vpr"));
        QVERIFY(ComponentFileXml().save(file, &root, -1));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("secret-1"));
        QCOMPARE(log.count(QStringLiteral("R/Holder/Db"), QStringLiteral("password")), 1);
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

        const std::unique_ptr<WemProject> loaded = pasteUnitSaveAndLoad(into, "M12_3", "M12_7");
        QVERIFY(loaded);
        auto at = [&loaded](const QString &path) { return unitplant::at(loaded.get(), path); };
        Component *unit = at("Screens/Tabs/Page1/vu_M12_7");
        Component *equipment = at("Equipment/Line1/eq_M12_7");
        QVERIFY(unit && equipment);
        QCOMPARE(linked(unit), equipment);
        QCOMPARE(linked(at("Screens/Tabs/Page1/vu_M12_7/mch_M12_7")), at("Equipment/Line1/eq_M12_7/M12_7_motor"));
        QCOMPARE(linked(at("Screens/Tabs/Page1/vu_M12_7/foreign_M12_7")), at("Equipment/Line1/eq_X9/X9_sensor"));
        QCOMPARE(posOf(at("Screens/Tabs/Page1/vu_M12_7/mch_M12_7")), picture + QPoint(12, 12));
        QCOMPARE(linked(at("Screens/Tabs/Page1/vu_M12_3")), at("Equipment/Line1/eq_M12_3"));
    }

    // The demo's receiving-line unit (visual unit and equipment unit) pasted into another
    // project's screen and equipment: its pictures point to the pasted devices after a
    // save and a load, 12 pixels right of and below the copied ones.
    void demoUnitKeepsItsLinksInAnotherProject()
    {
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
        QCOMPARE(listed.mid(0, 2), (QStringList{unit->fullName(), demoAt("Equipment/Priem/N1")->fullName()}));
        const QPoint picture = posOf(demoAt("Screens/Tabs/Priem/UN1/N1"));

        unitplant::EditedPlant into(QStringLiteral("demointo"));
        const std::unique_ptr<WemProject> loaded = pasteUnitSaveAndLoad(into, "N1", "N2");
        QVERIFY(loaded);
        auto at = [&loaded](const QString &path) { return unitplant::at(loaded.get(), path); };
        Component *pastedUnit = at("Screens/Tabs/Page1/UN2");
        Component *pastedEquipment = at("Equipment/Line1/N2");
        QVERIFY(pastedUnit && pastedEquipment);
        QCOMPARE(linked(pastedUnit), pastedEquipment);
        QCOMPARE(linked(at("Screens/Tabs/Page1/UN2/N2")), at("Equipment/Line1/N2/N2"));
        QCOMPARE(linked(at("Screens/Tabs/Page1/UN2/T1")), at("Equipment/Line1/N2/T1"));
        QCOMPARE(posOf(at("Screens/Tabs/Page1/UN2/N2")), picture + QPoint(12, 12));
    }
};

WEM_TEST_MAIN(TstBoxPasteWizard)
#include "tst_boxpastewizard.moc"
