/*
 * Drives two message description dialogs and the property row that opens them, checking what the
 * user sees against the data that comes back. Some tests go through a PropertyView on
 * TestAllProperties objects, open the row's editor and follow an edit or a cancel back to the
 * objects' messages. The others construct a dialog directly, fill it, press its buttons and read
 * the result. Modal dialogs block their caller, so their answers are queued in a ModalScript
 * before the click or signal that opens them. An entry's rule is an index into a fixed list of
 * conditions, which links the expected numbers to the expected cell texts.
 */
#include "tests/support/dialogprobe.h"
#include "tests/support/modalscript.h"
#include "tests/support/propertyview.h"
#include "tests/support/screenfit.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "messages/extmessagedescrdlg.h"
#include "messages/extwemmessagedesrlistdlg.h"
#include "messages/pewwemmessagesdescrlist.h"
#include "messages/propedtwemmessagesdescr.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

#include <limits>

namespace {

// The tag name is derived from the text, so entry("B") carries "B.Tag" and a mix-up of the two
// fields shows in a comparison.
WemMessageDescription entry(const QString &text, int rule = 0, int value = 0)
{
    WemMessageDescription msgd;
    msgd.text = text;
    msgd.tagName = text + ".Tag";
    msgd.rule = rule;
    msgd.value = value;
    return msgd;
}

// Reduces a list to its texts in order, enough to check order and membership when each entry has a
// distinct text.
QStringList texts(const WemMessageDescriptionList &list)
{
    QStringList all;
    for (const WemMessageDescription &msgd : list)
        all << msgd.text;
    return all;
}

QTableWidget *table(QWidget *dialog)
{
    return dialog->findChild<QTableWidget *>();
}

// Needs an item in every cell of the row, because QTableWidget::item() returns null for a cell
// that was never set.
QStringList tableRow(QTableWidget *t, int r)
{
    QStringList cells;
    for (int c = 0; c < t->columnCount(); ++c)
        cells << t->item(r, c)->text();
    return cells;
}

// The entry editor's fields, in their order: text, tag name.
QLineEdit *field(QDialog *dialog, int n)
{
    // The search is recursive and also finds the line edit that a QSpinBox owns, so 0 and 1 are
    // right only while the two text fields come first. An index past the end gives null.
    return dialog->findChildren<QLineEdit *>().value(n);
}

} // namespace

using dialogprobe::button;

