/*
 * Exercises the modal text editor dialog and the string list widget that opens it. The dialog
 * cases build a TextEditor directly and reach its text box and buttons through two lookup helpers.
 * The widget cases queue their answers in a ModalScript, let the widget open the dialog, then
 * check its list and its commitData and cancel signals. The editor font is shared by the whole
 * process, so the case that changes it also puts it back.
 */
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"

#include "propedit/editorfonts.h"
#include "propedit/pewstringlist.h"
#include "propedit/texteditor.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

namespace {

QPlainTextEdit *textBox(QDialog *dialog)
{
    return dialog->findChild<QPlainTextEdit *>();
}

QPushButton *button(QWidget *widget, const QString &text)
{
    // The search covers nested children and compares the whole caption. A missing button gives
    // null, so a bare QVERIFY on the result is a presence check.
    for (QPushButton *b : widget->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

bool centredOnItsScreen(QWidget *widget)
{
    const QRect area = widget->screen()->availableGeometry();
    // One pixel is allowed because QRect::center() works in whole pixels. On an area 1921 wide the
    // centre is 960, while an 800 wide window at x = 560 has its centre at 959.
    return qAbs(widget->geometry().center().x() - area.center().x()) <= 1
           && qAbs(widget->geometry().center().y() - area.center().y()) <= 1;
}

} // namespace

class TestTextEditor : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: the remembered size is the process's, and no editor was shown before.
    void opensAt800x600CentredThenAtItsLastSize()
    {
        QCOMPARE(TextEditor::rememberedSize(), QSize(800, 600));
        {
            TextEditor first;
            first.show();
            QCOMPARE(first.size(), QSize(800, 600));
            QVERIFY(centredOnItsScreen(&first));
            QVERIFY(screenfit::fits(&first));
            QCOMPARE(screenfit::cutCaptions(&first), QStringList());
            first.resize(400, 300);
            first.hide();
        }
        // The first editor is already destroyed here, so its 400x300 has to outlive the dialog
        // that had it.
        TextEditor second;
        second.show();
        QCOMPARE(second.size(), QSize(400, 300));
        QVERIFY(centredOnItsScreen(&second));
        second.hide();
    }

    void isBuiltWithTitleButtonsAndEditorFont()
    {
        const QFont before = textEditorFont();
        QFont font = before;
        font.setPointSize(17);
        setTextEditorFont(font);
        TextEditor editor;
        // Putting the font back before the checks proves that the editor takes its font when
        // built, and a failing check, which returns at once, can't leak size 17 into later cases.
        setTextEditorFont(before);

        QCOMPARE(editor.windowTitle(), QStringLiteral("Редактор текста"));
        QCOMPARE(textBox(&editor)->font().pointSize(), 17);
        QCOMPARE(textBox(&editor)->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(textBox(&editor)->toPlainText(), QStringLiteral("???"));
        QVERIFY(button(&editor, "Ok"));
        QVERIFY(button(&editor, "Отмена"));
    }

    void editorFontsStartAsSansSerifAndCourier()
    {
        QCOMPARE(propertyTreeFont().family(), QStringLiteral("Sans Serif"));
        QCOMPARE(propertyTreeFont().pointSize(), 10);
        QCOMPARE(textEditorFont().family(), QStringLiteral("Courier"));
        QCOMPARE(textEditorFont().pointSize(), 10);
    }

    void linesRoundTrip_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("shown");
        // Lines are joined by newlines with none added at the end: three items give two newlines,
        // the second standing before the empty last item.
        QTest::newRow("empty last line") << QStringList{"one", "two", ""} << "one\ntwo\n";
        QTest::newRow("one line") << QStringList{"только"} << "только";
        QTest::newRow("blank lines") << QStringList{"", ""} << "\n";
        // An empty text box is an empty list, not one empty line.
        QTest::newRow("empty list") << QStringList() << "";
    }

    void linesRoundTrip()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, shown);
        TextEditor editor;
        editor.setText(lines);
        QCOMPARE(textBox(&editor)->toPlainText(), shown);
        QCOMPARE(editor.text(), lines);
    }

    void buttonsAcceptAndReject()
    {
        TextEditor editor;
        // Ok goes first because a new QDialog already has the result Rejected; the second click
        // then has to change Accepted back.
        button(&editor, "Ok")->click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        button(&editor, "Отмена")->click();
        QCOMPARE(editor.result(), int(QDialog::Rejected));
    }

    void stringListWidgetCommitsTheDialogsLines()
    {
        PewStringList widget;
        QCOMPARE(button(&widget, "Редактировать") != nullptr, true);
        widget.setList({"a", "b"});
        // The spies start after setList(), so they count only what the dialog causes.
        QSignalSpy commits(&widget, &PewStringList::commitData);
        QSignalSpy cancels(&widget, &PewStringList::cancel);

        ModalScript modals;
        QString shown;
        modals.answer([&shown](QDialog *d) {
            // The text is only captured here and compared later, because a failing QCOMPARE does a
            // plain return, which a lambda returning int can't contain.
            shown = textBox(d)->toPlainText();
            textBox(d)->setPlainText("x\ny\n");
            return int(QDialog::Accepted);
        });
        button(&widget, "Редактировать")->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(shown, QStringLiteral("a\nb"));
        QCOMPARE(modals.seen().first().title, QStringLiteral("Редактор текста"));
        QCOMPARE(modals.seen().first().className, QStringLiteral("TextEditor"));
        // The final newline of "x\ny\n" counts as the start of an empty third line.
        QCOMPARE(widget.list(), (QStringList{"x", "y", ""}));
        QCOMPARE(commits.size(), 1);
        QCOMPARE(cancels.size(), 0);
    }

    void stringListWidgetKeepsItsLinesOnCancelAndReopens()
    {
        PewStringList widget;
        widget.setList({"keep"});
        QSignalSpy commits(&widget, &PewStringList::commitData);
        QSignalSpy cancels(&widget, &PewStringList::cancel);

        ModalScript modals;
        const auto editAndCancel = [](QDialog *d) {
            textBox(d)->setPlainText("changed");
            return int(QDialog::Rejected);
        };
        // One answer is queued for each opening; the second shows that a cancelled dialog doesn't
        // stop the widget from opening another.
        modals.answer(editAndCancel).answer(editAndCancel);
        widget.execExtEditor();
        widget.execExtEditor();
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(widget.list(), QStringList{"keep"});
        QCOMPARE(commits.size(), 0);
        QCOMPARE(cancels.size(), 2);
    }

    void stringListWidgetClosedDuringTheDialogIsLeftAlone()
    {
        auto *widget = new PewStringList;
        ModalScript modals;
        modals.answer([widget](QDialog *) {
            // The widget dies while its own execExtEditor() is still on the stack, and Accepted
            // selects the path that would store lines and emit commitData. After the dialog
            // returns, that method must find out that its object is gone before it touches any
            // member.
            delete widget;
            return int(QDialog::Accepted);
        });
        widget->execExtEditor();
        QCOMPARE(modals.seen().size(), 1);
    }
};

WEM_TEST_MAIN(TestTextEditor)
#include "tst_texteditor.moc"
