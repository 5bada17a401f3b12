/*
 * Checks how a string list property is shown in its cell, edited in a modal text dialog and
 * written back to the inspected objects. The dialog tests open a PewStringList through
 * PropertyView, queue an answer in ModalScript and then click the editor's button. The click
 * returns once the dialog is closed and must itself end in a commit or a cancel, so the objects
 * and the signal counts are read straight after it, without a commit by hand.
 */
#include "tests/support/modalscript.h"
#include "tests/support/propertyview.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "propedit/pewstringlist.h"
#include "propedit/propedtstringlist.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

QPlainTextEdit *textBox(QDialog *dialog)
{
    return dialog->findChild<QPlainTextEdit *>();
}

// Clicks the cell editor's button, which opens the text editor.
void clickEdit(PewStringList *editor)
{
    editor->findChild<QPushButton *>()->click();
}

} // namespace

class TestPropEdtStringList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    void showsTheEntriesOnOneLine_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("shown");
        // The separator is a space, a backslash, the letter n and a space: the literal escapes the
        // backslash, so the cell holds no real line break.
        QTest::newRow("three") << QStringList{"a", "b", "c"} << "a \\n b \\n c";
        // An empty entry keeps its place: nothing, then the separator, then x. Skipping it would
        // show just x and hide that the list has two entries.
        QTest::newRow("empty entry") << QStringList{"", "x"} << " \\n x";
        QTest::newRow("one") << QStringList{"one"} << "one";
        QTest::newRow("empty list") << QStringList() << "";
    }

    void showsTheEntriesOnOneLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, shown);
        TestAllProperties object;
        object.lines = lines;
        PropertyView view({&object});
        const QModelIndex cell = view.cell("lines");
        QCOMPARE(QString::fromLatin1(PropertyEditorModel::itemOf(cell)->metaObject()->className()),
                 QStringLiteral("PropEdtStringList"));
        QCOMPARE(cell.data().toString(), shown);
        // The edit role carries the list itself, so an editor need not split the joined display
        // text.
        QCOMPARE(cell.data(Qt::EditRole).toStringList(), lines);
    }

    void okWritesTheDialogsLinesToEveryObject()
    {
        TestAllProperties first, second;
        first.lines = QStringList{"one", "two"};
        PropertyView view({&first, &second});
        const QModelIndex cell = view.cell("lines");
        auto *editor = view.openEditor<PewStringList>(cell);
        QVERIFY(editor);
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        QSignalSpy closes(&view.delegate, &QAbstractItemDelegate::closeEditor);

        ModalScript modals;
        QString shown;
        modals.answer([&shown](QDialog *d) {
            shown = textBox(d)->toPlainText();
            // The final line break counts: split at the breaks, this text gives one, two and an
            // empty third entry, and both objects must get the three.
            textBox(d)->setPlainText("one\ntwo\n");
            return int(QDialog::Accepted);
        });
        clickEdit(editor);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().title, QStringLiteral("Редактор текста"));
        QCOMPARE(shown, QStringLiteral("one\ntwo"));
        QCOMPARE(first.lines, (QStringList{"one", "two", ""}));
        QCOMPARE(second.lines, (QStringList{"one", "two", ""}));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(closes.size(), 1);
    }

    void cancelClosesTheEditorAndWritesNothing()
    {
        TestAllProperties object;
        object.lines = QStringList{"keep"};
        PropertyView view({&object});
        const QModelIndex cell = view.cell("lines");
        auto *editor = view.openEditor<PewStringList>(cell);
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        QSignalSpy commits(&view.delegate, &QAbstractItemDelegate::commitData);
        QSignalSpy closes(&view.delegate, &QAbstractItemDelegate::closeEditor);

        ModalScript modals;
        modals.answer([](QDialog *d) {
            textBox(d)->setPlainText("other");
            return int(QDialog::Rejected);
        });
        clickEdit(editor);
        QCOMPARE(object.lines, QStringList{"keep"});
        QCOMPARE(changes.size(), 0);
        // A commit would write the editor's value over the list, so commitData must not come.
        // closeEditor is still needed, or the cell would stay open.
        QCOMPARE(commits.size(), 0);
        QCOMPARE(closes.size(), 1);
    }

    void okOnAnUntouchedEmptyListChangesNothing()
    {
        TestAllProperties object;
        object.lines.clear();
        PropertyView view({&object});
        const QModelIndex cell = view.cell("lines");
        auto *editor = view.openEditor<PewStringList>(cell);
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        ModalScript modals;
        // A text the dialog does not give here, so the empty text expected below shows that the
        // answer ran.
        QString shown = QStringLiteral("not opened");
        modals.answer([&shown](QDialog *d) {
            shown = textBox(d)->toPlainText();
            return int(QDialog::Accepted);
        });
        clickEdit(editor);
        QCOMPARE(shown, QString());
        // Splitting an empty text at line breaks gives one empty entry, not none. The list must
        // still come back with no entries, or accepting an untouched dialog would change the
        // property.
        QCOMPARE(object.lines, QStringList());
        QCOMPARE(changes.size(), 0);
    }

    void editorsOfOtherKindsGiveNothing()
    {
        TestAllProperties object;
        PropertyView view({&object});
        PropEdt *item = PropertyEditorModel::itemOf(view.cell("lines"));
        // The item works with its own editor class: a plain QWidget is passed over when filled and
        // gives an invalid QVariant when read, not an empty list that could be written.
        QWidget other;
        item->setEditorData(&other, QStringList{"x"});
        QVERIFY(!item->editorData(&other).isValid());
        QCOMPARE(item->editorKind(), int(PropEdt::SelfCommitting));
    }
};

WEM_TEST_MAIN(TestPropEdtStringList)
#include "tst_propedtstringlist.moc"
