/*
 * Exercises the script row, its cell editor and the modal script dialog. Some tests go through a
 * PropertyView, where showing the cell editor leads to the dialog and an accepted text reaches the
 * inspected objects; others drive a ScriptEditor directly to check its tables, cursor labels and
 * syntax test. Modal dialogs block, so a ModalScript answer has to be queued before the step that
 * opens one. A dialog started by a cell editor appears once events are processed.
 */
#include "tests/support/dialogprobe.h"
#include "tests/support/modalscript.h"
#include "tests/support/propertyview.h"
#include "tests/support/screenfit.h"
#include "tests/support/taglistplant.h"
#include "tests/support/testallproperties.h"
#include "tests/support/wemtest.h"

#include "core/vismessagedialog.h"
#include "core/wemlink.h"
#include "propedit/pewscript.h"
#include "propedit/propedtscript.h"
#include "propedit/scripteditor.h"
#include "visual/visbuttonext.h"
#include "visual/vislabel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBlock>

// A scripted visual with every link the script editor reads.
class ScriptHost : public Component
{
    Q_OBJECT
    Q_PROPERTY(QStringList script MEMBER script)
    Q_PROPERTY(WemLink eqVarSet READ getEqVarSet WRITE setEqVarSet)
    Q_PROPERTY(WemLink equipment READ getEquipment WRITE setEquipment)
    Q_PROPERTY(WemLink eqParameters READ getEqParameters WRITE setEqParameters)
public:
    // Links have no comparison: moc gives MEMBER none.
    WemLink getEqVarSet() const { return eqVarSet; }
    void setEqVarSet(const WemLink &l) { eqVarSet = l; }
    WemLink getEquipment() const { return equipment; }
    void setEquipment(const WemLink &l) { equipment = l; }
    WemLink getEqParameters() const { return eqParameters; }
    void setEqParameters(const WemLink &l) { eqParameters = l; }
    // MEMBER lets the row write here directly, so the tests read the field to see what was stored.
    QStringList script;
    WemLink eqVarSet;
    WemLink equipment;
    WemLink eqParameters;
};

namespace {

// Finds the box by type alone, so the dialog has to keep a single QPlainTextEdit for this to be
// unambiguous. The result is null if there is none, and callers do not check.
QPlainTextEdit *textBox(QDialog *dialog)
{
    return dialog->findChild<QPlainTextEdit *>();
}

// Looks the table up by object name, which ties these two strings to the dialog. 0 is the variable
// table; any other number gives the parameter table.
QTableWidget *table(QDialog *dialog, int n)
{
    return dialog->findChild<QTableWidget *>(n == 0 ? "varSet" : "parameters");
}

// Turns each row into "index=name", such as "0=Line.T1", so a whole table compares as one list.
// Both cells of a row must hold an item, since item() returns null for an empty one.
QStringList tableNames(QTableWidget *t)
{
    QStringList rows;
    for (int r = 0; r < t->rowCount(); ++r)
        rows << t->item(r, 0)->text() + "=" + t->item(r, 1)->text();
    return rows;
}

// The two labels of the top frame: tag name, position.
QLabel *topLabel(QDialog *dialog, int n)
{
    return dialog->findChild<QLabel *>(n == 0 ? "tagName" : "position");
}

// textCursor() returns a copy, so moving it does nothing until it is set back. Positions count
// characters from 0 through the whole text, with a line break counting as one.
void placeCursor(QPlainTextEdit *box, int position)
{
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(position);
    box->setTextCursor(cursor);
}

} // namespace

using dialogprobe::button;

