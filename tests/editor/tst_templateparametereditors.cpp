/*
 * Checks the widgets that edit the parameters of a template. TemplateParameterEditor::create()
 * picks the widget class from the parameter's type word; the tests then work the Qt control inside
 * it and read the result back from the parameter. A change runs from the control through the
 * editor into the parameter's value, and dataChange reports it with the editor as argument. The
 * editors for text, flags and choices are tested without a project, while the parent chooser needs
 * a project tree and a scripted modal dialog. The last cases cover editors whose parameter has
 * been deleted or was never set.
 */
#include "app/wemproject.h"
#include "editor/comptreemodel.h"
#include "editor/getcompdialog.h"
#include "editor/projecteditor.h"
#include "editor/templates/templateparametr.h"
#include "editor/templates/templatepart.h"
#include "editor/templates/tpecheckbox.h"
#include "editor/templates/tpecombobox.h"
#include "editor/templates/tpeparent.h"
#include "editor/templates/tpestring.h"
#include "tests/support/modalscript.h"
#include "tests/support/testcomponents.h"
#include "tests/support/wemtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// A parameter as the template reader makes it: name, type word, title, options, value.
std::unique_ptr<TemplateParametr> parameter(const QString &name, const QString &type, const QString &value,
                                            const QString &options = QString(), const QString &title = QString())
{
    auto p = std::make_unique<TemplateParametr>();
    p->setObjectName(name);
    p->setType(type);
    p->setValue(value);
    p->setTitle(title);
    // Tests for null, not for empty: a null string skips setOptions() altogether, while an empty
    // but non-null one would still be passed on.
    if (!options.isNull())
        p->setOptions(options);
    return p;
}

QString labelText(QWidget *editor)
{
    // Takes the first label found among all descendants. The marker text keeps an editor without a
    // label apart from one whose label is empty, which one of the rows below expects.
    const QList<QLabel *> labels = editor->findChildren<QLabel *>();
    return labels.isEmpty() ? QStringLiteral("<no label>") : labels.first()->text();
}