// QtTest pairs a slot with its data slot by name, so X and X_data must be renamed together. A slot
// with data runs once per row and builds its objects anew each time.
class TestMessageDescriptionEditors : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this once before the first test, so the classes are registered before a
    // PropertyView is built.
    void initTestCase()
    {
        registerTestClasses();
    }

    void theRowSaysWhetherTheListIsEmpty_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << 0 << "[empty]";
        QTest::newRow("one entry") << 1 << "[MessageDescriptionList]";
        QTest::newRow("two entries") << 2 << "[MessageDescriptionList]";
    }

    void theRowSaysWhetherTheListIsEmpty()
    {
        QFETCH(int, entries);
        QFETCH(QString, shown);
        TestAllProperties object;
        for (int i = 0; i < entries; ++i)
            object.messages << entry(QString::number(i));
        PropertyView view({&object});
        const QModelIndex cell = view.cell("messages");
        QVERIFY(qobject_cast<PropEdtWemMessagesDescr *>(PropertyEditorModel::itemOf(cell)));
        QCOMPARE(PropertyEditorModel::itemOf(cell)->editorKind(), int(PropEdt::SelfCommitting));
        QCOMPARE(cell.data().toString(), shown);
        // The display text tells only empty from non-empty; the edit role has to carry the full
        // list.
        QCOMPARE(cell.data(Qt::EditRole).value<WemMessageDescriptionList>(), object.messages);
    }

    void anAddedEntryIsWrittenOnOk()
    {
        // Two objects share one row, so a single edit has to reach both of them.
        TestAllProperties first, second;
        PropertyView view({&first, &second});
        const QModelIndex cell = view.cell("messages");
        auto *editor = view.openEditor<PewWemMessagesDescrList>(cell);
        QVERIFY(editor);
        ModalScript modals;
        QStringList row;
        // This answers the outer list dialog. Its click on the add button opens the entry editor,
        // which takes the next queued answer before click() returns, so the new row can be read
        // straight afterwards.
        modals.answer([&](QDialog *list) {
            button(list, "Добавить")->click();
            row = tableRow(table(list), 0);
            button(list, "OK")->click();
            // The OK click has already set the result; returning it passes on the dialog's own
            // outcome instead of forcing one.
            return list->result();
        });
        modals.answer([](QDialog *d) {
            // A new entry: empty texts, the first condition, 0.
            if (!field(d, 0)->text().isEmpty() || d->findChild<QComboBox *>()->currentIndex() != 0
                || d->findChild<QSpinBox *>()->value() != 0)
                return int(QDialog::Rejected);
            field(d, 0)->setText("Перегрев");
            field(d, 1)->setText("Line.T1");
            d->findChild<QComboBox *>()->setCurrentIndex(2);
            d->findChild<QSpinBox *>()->setValue(80);
            return int(QDialog::Accepted);
        });
        button(editor, "Редактировать")->click();
        QCOMPARE(modals.seen().size(), 2);
        // The nested entry editor finishes first and so comes first in seen(), although its answer
        // was queued second.
        QCOMPARE(modals.seen().at(0).title, QStringLiteral("Редактор сообщение"));
        QCOMPARE(modals.seen().at(1).title, QStringLiteral("Редактор сообщений"));
        QCOMPARE(row, (QStringList{"Перегрев", "Line.T1", ">=", "80"}));
        const WemMessageDescriptionList expected{[] {
            WemMessageDescription msgd;
            msgd.text = "Перегрев";
            msgd.tagName = "Line.T1";
            msgd.rule = 2;
            msgd.value = 80;
            return msgd;
        }()};
        QCOMPARE(first.messages, expected);
        QCOMPARE(second.messages, expected);
        QCOMPARE(cell.data().toString(), QStringLiteral("[MessageDescriptionList]"));
    }

    void theButtonsActOnTheCurrentRow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("currentAfter");
        // A copy is appended and the current row stays on the original: copying row 0 of A, B, C
        // gives A, B, C, A with row 0 still current.
        QTest::newRow("copy goes to the end") << "Копировать" << 0 << QStringList{"A", "B", "C", "A"} << 0;
        QTest::newRow("copy without a row") << "Копировать" << -1 << QStringList{"A", "B", "C"} << -1;
        // After row 1 is deleted, the current row is still 1, which now holds C.
        QTest::newRow("delete") << "Удалить" << 1 << QStringList{"A", "C"} << 1;
        QTest::newRow("delete without a row") << "Удалить" << -1 << QStringList{"A", "B", "C"} << -1;
        // The current row follows the moved entry: C goes from row 2 to row 1, and so does the
        // selection. At either end a move changes nothing.
        QTest::newRow("up") << "Вверх" << 2 << QStringList{"A", "C", "B"} << 1;
        QTest::newRow("up on the first") << "Вверх" << 0 << QStringList{"A", "B", "C"} << 0;
        QTest::newRow("down") << "Вниз" << 0 << QStringList{"B", "A", "C"} << 1;
        QTest::newRow("down on the last") << "Вниз" << 2 << QStringList{"A", "B", "C"} << 2;
        QTest::newRow("down without a row") << "Вниз" << -1 << QStringList{"A", "B", "C"} << -1;
    }

    void theButtonsActOnTheCurrentRow()
    {
        QFETCH(QString, action);
        QFETCH(int, current);
        QFETCH(QStringList, after);
        QFETCH(int, currentAfter);
        ExtWemMessageDesrListDlg dialog;
        dialog.setList({entry("A"), entry("B", 1, 5), entry("C")});
        QCOMPARE(table(&dialog)->rowCount(), 3);
        QCOMPARE(tableRow(table(&dialog), 1), (QStringList{"B", "B.Tag", "<>", "5"}));
        // A current of -1 names no cell, so the table is left without a current row.
        table(&dialog)->setCurrentCell(current, 0);
        button(&dialog, action)->click();
        // The dialog's list and its table are checked separately, since a button must change both
        // in step.
        QCOMPARE(texts(dialog.list()), after);
        QCOMPARE(table(&dialog)->rowCount(), after.size());
        for (int r = 0; r < after.size(); ++r)
            QCOMPARE(table(&dialog)->item(r, 0)->text(), after.at(r));
        QCOMPARE(table(&dialog)->currentRow(), currentAfter);
    }

    void aDoubleClickEditsTheEntry_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("accepted") << int(QDialog::Accepted) << "B edited";
        QTest::newRow("rejected") << int(QDialog::Rejected) << "B";
    }

    void aDoubleClickEditsTheEntry()
    {
        QFETCH(int, answer);
        QFETCH(QString, text);
        ExtWemMessageDesrListDlg dialog;
        dialog.setList({entry("A"), entry("B", 3, -7), entry("C")});
        table(&dialog)->setCurrentCell(1, 2);
        ModalScript modals;
        QStringList shown;
        modals.answer([&](QDialog *d) {
            shown << field(d, 0)->text() << field(d, 1)->text() << d->findChild<QComboBox *>()->currentText()
                  << QString::number(d->findChild<QSpinBox *>()->value());
            // The field is changed under both answers, so the rejected row proves that an edited
            // text is dropped unless the editor is accepted.
            field(d, 0)->setText("B edited");
            return answer;
        });
        emit table(&dialog)->cellDoubleClicked(1, 2);
        QCOMPARE(shown, (QStringList{"B", "B.Tag", "<=", "-7"}));
        QCOMPARE(texts(dialog.list()), (QStringList{"A", text, "C"}));
        QCOMPARE(table(&dialog)->item(1, 0)->text(), text);
    }

    void cancelInTheListChangesNothing()
    {
        TestAllProperties object;
        object.messages = {entry("A"), entry("B")};
        const WemMessageDescriptionList before = object.messages;
        PropertyView view({&object});
        const QModelIndex cell = view.cell("messages");
        auto *editor = view.openEditor<PewWemMessagesDescrList>(cell);
        // Cancelling must still end the inline editor, with exactly one closeEditor signal.
        QSignalSpy closes(&view.delegate, &QAbstractItemDelegate::closeEditor);
        ModalScript modals;
        modals.answer([](QDialog *list) {
            table(list)->setCurrentCell(0, 0);
            button(list, "Копировать")->click();
            button(list, "Удалить")->click();
            button(list, "Вниз")->click();
            button(list, "Отмена")->click();
            return list->result();
        });
        button(editor, "Редактировать")->click();
        QCOMPARE(object.messages, before);
        QCOMPARE(closes.size(), 1);
        QCOMPARE(cell.data().toString(), QStringLiteral("[MessageDescriptionList]"));
    }

    void aConditionOutsideTheListIsShownAsNone_data()
    {
        QTest::addColumn<int>("rule");
        // The conditions have indexes 0 to 5, so 6 is the first value past the end and -1 the
        // first below the start.
        QTest::newRow("6") << 6;
        QTest::newRow("-1") << -1;
    }

    void aConditionOutsideTheListIsShownAsNone()
    {
        QFETCH(int, rule);
        ExtWemMessageDesrListDlg list;
        list.setList({entry("A", rule, 1)});
        QCOMPARE(table(&list)->item(0, 2)->text(), QString());
        ExtMessageDescrDlg editor;
        editor.setMessageDescription(entry("A", rule, 1));
        QCOMPARE(editor.findChild<QComboBox *>()->currentIndex(), -1);
        // The rule is read back from the combo box, so an unknown 6 returns as -1, not as 6 and
        // not as the first condition.
        QCOMPARE(editor.messageDescription().rule, -1);
    }

    // A bit mask may use the sign bit.
    void theValueTakesTheWholeIntRange_data()
    {
        QTest::addColumn<int>("value");
        // A QSpinBox clamps to its range, 0 to 99 by default, so these values survive only if the
        // editor widens it to the limits of int.
        QTest::newRow("sign bit") << std::numeric_limits<int>::min();
        QTest::newRow("largest") << std::numeric_limits<int>::max();
        QTest::newRow("minus one") << -1;
    }

    void theValueTakesTheWholeIntRange()
    {
        QFETCH(int, value);
        ExtMessageDescrDlg editor;
        editor.setMessageDescription(entry("A", 5, value));
        QCOMPARE(editor.messageDescription(), entry("A", 5, value));
    }

    void theEntryEditorListsTheConditions()
    {
        ExtMessageDescrDlg editor;
        QStringList conditions;
        for (int i = 0; i < editor.findChild<QComboBox *>()->count(); ++i)
            conditions << editor.findChild<QComboBox *>()->itemText(i);
        // The order matters as much as the texts: rule 2 means ">=" because it is third here, and
        // inserting a condition earlier would change the meaning of existing rules.
        QCOMPARE(conditions, (QStringList{"=", "<>", ">=", "<=", "(x&val)=0", "(x&val)>0"}));
    }

    void theDialogsFitTheScreenWithTheirCaptions()
    {
        ExtWemMessageDesrListDlg list;
        QCOMPARE(list.size(), QSize(700, 150));
        QCOMPARE(list.minimumSize(), QSize(600, 100));
        QVERIFY(screenfit::fits(&list));
        QCOMPARE(screenfit::cutCaptions(&list), QStringList());
        QCOMPARE(wemtest::clippedHeadings(table(&list)->horizontalHeader()), QStringList());
        QCOMPARE(table(&list)->columnWidth(1), 200);
        QCOMPARE(table(&list)->columnWidth(2), 130);
        // Columns 1 and 2 have set widths, while column 0 stretches to take up the width left
        // over.
        QCOMPARE(table(&list)->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        // The button row has to be the second item of the list dialog's layout, and the expected
        // string fixes both the button order and the stretches between groups.
        QCOMPARE(dialogprobe::buttonRowText(list.layout()->itemAt(1)->layout()),
                 QStringLiteral("Добавить,Копировать,Удалить,stretch,Вверх,Вниз,stretch,OK,Отмена"));

        ExtMessageDescrDlg editor;
        QCOMPARE(editor.width(), 400);
        // Equal minimum and maximum heights mean that the entry editor cannot be resized
        // vertically.
        QCOMPARE(editor.minimumHeight(), editor.maximumHeight());
        QVERIFY(screenfit::fits(&editor));
        QCOMPARE(screenfit::cutCaptions(&editor), QStringList());
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc file has to be included here, after the class
// definition.
WEM_TEST_MAIN(TestMessageDescriptionEditors)
#include "tst_messagedescriptioneditors.moc"