class TestPropEdtScript : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerTestClasses();
    }

    // Runs first: the remembered sizes are the process's.
    void opensAtItsLastSizeAndFitsTheScreen()
    {
        // These are the defaults, which hold as long as no dialog has yet been shown and resized
        // in this process.
        QCOMPARE(ScriptEditor::rememberedSize(), QSize(800, 600));
        QCOMPARE(ScriptEditor::rememberedSplitterSizes(), (QList<int>{800, 400}));
        {
            ScriptEditor first;
            QCOMPARE(first.windowTitle(), QStringLiteral("Cкрипт"));
            // The first letter is Latin C, code 67, not the Cyrillic letter that looks the same,
            // so the other title checks must be typed that way too.
            QCOMPARE(first.windowTitle().at(0).unicode(), ushort(67));
            first.show();
            QCOMPARE(first.size(), QSize(800, 600));
            QVERIFY(screenfit::fits(&first));
            QCOMPARE(screenfit::cutCaptions(&first), QStringList());
            // Resized while visible and then hidden; the new size must be remembered by the time
            // the block has destroyed this dialog.
            first.resize(640, 480);
            first.hide();
        }
        QCOMPARE(ScriptEditor::rememberedSize(), QSize(640, 480));
        // A separate instance proves that the size is shared between dialogs and not held by one
        // of them.
        ScriptEditor second;
        second.show();
        QCOMPARE(second.size(), QSize(640, 480));
        second.hide();
    }

    void scriptPropertiesGetTheScriptRow_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("itemClass");
        QTest::newRow("label script") << "VisLabel" << "script" << "PropEdtScript";
        QTest::newRow("button command") << "VisButtonExt" << "cmdScript" << "PropEdtScript";
        QTest::newRow("button refresh") << "VisButtonExt" << "refreshScript" << "PropEdtScript";
        // The counter-example: a string list that is no script keeps the general list row.
        QTest::newRow("other string list") << "TestAllProperties" << "lines" << "PropEdtStringList";
    }

    void scriptPropertiesGetTheScriptRow()
    {
        QFETCH(QString, className);
        QFETCH(QString, property);
        QFETCH(QString, itemClass);
        VisLabel label;
        VisButtonExt buttonExt;
        TestAllProperties other;
        // The casts give the branches of the conditional one common type.
        QObject *object = className == "VisLabel" ? static_cast<QObject *>(&label)
                          : className == "VisButtonExt" ? static_cast<QObject *>(&buttonExt)
                                                        : static_cast<QObject *>(&other);
        PropertyView view({object});
        const QModelIndex cell = view.cell(property);
        QVERIFY(cell.isValid());
        QCOMPARE(QString::fromLatin1(PropertyEditorModel::itemOf(cell)->metaObject()->className()), itemClass);
        // Holds for the plain string list row too, so it is checked for all the data rows.
        QCOMPARE(PropertyEditorModel::itemOf(cell)->editorKind(), int(PropEdt::SelfCommitting));
    }

    void showsTheLinesJoinedOnOneLine_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QStringList() << "";
        // The separator is a space, a backslash, the letter n and a space, not a real line break,
        // which keeps the cell on one line.
        QTest::newRow("two") << QStringList{"a = 1", "b = 2"} << "a = 1 \\n b = 2";
        // The trailing separator is the sign that an empty last line exists.
        QTest::newRow("empty last line") << QStringList{"a", ""} << "a \\n ";
    }

    void showsTheLinesJoinedOnOneLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, shown);
        ScriptHost host;
        host.script = lines;
        PropertyView view({&host});
        const QModelIndex cell = view.cell("script");
        QCOMPARE(cell.data().toString(), shown);
        // The joined text is for display; editing must still receive the separate lines.
        QCOMPARE(cell.data(Qt::EditRole).toStringList(), lines);
    }

    // The dialog waits for the event loop: the view finishes opening its editor first.
    void editingOpensTheEditorOnceTheCellEditorShows()
    {
        TagListPlant plant;
        ScriptHost first, second;
        first.script = QStringList{"var a = 1;"};
        first.eqVarSet = WemLink(plant.vars);
        PropertyView view({&first, &second});
        // The cell editor has to become visible, because showing it is what starts the dialog.
        view.view.show();
        ModalScript modals;
        QString shown;
        QStringList listed;
        // Runs while the dialog is open and returns its result. The texts are copied out here
        // because the dialog's widgets cannot be relied on afterwards.
        modals.answer([&](QDialog *d) {
            shown = textBox(d)->toPlainText();
            listed = tableNames(table(d, 0));
            // The closing line break makes a second, empty line, which the test expects to be
            // stored.
            textBox(d)->setPlainText("var a = 2;\n");
            return int(QDialog::Accepted);
        });
        auto *editor = view.openEditor<PewScript>(view.cell("script"));
        QVERIFY(editor);
        // No dialog may have run by the time openEditor returns; it would block the view halfway
        // through opening its editor.
        QCOMPARE(modals.seen().size(), 0);
        // Runs the pending opening and comes back after the dialog has been answered, so the
        // results can be checked at once.
        QCoreApplication::processEvents();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().title, QStringLiteral("Cкрипт"));
        // The second object has an empty script, so this text can only come from the first.
        QCOMPARE(shown, QStringLiteral("var a = 1;"));
        QCOMPARE(listed, (QStringList{"0=Line.T1", "1=Line.T2", "2=Line.T3", "3=Line.T4"}));
        // The empty last line is kept, in every inspected object.
        QCOMPARE(first.script, (QStringList{"var a = 2;", ""}));
        QCOMPARE(second.script, (QStringList{"var a = 2;", ""}));
    }

    void cancelWritesNothingAndTheButtonReopens()
    {
        ScriptHost host;
        host.script = QStringList{"keep"};
        PropertyView view({&host});
        view.view.show();
        ModalScript modals;
        modals.answer([](QDialog *d) {
            textBox(d)->setPlainText("other");
            return int(QDialog::Rejected);
        });
        // Rejecting must still end the cell edit, with a single closeEditor, though nothing is
        // written.
        QSignalSpy closes(&view.delegate, &QAbstractItemDelegate::closeEditor);
        auto *editor = view.openEditor<PewScript>(view.cell("script"));
        QCoreApplication::processEvents();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(host.script, QStringList{"keep"});
        QCOMPARE(closes.size(), 1);

        // The cell editor shown again does not bring the dialog back; its button does,
        // on the lines it holds.
        editor->hide();
        editor->show();
        QCoreApplication::processEvents();
        QCOMPARE(modals.seen().size(), 1);
        QString shown;
        modals.answer([&shown](QDialog *d) {
            shown = textBox(d)->toPlainText();
            return int(QDialog::Rejected);
        });
        // The click opens the dialog directly, so no event processing is needed before the count
        // is checked.
        button(editor, "Редактировать")->click();
        QCOMPARE(modals.seen().size(), 2);
        // The text typed before the cancel, "other", must not have been kept by the cell editor.
        QCOMPARE(shown, QStringLiteral("keep"));
    }

    // The links column is a small notation: entries split by commas, each "property" or
    // "property=target", where a missing target means the component of the same name.
    // "vars,equipment=params" links eqVarSet to the variables and equipment to the parameters.
    void tablesListTheLinkedVariablesAndParameters_data()
    {
        QTest::addColumn<QString>("links");
        QTest::addColumn<QStringList>("vars");
        QTest::addColumn<QStringList>("parameters");
        const QStringList allVars{"0=Line.T1", "1=Line.T2", "2=Line.T3", "3=Line.T4"};
        const QStringList allParameters{"0=Line.PA", "1=Line.PB"};
        QTest::newRow("variable set and parameters") << "vars,params" << allVars << allParameters;
        QTest::newRow("equipment is a variable set") << "equipment=vars" << allVars << QStringList();
        // The equipment link wins even when it leads to no variable set: the table stays empty
        // instead of falling back to eqVarSet.
        QTest::newRow("equipment is no variable set") << "vars,equipment=params" << QStringList() << QStringList();
        // Each table accepts just its own kind of component, so swapped links fill neither.
        QTest::newRow("links to other kinds") << "vars=params,params=vars" << QStringList() << QStringList();
        QTest::newRow("no links") << "" << QStringList() << QStringList();
    }

    void tablesListTheLinkedVariablesAndParameters()
    {
        QFETCH(QString, links);
        QFETCH(QStringList, vars);
        QFETCH(QStringList, parameters);
        TagListPlant plant;
        ScriptHost host;
        // Skipping empty parts makes the "no links" row pass through without setting anything.
        for (const QString &link : links.split(',', Qt::SkipEmptyParts)) {
            const QString property = link.section('=', 0, 0);
            const QString target = link.section('=', 1, 1);
            Component *to = (target.isEmpty() ? property : target) == "vars" ? static_cast<Component *>(plant.vars)
                                                                             : plant.parameters;
            const char *name = property == "vars" ? "eqVarSet" : property == "params" ? "eqParameters" : "equipment";
            // Goes through the property system by name, so the value must be wrapped as exactly a
            // WemLink.
            host.setProperty(name, QVariant::fromValue(WemLink(to)));
        }
        ScriptEditor editor;
        editor.setObject(&host);
        QCOMPARE(tableNames(table(&editor, 0)), vars);
        QCOMPARE(tableNames(table(&editor, 1)), parameters);
        QCOMPARE(table(&editor, 0)->horizontalHeaderItem(1)->text(), QStringLiteral("Полное имя"));
        // An empty table has no item at row 0, and item() would return null.
        if (!vars.isEmpty()) {
            QVERIFY(!(table(&editor, 0)->item(0, 1)->flags() & Qt::ItemIsEditable));
            // The alignment may carry a vertical flag as well, so the right-hand bit is masked out
            // before comparing.
            QCOMPARE(int(table(&editor, 0)->item(0, 0)->textAlignment() & Qt::AlignRight), int(Qt::AlignRight));
        }
    }

    void aDoubleClickInsertsTheCallAtTheCursor_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("variable 3") << true << 0 << 3 << "x = obj.getVar(3);";
        QTest::newRow("parameter 0") << true << 1 << 0 << "x = obj.getParameterValue(0);";
        // Row -1 means that no row is current; the call is still inserted, with -1 as its index.
        QTest::newRow("no variable set") << false << 0 << -1 << "x = obj.getVar(-1);";
    }

    void aDoubleClickInsertsTheCallAtTheCursor()
    {
        QFETCH(bool, linked);
        QFETCH(int, tab);
        QFETCH(int, row);
        QFETCH(QString, text);
        TagListPlant plant;
        ScriptHost host;
        if (linked) {
            host.eqVarSet = WemLink(plant.vars);
            host.eqParameters = WemLink(plant.parameters);
        }
        ScriptEditor editor;
        editor.setObject(&host);
        editor.setScript({"x = ;"});
        // Position 4 in "x = ;" lies just before the semicolon, so the call lands between the
        // space and it. The script must be set first, or there is no such position.
        placeCursor(textBox(&editor), 4);
        QTableWidget *t = table(&editor, tab);
        if (row >= 0)
            t->setCurrentCell(row, 1);
        // The signal is sent by hand in place of a mouse event. The current cell is set beforehand
        // where a row exists, so the signal and the table agree on the row.
        emit t->cellDoubleClicked(row, 1);
        QCOMPARE(editor.script(), QStringList{text});
    }

    void theCursorInACallShowsItsTag_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("tag");
        // In this text obj starts at 4, the 3 is at 15, the closing bracket at 16 and the
        // semicolon at 17. Positions 4 to 16 therefore count as inside the call, while 3 and 17 do
        // not.
        const QString var3 = "a = obj.getVar(3);";
        QTest::newRow("before obj") << var3 << 4 << "Line.T4";
        QTest::newRow("between the brackets") << var3 << 15 << "Line.T4";
        QTest::newRow("before the closing bracket") << var3 << 16 << "Line.T4";
        QTest::newRow("after the call") << var3 << 17 << "";
        QTest::newRow("before the call") << var3 << 3 << "";
        // The second call starts at 15 and its argument is at 37. The cursor must pick that call
        // and look in the parameter names, not take the earlier getVar.
        QTest::newRow("parameter after a variable call")
            << "obj.getVar(5); obj.getParameterValue(0)" << 37 << "Line.PA";
        // The plant lists four variables, so valid indexes run from 0 to 3.
        QTest::newRow("index beyond the names") << "obj.getVar(9)" << 11 << "";
        QTest::newRow("no number") << "obj.getVar(i)" << 11 << "";
        QTest::newRow("negative") << "obj.getVar(-1)" << 11 << "";
        QTest::newRow("no closing bracket") << "obj.getVar(2" << 11 << "";
        // The second call starts at 14, after the plus sign, and its argument 1 is at 25, which
        // gives the second name.
        QTest::newRow("second of two calls") << "obj.getVar(0)+obj.getVar(1)" << 25 << "Line.T2";
    }

    void theCursorInACallShowsItsTag()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, tag);
        TagListPlant plant;
        ScriptHost host;
        host.eqVarSet = WemLink(plant.vars);
        host.eqParameters = WemLink(plant.parameters);
        ScriptEditor editor;
        editor.setObject(&host);
        editor.setScript({text});
        QLabel *tagLabel = topLabel(&editor, 0);
        // Cleared by a move anywhere else first, so a stale name cannot pass.
        tagLabel->setText("stale");
        // No data row uses position 0, where a newly set text leaves the cursor, so this is a real
        // move that makes the label update.
        placeCursor(textBox(&editor), position);
        QCOMPARE(tagLabel->text(), tag);
    }

    void thePositionIsCountedFromOne()
    {
        ScriptEditor editor;
        editor.setScript({"first", "second"});
        placeCursor(textBox(&editor), 8);
        QCOMPARE(topLabel(&editor, 1)->text(), QStringLiteral("Строка: 2, Столбец:3"));
    }

    void theTestReportsTheSyntax_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sound") << "var a = 1;\nobj.setText(a);" << "Ошибок не найдено.";
        // The column number is left off the expected text, which ties the test to the line of the
        // fault but not to the exact column.
        QTest::newRow("unterminated string") << "var a = 1;\nvar s = \"abc;" << "\nСтрока: 2, Столбец:";
    }

    void theTestReportsTheSyntax()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        ScriptEditor editor;
        editor.setScript(script.split('\n'));
        ModalScript modals;
        // Queued before the click, which does not return until the report is closed.
        modals.answer(VisMessageDialog::ResultOk);
        button(&editor, "Тест")->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().title, QStringLiteral("Скрипт. Тест."));
        // The report may hold more than the expected part; on failure its whole text is printed.
        QVERIFY2(modals.seen().first().text.contains(expected), qPrintable(modals.seen().first().text));
    }

    // A faulty script is stored only on "Да"; "Нет" and a closed question keep it open.
    void okOnAFaultyScriptAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("yes") << int(VisMessageDialog::ResultYes) << true;
        QTest::newRow("no") << int(VisMessageDialog::ResultNo) << false;
        QTest::newRow("closed") << int(VisMessageDialog::ResultCancel) << false;
    }

    void okOnAFaultyScriptAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        ScriptHost host;
        host.script = QStringList{"old"};
        PropertyView view({&host});
        view.view.show();
        ModalScript modals;
        bool stillOpen = false;
        // Answers the script dialog. The Ok click inside it opens the question, which takes the
        // second queued answer before click() returns. Result 0 then means the dialog was not
        // accepted; returning it ends the dialog as rejected, so the old script stays.
        modals.answer([&](QDialog *d) {
            textBox(d)->setPlainText("var s = \"abc;");
            button(d, "Ok")->click();
            stillOpen = d->result() == 0;
            return d->result();
        });
        modals.answer(answer);
        view.openEditor<PewScript>(view.cell("script"));
        QCoreApplication::processEvents();
        // The dialogs are recorded in the order they opened: the editor at 0, the question at 1.
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(1).title, QStringLiteral("Скрипт."));
        QCOMPARE(modals.seen().at(1).text, QStringLiteral("Тест выполнен с ошибками.\nСохранить?"));
        QCOMPARE(stillOpen, !accepted);
        QCOMPARE(host.script, accepted ? QStringList{"var s = \"abc;"} : QStringList{"old"});
    }

    void okOnASoundScriptAsksNothing()
    {
        ScriptEditor editor;
        editor.setScript({"var a = 1;"});
        ModalScript modals;
        // The dialog is never run modally here, so the accepted signal is what shows that Ok went
        // through.
        QSignalSpy accepted(&editor, &QDialog::accepted);
        button(&editor, "Ok")->click();
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(modals.seen().size(), 0);
    }

    // What the dialog ran over may be gone when it returns.
    void theCellEditorOrComponentGoneWhileTheDialogRuns_data()
    {
        QTest::addColumn<bool>("dropEditor");
        QTest::newRow("cell editor closed") << true;
        QTest::newRow("component deleted") << false;
    }

    // Both cases accept the dialog after removing something it depended on. The outcome must be
    // that nothing is written, not even to the other object, which is still there.
    void theCellEditorOrComponentGoneWhileTheDialogRuns()
    {
        QFETCH(bool, dropEditor);
        // Held by a plain pointer because one case deletes it in the middle of the dialog.
        auto *host = new ScriptHost;
        host->script = QStringList{"old"};
        ScriptHost other;
        PropertyView view({host, &other});
        view.view.show();
        // A persistent index follows changes in the model, or turns invalid, while the dialog
        // runs.
        const QPersistentModelIndex cell = view.cell("script");
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            textBox(d)->setPlainText("new");
            if (dropEditor) {
                view.closeEditor(cell);
                // The view deletes its editors later; the dialog's own loop would.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                delete host;
                // Cleared so that the delete at the end of the test does nothing in this case.
                host = nullptr;
            }
            return int(QDialog::Accepted);
        });
        view.openEditor<PewScript>(cell);
        QCoreApplication::processEvents();
        QCOMPARE(modals.seen().size(), 1);
        // Checked in both cases: an empty list shows that "new" did not reach the remaining
        // object.
        QCOMPARE(other.script, QStringList());
        if (dropEditor)
            QCOMPARE(host->script, QStringList{"old"});
        delete host;
    }
};

// ScriptHost and the test class are declared in this .cpp, so their generated meta-object code has
// to be included after it.
WEM_TEST_MAIN(TestPropEdtScript)
#include "tst_propedtscript.moc"
