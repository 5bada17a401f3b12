/*
 * Tests the WemModal wrappers around blocking dialogs without a user present. A test queues
 * answers in a ModalScript, either a result code or a handler that works on the dialog, and then
 * makes the call that would open it. Afterwards it checks the returned value and, in places, what
 * the script recorded. The last test deletes the parent window while a dialog is open, once from a
 * handler and once from the dialog's real event loop.
 */
#include "tests/support/modalscript.h"
#include "tests/support/wemtest.h"

#include "core/vismessagedialog.h"
#include "core/wemmodal.h"

#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

class TestWemModal : public QObject
{
    Q_OBJECT
private slots:
    void scriptAnswersInOrderAndRecordsWhatItSaw()
    {
        ModalScript modals;
        // Answers have to be queued before the calls, as each call blocks until it has one. They
        // are used in order: No for the first question, Yes for the second.
        modals.answer(QMessageBox::No).answer(QMessageBox::Yes);
        QCOMPARE(WemModal::messageBox(nullptr, QMessageBox::Question, "Вопрос", "Первый?",
                                      QMessageBox::Yes | QMessageBox::No),
                 QMessageBox::No);
        QCOMPARE(WemModal::messageBox(nullptr, QMessageBox::Question, "Вопрос", "Второй?",
                                      QMessageBox::Yes | QMessageBox::No),
                 QMessageBox::Yes);
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(0).title, QString("Вопрос"));
        QCOMPARE(modals.seen().at(1).text, QString("Второй?"));
        // Nothing may be left over, which shows that each call used up exactly one answer.
        QCOMPARE(modals.pending(), 0);
    }

    void handlerFillsAnInputDialog()
    {
        ModalScript modals;
        // The handler's return value becomes the dialog's result. For a dialog of another type it
        // returns 0, the same as Rejected, so the checks below would fail.
        modals.answer([](QDialog *d) {
            auto *input = qobject_cast<QInputDialog *>(d);
            if (!input)
                return 0;
            input->setTextValue("Иванов");
            return int(QDialog::Accepted);
        });
        bool ok = false;
        QCOMPARE(WemModal::getText(nullptr, "Вход", "Имя:", QString(), &ok), QString("Иванов"));
        QVERIFY(ok);
    }

    void rejectedInputGivesEmptyTextAndNotOk()
    {
        ModalScript modals;
        modals.answer(QDialog::Rejected);
        // Starts as true, so the check proves that a rejected dialog really writes false.
        bool ok = true;
        QCOMPARE(WemModal::getText(nullptr, "Вход", "Имя:", "старое", &ok), QString());
        QVERIFY(!ok);
        modals.answer(QDialog::Rejected);
        // A rejected number input returns the initial value 7, whereas the rejected text input
        // above gives an empty string and drops its initial text.
        QCOMPARE(WemModal::getInt(nullptr, "t", "l", 7, 0, 10, &ok), 7);
        QVERIFY(!ok);
    }

    void saveFileDialogProposesTheNameAndGivesTheChoice_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chosen") << true << QString(wemtest::workDir() + "/out.pdf");
        QTest::newRow("cancelled") << false << QString();
    }

    void saveFileDialogProposesTheNameAndGivesTheChoice()
    {
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        ModalScript modals;
        QString proposed;
        QString filter;
        modals.answer([&](QDialog *d) {
            auto *files = qobject_cast<QFileDialog *>(d);
            if (!files)
                return 0;
            // Read before selectFile changes the selection, so this is the name that the wrapper
            // itself proposed.
            proposed = files->selectedFiles().value(0);
            filter = files->nameFilters().join(";;");
            if (!accept)
                return int(QDialog::Rejected);
            files->selectFile(expected);
            return int(QDialog::Accepted);
        });
        const QString chosen = WemModal::getSaveFileName(nullptr, "Save File", wemtest::workDir() + "/report.pdf",
                                                         "Pdf (*.pdf)");
        QCOMPARE(chosen, expected);
        QCOMPARE(modals.seen().value(0).title, QString("Save File"));
        // Compares just the end of the path, so the test does not depend on how the dialog spells
        // the directory; on failure the full path is printed.
        QVERIFY2(proposed.endsWith("/report.pdf"), qPrintable(proposed));
        QCOMPARE(filter, QString("Pdf (*.pdf)"));
    }

    void printDialogRunsOverThePrinter()
    {
        QPrinter printer;
        ModalScript modals;
        QPrinter *seen = nullptr;
        modals.answer([&](QDialog *d) {
            auto *print = qobject_cast<QPrintDialog *>(d);
            seen = print ? print->printer() : nullptr;
            return int(QDialog::Accepted);
        });
        QVERIFY(WemModal::printDialog(&printer, nullptr));
        // Equal addresses show that the dialog works on the caller's printer, so settings made
        // there reach it.
        QCOMPARE(seen, &printer);
        modals.answer(QDialog::Rejected);
        QVERIFY(!WemModal::printDialog(&printer, nullptr));
        // No answer is queued for the null printer, so this call has to return false without
        // asking for one.
        QVERIFY(!WemModal::printDialog(nullptr, nullptr));
    }

    // The code 3 is neither Accepted nor Rejected, so it shows that the result passes through
    // unchanged. A null dialog counts as rejected.
    void dialogResultIsSetFromTheAnswer()
    {
        ModalScript modals;
        modals.answer(3);
        QDialog dialog;
        QCOMPARE(WemModal::exec(&dialog), 3);
        QCOMPARE(dialog.result(), 3);
        QCOMPARE(WemModal::exec(nullptr), int(QDialog::Rejected));
    }
    // The window that owns an open dialog may be closed and deleted while the dialog runs
    // (its nested event loop delivers the close); the dialog goes with it and must not be
    // deleted a second time when the call returns. The call then counts as cancelled.
    void parentDeletedWhileTheDialogRunsCountsAsCancelled_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("realLoop");
        // Each name must match a branch in the test function, since an unmatched one leaves
        // cancelled false and fails. Eight kinds in two modes make sixteen rows.
        const QStringList kinds = {"message", "text", "int", "item", "save", "open", "print", "visMessage"};
        for (const QString &kind : kinds) {
            QTest::newRow(qPrintable(kind + " answered")) << kind << false;
            QTest::newRow(qPrintable(kind + " in its loop")) << kind << true;
        }
    }

    void parentDeletedWhileTheDialogRunsCountsAsCancelled()
    {
        QFETCH(QString, kind);
        QFETCH(bool, realLoop);
        // Being a QPointer, it turns null however the window is deleted, which is what the check
        // at the end relies on.
        QPointer<QWidget> parent = new QWidget;
        ModalScript modals;
        QString seenClass;
        if (realLoop) {
            // The dialog's own exec(): the deletion comes from the event loop it runs.
            WemModal::setAnswerer(WemModal::Answerer());
            // A zero timer fires once an event loop runs, and the first to run here is the
            // dialog's own. The lambda holds its own QPointer copy, so a window that is already
            // gone would merely make it delete null.
            QTimer::singleShot(0, [parent] { delete parent.data(); });
        } else {
            modals.answer([&](QDialog *d) {
                // The class name is taken first, because deleting the parent also deletes the
                // dialog and leaves d dangling.
                seenClass = QString::fromLatin1(d->metaObject()->className());
                delete parent.data();
                // Says Accepted although the dialog is gone; the wrapper must still report the
                // call as cancelled.
                return int(QDialog::Accepted);
            });
        }
        QPrinter printer;
        bool ok = true;
        QString text;
        // Starts at -1 so that a 7 from the int branch can only be the initial value handed back
        // by getInt.
        int result = -1;
        bool cancelled = false;
        if (kind == "message") {
            result = WemModal::messageBox(parent, QMessageBox::Question, "t", "?", QMessageBox::Yes | QMessageBox::No);
            // NoButton was not among the buttons offered, so it cannot be mistaken for a real
            // choice.
            cancelled = result == QMessageBox::NoButton;
        } else if (kind == "text") {
            text = WemModal::getText(parent, "t", "l", "старое", &ok);
            cancelled = !ok && text.isEmpty();
        } else if (kind == "int") {
            result = WemModal::getInt(parent, "t", "l", 7, 0, 10, &ok);
            cancelled = !ok && result == 7;
        } else if (kind == "item") {
            text = WemModal::getItem(parent, "t", "l", {"a", "b"}, 1, &ok);
            cancelled = !ok && text.isEmpty();
        } else if (kind == "save") {
            cancelled = WemModal::getSaveFileName(parent, "t", wemtest::workDir() + "/a.txt", "*.txt").isEmpty();
        } else if (kind == "open") {
            cancelled = WemModal::getOpenFileName(parent, "t", wemtest::workDir(), "*.txt").isEmpty();
        } else if (kind == "print") {
            cancelled = !WemModal::printDialog(&printer, parent);
        } else if (kind == "visMessage") {
            cancelled = VisMessageDialog::query("?", "t", parent) == QDialog::Rejected;
        }
        // In loop mode no handler runs and seenClass stays empty, so the check that the dialog was
        // really offered applies to the answered mode alone.
        if (realLoop)
            wemtest::failUnansweredModals();
        else
            QVERIFY2(!seenClass.isEmpty(), "the answerer was not asked");
        QVERIFY(parent.isNull());
        QVERIFY(cancelled);
    }
};

WEM_TEST_MAIN(TestWemModal)
#include "tst_wemmodal.moc"