// A project of two levels under a project editor: project / Screens / Unit.
struct Project
{
    ProjectEditor editor;
    Component *screens = nullptr;
    Component *unit = nullptr;
    Project()
    {
        editor.newProject();
        // This name becomes the first piece of the stored parent path, so unit is expected as
        // "Проект/Screens/Unit".
        editor.project()->setObjectName(QStringLiteral("Проект"));
        screens = addNamedChild<TestComponent>(editor.project(), QStringLiteral("Screens"));
        unit = addNamedChild<TestComponent>(screens, QStringLiteral("Unit"));
    }
};

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name ending
// in _data, once per row.
class TstTemplateParameterEditors : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row. lastChosenPath() outlives a single dialog, so
    // without clearing it a choice made in one row could carry over into the next.
    void init() { GetCompDialog::lastChosenPath().clear(); }

    void editorFollowsTheExactTypeWord_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("editorClass");
        QTest::newRow("parent") << "parent" << "TPEParent";
        QTest::newRow("comboBox") << "comboBox" << "TPEComboBox";
        QTest::newRow("checkBox") << "checkBox" << "TPECheckBox";
        // The type word is matched with case, so a capital letter is enough to fall through to the
        // text editor, just as an unknown or empty word does.
        QTest::newRow("CheckBox is free text") << "CheckBox" << "TPEString";
        QTest::newRow("ComboBox is free text") << "ComboBox" << "TPEString";
        QTest::newRow("no type") << "" << "TPEString";
        QTest::newRow("other word") << "number" << "TPEString";
    }
    void editorFollowsTheExactTypeWord()
    {
        QFETCH(QString, type);
        QFETCH(QString, editorClass);
        Project project;
        TemplatePart part;
        auto p = parameter(QStringLiteral("x"), type, QString(), QStringLiteral("a;b"));
        std::unique_ptr<TemplateParameterEditor> editor(
            TemplateParameterEditor::create(&project.editor, &part, p.get()));
        // Compares the exact class name, which a qobject_cast would not do, since it also accepts
        // derived classes.
        QCOMPARE(editor->metaObject()->className(), qPrintable(editorClass));
        // create() returns a widget without a parent, so the unique_ptr is its only owner and no
        // parent can delete it a second time.
        QVERIFY(!editor->parentWidget());
        QCOMPARE(editor->projectEditor(), &project.editor);
        QCOMPARE(editor->part(), &part);
        QCOMPARE(editor->parameter(), p.get());
        QCOMPARE(labelText(editor.get()), QStringLiteral("x"));
    }

    void labelShowsTheTitleElseTheName_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        // Four type words with three rows each give 12 rows. The type is part of the row name, so
        // a failure shows which editor broke.
        for (const QString type : {"", "parent", "comboBox", "checkBox"}) {
            QTest::addRow("title, %s", qPrintable(type)) << type << "num" << "Номер узла" << "Номер узла";
            QTest::addRow("name, %s", qPrintable(type)) << type << "num" << "" << "num";
            QTest::addRow("neither, %s", qPrintable(type)) << type << "" << "" << "";
        }
    }
    void labelShowsTheTitleElseTheName()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, label);
        auto p = parameter(name, type, QString(), QStringLiteral("a"), title);
        // The project editor and the part are null here, because the label is taken from the
        // parameter alone.
        std::unique_ptr<TemplateParameterEditor> editor(TemplateParameterEditor::create(nullptr, nullptr, p.get()));
        QCOMPARE(labelText(editor.get()), label);
        QCOMPARE(editor->findChildren<QLabel *>().first()->width(), 100);
    }

    void freeTextIsStoredWhenEditingFinishes()
    {
        auto p = parameter(QStringLiteral("name"), QString(), QStringLiteral("M1"));
        std::unique_ptr<TemplateParameterEditor> editor(TemplateParameterEditor::create(nullptr, nullptr, p.get()));
        auto *text = static_cast<TPEString *>(editor.get());
        QCOMPARE(text->lineEdit()->text(), QStringLiteral("M1"));
        QSignalSpy changes(editor.get(), &TemplateParameterEditor::dataChange);
        // QLineEdit::setText() does not emit editingFinished(), so the parameter must still hold
        // "M1" on the next line. The signal is then emitted by hand, in place of Enter or a loss
        // of focus.
        text->lineEdit()->setText(QStringLiteral(" M 2 "));
        QCOMPARE(p->value(), QStringLiteral("M1"));
        emit text->lineEdit()->editingFinished();
        // The blanks at both ends survive: the text is stored as typed, without trimming.
        QCOMPARE(p->value(), QStringLiteral(" M 2 "));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().value<TemplateParameterEditor *>(), editor.get());
    }

    void flagOpensCheckedOnlyForOne_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("true") << "true" << false;
        // The value is compared as a whole string, neither trimmed nor converted to a number, so "
        // 1" leaves the box unchecked.
        QTest::newRow("blank and 1") << " 1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void flagOpensCheckedOnlyForOne()
    {
        QFETCH(QString, value);
        QFETCH(bool, checked);
        auto p = parameter(QStringLiteral("flag"), QStringLiteral("checkBox"), value);
        std::unique_ptr<TemplateParameterEditor> editor(TemplateParameterEditor::create(nullptr, nullptr, p.get()));
        QCOMPARE(static_cast<TPECheckBox *>(editor.get())->checkBox()->isChecked(), checked);
        // Opening is no change.
        QCOMPARE(p->value(), value);
    }

    void flagStoresOneAndZero()
    {
        // "true" opens unchecked, so the first setChecked(true) is a real change. QCheckBox emits
        // nothing when the state stays the same, and the count of 2 below depends on that.
        auto p = parameter(QStringLiteral("flag"), QStringLiteral("checkBox"), QStringLiteral("true"));
        std::unique_ptr<TemplateParameterEditor> editor(TemplateParameterEditor::create(nullptr, nullptr, p.get()));
        QSignalSpy changes(editor.get(), &TemplateParameterEditor::dataChange);
        QCheckBox *box = static_cast<TPECheckBox *>(editor.get())->checkBox();
        box->setChecked(true);
        QCOMPARE(p->value(), QStringLiteral("1"));
        box->setChecked(false);
        QCOMPARE(p->value(), QStringLiteral("0"));
        QCOMPARE(changes.size(), 2);
        // open() again makes no second connection.
        editor->open();
        // The stored "0" leaves the box unchecked after open(), so this is one more real change: 2
        // + 1 = 3, where a doubled connection would give 4.
        box->setChecked(true);
        QCOMPARE(changes.size(), 3);
    }

    void choiceShowsTheOptionEqualToTheValue_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("current");
        QTest::newRow("found") << "a;b;c" << "b" << QStringList{"a", "b", "c"} << 1;
        QTest::newRow("not among them") << "a;b" << "c" << QStringList{"a", "b"} << -1;
        QTest::newRow("case counts") << "a;b" << "B" << QStringList{"a", "b"} << -1;
        // "a;;b" splits into three pieces, and the empty one in the middle is a real item. An
        // empty value therefore selects index 1 instead of nothing.
        QTest::newRow("empty piece kept") << "a;;b" << "" << QStringList{"a", "", "b"} << 1;
        // The null string makes parameter() skip setOptions(). The list must then have no items at
        // all, not a single empty one.
        QTest::newRow("no options") << QString() << "" << QStringList{} << -1;
    }
    void choiceShowsTheOptionEqualToTheValue()
    {
        QFETCH(QString, options);
        QFETCH(QString, value);
        QFETCH(QStringList, items);
        QFETCH(int, current);
        auto p = parameter(QStringLiteral("kind"), QStringLiteral("comboBox"), value, options);
        std::unique_ptr<TemplateParameterEditor> editor(TemplateParameterEditor::create(nullptr, nullptr, p.get()));
        QComboBox *combo = static_cast<TPEComboBox *>(editor.get())->comboBox();
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        QCOMPARE(shown, items);
        QCOMPARE(combo->currentIndex(), current);
        QVERIFY(!combo->isEditable());
        // With options "a;b" and value "c" nothing is selected, yet "c" must stay stored: opening
        // the editor never replaces a value that is not on offer.
        QCOMPARE(p->value(), value);
    }

    void choosingAnOptionStoresItsText()
    {
        // The value "b" opens at index 2, so moving to 1 and then to 0 makes two real changes,
        // which accounts for the two signals.
        auto p = parameter(QStringLiteral("kind"), QStringLiteral("comboBox"), QStringLiteral("b"), QStringLiteral("a;;b"));
        std::unique_ptr<TemplateParameterEditor> editor(TemplateParameterEditor::create(nullptr, nullptr, p.get()));
        QSignalSpy changes(editor.get(), &TemplateParameterEditor::dataChange);
        QComboBox *combo = static_cast<TPEComboBox *>(editor.get())->comboBox();
        combo->setCurrentIndex(1);
        // A null and an empty QString compare equal, so this accepts either form of the empty
        // option's text.
        QCOMPARE(p->value(), QString());
        combo->setCurrentIndex(0);
        QCOMPARE(p->value(), QStringLiteral("a"));
        QCOMPARE(changes.size(), 2);
    }

    void parentIsChosenInTheProjectTree_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("pickUnit");
        QTest::addColumn<QString>("value");
        QTest::newRow("accepted") << int(QDialog::Accepted) << true << "Проект/Screens/Unit";
        // Accepting with nothing selected is an answer too: it overwrites "Проект/Old" with an
        // empty value, unlike cancelling.
        QTest::newRow("accepted with no current") << int(QDialog::Accepted) << false << "";
        QTest::newRow("cancelled keeps the value") << int(QDialog::Rejected) << true << "Проект/Old";
    }
    void parentIsChosenInTheProjectTree()
    {
        QFETCH(int, answer);
        QFETCH(bool, pickUnit);
        QFETCH(QString, value);
        Project project;
        TemplatePart part;
        auto p = parameter(QStringLiteral("parent"), QStringLiteral("parent"), QStringLiteral("Проект/Old"));
        std::unique_ptr<TemplateParameterEditor> editor(TemplateParameterEditor::create(&project.editor, &part, p.get()));
        auto *chooser = static_cast<TPEParent *>(editor.get());
        QVERIFY(chooser->lineEdit()->isReadOnly());
        QCOMPARE(chooser->lineEdit()->text(), QStringLiteral("Проект/Old"));
        QCOMPARE(chooser->chooseRoot(), project.editor.project());
        QCOMPARE(chooser->chooseButton()->text(), QStringLiteral("..."));
        QSignalSpy changes(editor.get(), &TemplateParameterEditor::dataChange);

        ModalScript modals;
        Component *treeRoot = nullptr;
        // The answer is set up before the button is released, because the dialog opens and closes
        // within that call. The lambda's return value serves as the dialog's result.
        modals.answer([&](QDialog *dialog) {
            // For a dialog of another kind treeRoot stays null, so the comparison with the project
            // further down fails.
            auto *getComp = qobject_cast<GetCompDialog *>(dialog);
            if (!getComp)
                return int(QDialog::Rejected);
            treeRoot = getComp->treeModel()->root();
            getComp->selectComponent(pickUnit ? project.unit : nullptr);
            return answer;
        });
        // The signal is emitted directly and its slot runs at once, so the dialog is finished and
        // the value settled when the checks below start.
        emit chooser->chooseButton()->released();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(treeRoot, project.editor.project());
        QCOMPARE(p->value(), value);
        QCOMPARE(chooser->lineEdit()->text(), value);
        // Cancelling still tells the dialog, which refreshes with the value unchanged.
        QCOMPARE(changes.size(), 1);
    }

    void parentIsChosenInTheProjectOpenedSince()
    {
        Project project;
        auto p = parameter(QStringLiteral("parent"), QStringLiteral("parent"), QString());
        std::unique_ptr<TemplateParameterEditor> editor(TemplateParameterEditor::create(&project.editor, nullptr, p.get()));
        // The editor already exists when the project changes. It must therefore ask the project
        // editor for the current project when choosing, and not keep the root it saw on creation.
        project.editor.newProject();
        Component *treeRoot = nullptr;
        ModalScript modals;
        modals.answer([&](QDialog *dialog) {
            treeRoot = static_cast<GetCompDialog *>(dialog)->treeModel()->root();
            return int(QDialog::Rejected);
        });
        static_cast<TPEParent *>(editor.get())->changeParentName();
        // Still null if the scripted answer never ran, so this shows that a dialog really opened.
        QVERIFY(treeRoot);
        QCOMPARE(treeRoot, project.editor.project());
    }

    void editorWithoutParameterIgnoresItsSlots()
    {
        auto p = parameter(QStringLiteral("x"), QString(), QStringLiteral("v"));
        std::vector<std::unique_ptr<TemplateParameterEditor>> editors;
        for (const QString type : {"", "parent", "comboBox", "checkBox"}) {
            // One parameter serves all four editors, so its type is reset before the next word is
            // set. Each editor keeps the class that create() picked at its turn.
            p->setType(TemplateParametr::Text);
            p->setType(type);
            editors.emplace_back(TemplateParameterEditor::create(nullptr, nullptr, p.get()));
        }
        // The template is reloaded while the old page still stands.
        p.reset();
        // No answer is set up, since none may be needed: changeParentName() has to return before
        // it opens a dialog, which the empty seen() list confirms at the end.
        ModalScript modals;
        for (const auto &editor : editors) {
            QSignalSpy changes(editor.get(), &TemplateParameterEditor::dataChange);
            if (auto *text = qobject_cast<TPEString *>(editor.get())) {
                emit text->lineEdit()->editingFinished();
            } else if (auto *chooser = qobject_cast<TPEParent *>(editor.get())) {
                chooser->changeParentName();
                chooser->editFinished();
            } else if (auto *combo = qobject_cast<TPEComboBox *>(editor.get())) {
                combo->changeValue();
            } else if (auto *flag = qobject_cast<TPECheckBox *>(editor.get())) {
                // The box itself does change state here and emits its signal, so it is the
                // editor's slot that has to notice the missing parameter and stay silent.
                flag->checkBox()->toggle();
            }
            editor->open();
            QCOMPARE(changes.size(), 0);
        }
        QCOMPARE(modals.seen().size(), 0);
    }

    void emptyEditorsStayEmptyWithoutParameter()
    {
        // These editors are built directly and never had a parameter, unlike those above that lost
        // theirs. open() must cope with both cases.
        TPEComboBox combo;
        combo.open();
        QCOMPARE(combo.comboBox()->count(), 0);
        TPECheckBox flag;
        flag.open();
        QVERIFY(!flag.checkBox()->isChecked());
        QSignalSpy changes(&flag, &TemplateParameterEditor::dataChange);
        flag.checkBox()->toggle();
        QCOMPARE(changes.size(), 0);
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included below; without
// it the code behind Q_OBJECT would be undefined at link time.
WEM_TEST_MAIN(TstTemplateParameterEditors)
#include "tst_templateparametereditors.moc"
