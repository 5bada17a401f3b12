/*
 * Tests the editing of parameter lists with two nested dialogs: a table of parameters, and a form
 * for one of them. The form tests check how text typed on several lines becomes string lists, and
 * the table tests check adding, copying, moving and deleting. Further tests go through a property
 * cell, where the list dialog is opened by the editor's button and opens the form in turn. Modal
 * answers are queued in a ModalScript ahead of the action that needs them. The last test loads the
 * demo project and reads a real table.
 */
#include "tests/support/captioncheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/propertyview.h"
#include "tests/support/screenfit.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "app/wemproject.h"
#include "editor/projectbypages.h"
#include "propedit/extparameterdlg.h"
#include "propedit/extwemparameterlistdlg.h"
#include "propedit/pewwemparameterlist.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// Sets just the name and the tag; without a tag the entry stands for a group heading. The other
// fields keep their defaults, which show as empty cells and "0" decimals.
WemParameter parameter(const QString &name, const QString &tag = QString())
{
    WemParameter p;
    p.name = name;
    p.tagName = tag;
    return p;
}

QStringList names(const WemParameterList &list)
{
    QStringList result;
    for (const WemParameter &p : list)
        result << p.name;
    return result;
}

// Reads each cell without a null check, so the dialog must have put an item in every column, for
// empty texts too.
QStringList row(QTableWidget *table, int r)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << table->item(r, c)->text();
    return texts;
}

QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Fills the parameter form and accepts it.
std::function<int(QDialog *)> fillForm(const QString &name, const QString &tag, const QString &transform,
                                       const QString &values, int decimals)
{
    // Everything is captured by copy, because the answer runs when a dialog opens, long after the
    // temporaries passed to fillForm are gone.
    return [=](QDialog *d) {
        auto *form = qobject_cast<ExtParameterDlg *>(d);
        form->nameEdit()->setText(name);
        form->tagEdit()->setText(tag);
        form->transformEdit()->setPlainText(transform);
        form->valuesEdit()->setPlainText(values);
        form->decimalsBox()->setValue(decimals);
        return int(QDialog::Accepted);
    };
}

// Name and tag carry the same number, so a row can be recognised by either after a move.
WemParameterList fiveParameters()
{
    return {parameter("P0", "T0"), parameter("P1", "T1"), parameter("P2", "T2"), parameter("P3", "T3"),
            parameter("P4", "T4")};
}

} // namespace

class TestExtWemParameterListDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    void listDialogIsBuiltAsTheParameterEditor()
    {
        ExtWemParameterListDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Редактор параметров"));
        QStringList buttons;
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            buttons << b->text();
        QCOMPARE(buttons, (QStringList{"Добавить", "Копировать", "Удалить", "Вверх", "Вниз", "OK", "Отмена"}));
        QTableWidget *table = dialog.table();
        QStringList headings;
        for (int c = 0; c < table->columnCount(); ++c)
            headings << table->horizontalHeaderItem(c)->text();
        QCOMPARE(headings, (QStringList{"Описание параметра", "Имя тега", "Преобразование", "Перечисление", "Дес. з"}));
        QHeaderView *header = table->horizontalHeader();
        // The description column takes the spare width; the tag column must be exactly 200 wide,
        // and the two checks below it set lower bounds.
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(header->sectionSize(1), 200);
        QVERIFY(header->sectionSize(2) >= 130);
        QVERIFY(header->sectionSize(4) >= 60);
        QCOMPARE(dialog.size(), QSize(700, 150));
        QCOMPARE(dialog.minimumSize(), QSize(600, 100));
        dialog.show();
        wemtest::settleLayout(&dialog);
        // The fixed columns; the first one takes what the window leaves.
        header->hideSection(0);
        QVERIFY2(wemtest::clippedHeadings(header).isEmpty(), qPrintable(wemtest::clippedHeadings(header).join("\n")));
        QVERIFY(screenfit::fits(&dialog));
        QVERIFY2(screenfit::cutCaptions(&dialog).isEmpty(), qPrintable(screenfit::cutCaptions(&dialog).join("\n")));
    }

    void formIsBuiltWithItsHints()
    {
        ExtParameterDlg form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Редактор параметров"));
        const QString text = ModalScript::dialogText(&form);
        for (const QString &expected :
             {QStringLiteral("Описание параметра"), QStringLiteral("Имя тега"),
              QStringLiteral("Если имя тега отсутствует, то параметр будет являться заголовком группы"),
              QStringLiteral("Формат: <знак> <значение> \nНа одной строке одна операция. \nДопустимые операции: * / + - b "
                             "\nb <номер бита> - работа с битом \n(0-сброшен, 1-установлен)"),
              QStringLiteral("Формат: <значение>=<текст> \nНа одной строке один элемент."),
              QStringLiteral("Количество знаков после запятой:")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        // Hint labels are recognised by their first word and must be one point smaller than the
        // form's own font; other labels aren't checked.
        for (QLabel *label : form.findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("Формат")) || label->text().startsWith(QStringLiteral("Если")))
                QCOMPARE(label->font().pointSizeF(), form.font().pointSizeF() - 1);
        QCOMPARE(form.decimalsBox()->minimum(), 0);
        QCOMPARE(form.decimalsBox()->maximum(), 99);
        QCOMPARE(form.minimumSize(), QSize(400, 300));
        QVERIFY(screenfit::fits(&form));
        QVERIFY2(screenfit::cutCaptions(&form).isEmpty(), qPrintable(screenfit::cutCaptions(&form).join("\n")));
    }

    // What the form gives back for the texts typed: lines split at every line break, the
    // empty ones kept in place.
    void formKeepsLinesAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines");
        // An empty field gives a list with one empty string, not an empty list, as QString::split
        // does by default.
        QTest::newRow("empty field") << "" << QStringList{""};
        QTest::newRow("two steps") << "*2\n+1" << QStringList{"*2", "+1"};
        QTest::newRow("empty line inside") << "0=Стоп\n\n2=Пуск" << QStringList{"0=Стоп", "", "2=Пуск"};
        // The form doesn't check the text against the format in its hint; a line that fits no
        // format is returned unchanged.
        QTest::newRow("not following the hint") << "abc" << QStringList{"abc"};
    }

    void formKeepsLinesAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, lines);
        ExtParameterDlg form;
        // A parameter is loaded first and its texts are overwritten afterwards, so the result has
        // to come from the edit fields and not from the loaded value.
        form.setParameter(parameter("x"));
        form.transformEdit()->setPlainText(typed);
        form.valuesEdit()->setPlainText(typed);
        QCOMPARE(form.parameter().transform, lines);
        QCOMPARE(form.parameter().values, lines);
    }

    void formLoadsAndGivesEveryField()
    {
        WemParameter p = parameter("Уровень", "");
        // Both lists have entries on purpose. An empty field is returned as one empty line, so a
        // parameter with empty lists wouldn't compare equal after the round trip.
        p.transform = QStringList{"/10", "+1"};
        p.values = QStringList{"0=Нет", "1=Да"};
        p.decimals = 3;
        ExtParameterDlg form;
        form.setParameter(p);
        QCOMPARE(form.transformEdit()->toPlainText(), QStringLiteral("/10\n+1"));
        QCOMPARE(form.parameter(), p);
    }

    void addEditAndCopyGoThroughTheForm()
    {
        ExtWemParameterListDlg dialog;
        dialog.setParameters(fiveParameters());
        ModalScript modals;
        // The starting text differs from the empty name expected below, so the test fails if the
        // answer never ran.
        QString loadedName = QStringLiteral("not opened");
        modals.answer([&](QDialog *d) {
            loadedName = qobject_cast<ExtParameterDlg *>(d)->nameEdit()->text();
            // fillForm builds an answer, which is called at once on the same dialog, after the
            // untouched name has been noted.
            return fillForm("Новый", "", "", "", 2)(d);
        });
        button(&dialog, "Добавить")->click();
        QCOMPARE(loadedName, QString());
        QCOMPARE(dialog.parameters().size(), 6);
        // No tag, empty lists: stored as a group heading with one empty line each.
        QCOMPARE(dialog.parameters().at(5).tagName, QString());
        QCOMPARE(dialog.parameters().at(5).transform, QStringList{""});
        // The single empty line in each list shows as an empty cell, so a new heading looks the
        // same as one with no lines at all.
        QCOMPARE(row(dialog.table(), 5), (QStringList{"Новый", "", "", "", "2"}));

        // "Копировать" on row 2 appends the copy at the end; editing it leaves row 2.
        dialog.table()->setCurrentCell(2, 0);
        button(&dialog, "Копировать")->click();
        // The copy goes to the end as row 6, not next to its source at row 2.
        QCOMPARE(names(dialog.parameters()), (QStringList{"P0", "P1", "P2", "P3", "P4", "Новый", "P2"}));
        modals.answer(fillForm("Копия", "T9", "*2\n+1", "0=А\n1=Б", 1));
        dialog.table()->setCurrentCell(6, 0);
        emit dialog.table()->cellDoubleClicked(6, 0);
        // The table joins the lines with a semicolon and a blank: "*2\n+1" typed in the form is
        // stored as two entries and shown as "*2; +1".
        QCOMPARE(row(dialog.table(), 6), (QStringList{"Копия", "T9", "*2; +1", "0=А; 1=Б", "1"}));
        // The source keeps its tag, its empty lists and 0 decimals, so the copy is a value of its
        // own.
        QCOMPARE(row(dialog.table(), 2), (QStringList{"P2", "T2", "", "", "0"}));

        // A cancelled edit leaves the row exactly as it was.
        modals.answer([](QDialog *d) {
            // The name is changed before the form is rejected, so the next check shows that typing
            // alone doesn't reach the list.
            qobject_cast<ExtParameterDlg *>(d)->nameEdit()->setText("changed");
            return int(QDialog::Rejected);
        });
        dialog.table()->setCurrentCell(6, 0);
        dialog.prmEdit();
        QCOMPARE(row(dialog.table(), 6), (QStringList{"Копия", "T9", "*2; +1", "0=А; 1=Б", "1"}));
        QCOMPARE(modals.pending(), 0);
    }

    // Despite the name, the last two rows do change the list: deleting at row 3 removes P3, and
    // moving row 0 down swaps P0 and P1. They show that the buttons work, which gives the
    // unchanged results their meaning.
    void rowOperationsWithoutACurrentRowChangeNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("after");
        const QStringList unchanged{"P0", "P1", "P2", "P3", "P4"};
        QTest::newRow("copy without current") << "Копировать" << -1 << unchanged;
        QTest::newRow("edit without current") << "edit" << -1 << unchanged;
        QTest::newRow("delete without current") << "Удалить" << -1 << unchanged;
        QTest::newRow("up on the first") << "Вверх" << 0 << unchanged;
        QTest::newRow("down on the last") << "Вниз" << 4 << unchanged;
        QTest::newRow("delete") << "Удалить" << 3 << QStringList{"P0", "P1", "P2", "P4"};
        QTest::newRow("down") << "Вниз" << 0 << QStringList{"P1", "P0", "P2", "P3", "P4"};
    }

    void rowOperationsWithoutACurrentRowChangeNothing()
    {
        QFETCH(QString, operation);
        QFETCH(int, row);
        QFETCH(QStringList, after);
        ExtWemParameterListDlg dialog;
        dialog.setParameters(fiveParameters());
        if (row >= 0)
            dialog.table()->setCurrentCell(row, 0);
        // The dialog has no button for editing, so this word selects a direct call. No modal
        // answer is queued in this test, so prmEdit has to return without opening the form.
        if (operation == QLatin1String("edit"))
            dialog.prmEdit();
        else
            button(&dialog, operation)->click();
        QCOMPARE(names(dialog.parameters()), after);
    }

    void okStoresTheEditedListCancelDiscardsIt_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << int(QDialog::Accepted);
        QTest::newRow("Отмена") << int(QDialog::Rejected);
    }

    void okStoresTheEditedListCancelDiscardsIt()
    {
        QFETCH(int, result);
        TestAllProperties first, second;
        first.parameters = {parameter("A", "TA")};
        PropertyView view({&first, &second});
        const QModelIndex cell = view.cell("parameters");
        auto *editor = view.openEditor<PewWemParameterList>(cell);
        QVERIFY(editor);
        QSignalSpy changes(&view.model, &QAbstractItemModel::dataChanged);
        ModalScript modals;
        // The list dialog; inside it an accepted edit of the form.
        modals.answer([&](QDialog *d) {
            // This answer runs while the list dialog is open, and prmEdit opens the form from
            // within it.
            auto *dialog = qobject_cast<ExtWemParameterListDlg *>(d);
            dialog->table()->setCurrentCell(0, 0);
            dialog->prmEdit();
            // The form was accepted in both cases; the result of the outer dialog alone decides
            // whether its edit is kept.
            return result;
        });
        // Queued second, as the form opens after the list dialog, while the first answer is still
        // running. That makes two dialogs seen.
        modals.answer(fillForm("B", "TB", "", "", 4));
        editor->button()->click();
        QCOMPARE(modals.seen().size(), 2);
        if (result == QDialog::Accepted) {
            QCOMPARE(names(first.parameters), QStringList{"B"});
            // The second object had no parameters and now gets the whole edited list, not just the
            // changed entry.
            QCOMPARE(names(second.parameters), QStringList{"B"});
            QCOMPARE(first.parameters.at(0).decimals, 4);
            // One change is reported for both objects together.
            QCOMPARE(changes.size(), 1);
        } else {
            QCOMPARE(names(first.parameters), QStringList{"A"});
            QCOMPARE(second.parameters.size(), 0);
            QCOMPARE(changes.size(), 0);
        }
    }

    // The demo's silo parameter table in its dialog: a heading row without tag, the
    // conversion and the enumeration joined on one line.
    void demoSiloParametersFillTheTable()
    {
        WemProject demo;
        // The demo file is found relative to the test data directory, three levels up; cleanPath
        // removes the ".." parts. If loading fails, the test stops here.
        QVERIFY(loadProjectByPages(QDir::cleanPath(QStringLiteral(WEM_TEST_DATA_DIR "/../../../demo/elevator.vpr")),
                                   &demo));
        // Found by object name at any depth, so renaming this object in the demo project breaks
        // the test.
        QObject *silos = demo.findChild<QObject *>(QStringLiteral("SilosParams"));
        QVERIFY(silos);
        PropertyView view({silos});
        const QModelIndex cell = view.cell("parameters");
        QCOMPARE(cell.data().toString(), QStringLiteral("[ParameterList]"));
        auto *editor = view.openEditor<PewWemParameterList>(cell);
        QVERIFY(editor);
        // The rows are copied out by the answer, because the table exists only as long as the
        // dialog does; the checks run after it has closed.
        QList<QStringList> rows;
        ModalScript modals;
        modals.answer([&rows](QDialog *d) {
            QTableWidget *table = qobject_cast<ExtWemParameterListDlg *>(d)->table();
            for (int r = 0; r < table->rowCount(); ++r)
                rows << row(table, r);
            // Rejecting leaves the loaded parameters as they are, since the test only reads them.
            return int(QDialog::Rejected);
        });
        editor->button()->click();
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(0), (QStringList{"Весовой дозатор", "", "", "", "0"}));
        QCOMPARE(rows.at(1), (QStringList{"Доза, т", "WEIGH_W1_Batch", "/10", "", "1"}));
        // Two stored lines, "0=Автоматический" and "1=Ручной", are joined in one cell, while the
        // empty conversion stays an empty cell.
        QCOMPARE(rows.at(4), (QStringList{"Режим загрузки", "Mode", "", "0=Автоматический; 1=Ручной", "0"}));
    }
};

WEM_TEST_MAIN(TestExtWemParameterListDlg)
#include "tst_extwemparameterlistdlg.moc"
