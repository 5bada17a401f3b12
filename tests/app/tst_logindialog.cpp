/*
 * Exercises LoginDialog from construction to a finished login, with a fake card reader and a test
 * clock in place of hardware and real waiting. A test fills the dialog, assigns the reader, shows
 * it, then moves WemClock forward so that the 500 ms poll runs at known moments. The poll
 * refreshes the reader, updates the status line and may take a card, which ends the dialog as
 * accepted. Tests that need the modal result queue a ModalScript handler first and then call
 * WemModal::exec. The order matters: a card that waits when the dialog is shown is thrown away by
 * the first poll with a connected reader, and only a later card logs in.
 */
#include "tests/support/dialogprobe.h"
#include "tests/support/fakecardreader.h"
#include "tests/support/modalscript.h"
#include "tests/support/wemtest.h"

#include "app/logindialog.h"
#include "core/wemclock.h"
#include "core/wemmodal.h"
#include "core/wemtimer.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Compared literally with the status line: this text belongs to a null cardReader, the next two to
// an assigned reader that reports itself connected or not.
const QString noReaderText = QStringLiteral("Считыватель карт отсутствует");
const QString readerOnText = QStringLiteral("Считыватель карт включен");
const QString readerOffText = QStringLiteral("Считыватель карт не подключен");

// The status line is the dialog's only label placed directly in it.
QLabel *statusLabel(LoginDialog *dialog)
{
    // An empty name matches any object name, so the direct-children option does the choosing: the
    // captions in the grid are children of the frame and are passed over.
    return dialog->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

using dialogprobe::button;
using dialogprobe::buttonRowText;

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies rows to its namesake,
// which runs once per row and reads the columns with QFETCH. Every test builds its own dialog, so
// no state passes between them.
class TestLoginDialog : public QObject
{
    Q_OBJECT
private slots:
    void dialogIsBuiltWithItsTexts()
    {
        LoginDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("Регистрация пользователя"));
        QVERIFY(dialog.isModal());
        QVERIFY(!dialog.cardReader);
        QVERIFY(!dialog.isCardLogin());
        QCOMPARE(dialog.cardCode(), QString());

        // The item order is part of the check: 0 is the framed grid, 1 the status line, 2 the
        // button row.
        auto *layout = qobject_cast<QVBoxLayout *>(dialog.layout());
        QVERIFY(layout);
        QCOMPARE(layout->contentsMargins(), QMargins(5, 5, 5, 5));
        QCOMPARE(layout->spacing(), 5);
        QCOMPARE(layout->count(), 3);

        auto *frame = qobject_cast<QFrame *>(layout->itemAt(0)->widget());
        QVERIFY(frame);
        QCOMPARE(frame->frameShape(), QFrame::Box);
        QCOMPARE(frame->frameShadow(), QFrame::Sunken);
        auto *grid = qobject_cast<QGridLayout *>(frame->layout());
        QVERIFY(grid);
        QCOMPARE(grid->spacing(), 3);
        QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget())->text(), QString("Пользователь"));
        QVERIFY(qobject_cast<QComboBox *>(grid->itemAtPosition(0, 1)->widget()));
        QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(1, 0)->widget())->text(), QString("Пароль"));
        auto *password = qobject_cast<QLineEdit *>(grid->itemAtPosition(1, 1)->widget());
        QVERIFY(password);
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        QLabel *status = statusLabel(&dialog);
        QCOMPARE(layout->itemAt(1)->widget(), status);
        QCOMPARE(status->text(), noReaderText);
        QCOMPARE(status->frameShape(), QFrame::Box);
        QCOMPARE(status->frameShadow(), QFrame::Sunken);
        QVERIFY(status->autoFillBackground());
        // Equal limits prove a fixed height without tying the test to its exact value.
        QCOMPARE(status->maximumHeight(), status->minimumHeight());
        QVERIFY(status->maximumHeight() > 6);

        QLayout *buttons = layout->itemAt(2)->layout();
        QCOMPARE(buttons->contentsMargins(), QMargins(5, 5, 5, 5));
        QCOMPARE(buttons->spacing(), 5);
        // One string pins the order of the whole row; the leading stretch keeps the buttons at the
        // right.
        QCOMPARE(buttonRowText(buttons), QString("stretch,OK,Отмена"));
    }

    void userListOffersTheAppendedNames_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("current");
        QTest::newRow("listed name") << "Петров" << "Петров";
        // A name that is not in the list leaves the selection alone. The combo box selected its
        // first entry when "Иванов" was added, so that name stays.
        QTest::newRow("unknown name keeps the first") << "Сидоров" << "Иванов";
        QTest::newRow("other case is another name") << "петров" << "Иванов";
        QTest::newRow("empty name") << "" << "Иванов";
    }
    void userListOffersTheAppendedNames()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, current);
        LoginDialog dialog;
        // With no entries there is no current one, and the name is empty.
        QCOMPARE(dialog.userName(), QString());
        dialog.appendUser("Иванов");
        dialog.appendUser("Петров");
        dialog.setCurrentUser(wanted);
        QCOMPARE(dialog.userName(), current);
        auto *list = dialog.findChild<QComboBox *>();
        // Still two entries after setCurrentUser("Сидоров"): an unknown name is not added to the
        // list.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(1), QString("Петров"));
    }

    void buttonsEndThePasswordLogin_data()
    {
        QTest::addColumn<QString>("buttonText");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "OK" << int(QDialog::Accepted);
        QTest::newRow("Отмена") << "Отмена" << int(QDialog::Rejected);
    }
    void buttonsEndThePasswordLogin()
    {
        QFETCH(QString, buttonText);
        QFETCH(int, result);
        LoginDialog dialog;
        dialog.appendUser("Иванов");
        ModalScript modals;
        // The handler is queued before exec, which uses it in place of a user; its return value is
        // d->result().
        modals.answer([&](QDialog *d) {
            d->show();
            d->findChild<QLineEdit *>()->setText("секрет");
            // Rejected is 0, which is also a fresh dialog's result. With -1 set first, the
            // "Отмена" row passes only if the click really ends the dialog.
            d->setResult(-1);
            button(d, buttonText)->click();
            return d->result();
        });
        QCOMPARE(WemModal::exec(&dialog), result);
        QCOMPARE(dialog.userName(), QString("Иванов"));
        QCOMPARE(dialog.password(), QString("секрет"));
        QVERIFY(!dialog.isCardLogin());
    }

    void withoutReaderOnlyThePasswordLoginRuns()
    {
        LoginDialog dialog;
        dialog.show();
        QVERIFY(!statusLabel(&dialog)->isVisible());
        QVERIFY(!dialog.findChild<WemTimer *>()->isActive());
        QCOMPARE(dialog.width(), 330);
        // A Qt layout gives hidden widgets no room, so this height is the one without the status
        // line.
        QCOMPARE(dialog.height(), dialog.sizeHint().height());
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    void dialogIs330WideWithTheReader()
    {
        FakeCardReader reader;
        LoginDialog dialog;
        dialog.cardReader = &reader;
        dialog.show();
        QVERIFY(statusLabel(&dialog)->isVisible());
        QCOMPARE(statusLabel(&dialog)->text(), readerOnText);
        QCOMPARE(dialog.size(), QSize(330, dialog.sizeHint().height()));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    void statusShowsTheReaderState_data()
    {
        QTest::addColumn<bool>("hasReader");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreground");
        QTest::newRow("connected") << true << true << readerOnText << QColor(Qt::green) << QColor(Qt::black);
        QTest::newRow("not connected") << true << false << readerOffText << QColor(Qt::red) << QColor(Qt::white);
        // The connected value has no effect in this row, because the pointer is cleared before the
        // first poll.
        QTest::newRow("reader taken away") << false << false << noReaderText << QColor(Qt::red) << QColor(Qt::white);
    }
    void statusShowsTheReaderState()
    {
        QFETCH(bool, hasReader);
        QFETCH(bool, connected);
        QFETCH(QString, text);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);
        FakeCardReader reader;
        reader.connected = connected;
        LoginDialog dialog;
        dialog.cardReader = &reader;
        dialog.show();
        // Cleared only after show(): a dialog shown without a reader hides the status line and
        // starts no timer, so no poll would update the text.
        if (!hasReader)
            dialog.cardReader = nullptr;
        // Brackets the interval: no poll by 499 ms, exactly one at 500 ms.
        WemClock::advance(499);
        QCOMPARE(reader.refreshCount, 0);
        WemClock::advance(1);
        QCOMPARE(reader.refreshCount, hasReader ? 1 : 0);
        // Without a reader the call list is empty, and first() must not be called on an empty
        // list.
        if (hasReader)
            QCOMPARE(reader.calls.first(), QString("refresh"));  // fresh values before they are read
        QLabel *status = statusLabel(&dialog);
        QCOMPARE(status->text(), text);
        QCOMPARE(status->palette().color(QPalette::Window), background);
        QCOMPARE(status->palette().color(QPalette::WindowText), foreground);
        QVERIFY(dialog.isVisible());
    }

    void aReaderDeletedWhileTheDialogWaitsIsAskedNoMore()
    {
        // The reader goes with the project when it is stopped under the open dialog.
        auto *reader = new FakeCardReader;
        LoginDialog dialog;
        dialog.cardReader = reader;
        dialog.show();
        WemClock::advance(500);
        QCOMPARE(statusLabel(&dialog)->text(), readerOnText);
        // The test leaves dialog.cardReader as it is; the dialog itself has to notice that the
        // object has gone.
        delete reader;
        // Two more poll intervals, both after the deletion.
        WemClock::advance(1000);
        QCOMPARE(statusLabel(&dialog)->text(), noReaderText);
        QVERIFY(dialog.isVisible());
    }

    void cardWaitingAtOpenIsDiscardedAndTheNextLogsIn()
    {
        FakeCardReader reader;
        // Presented before the dialog opens, so this card counts as an old one.
        reader.presentCard("0A1B2C3D");
        LoginDialog dialog;
        dialog.appendUser("Иванов");
        dialog.cardReader = &reader;
        ModalScript modals;
        int pollsBeforeLogin = 0;
        modals.answer([&](QDialog *d) {
            d->show();
            d->findChild<QLineEdit *>()->setText("неверный");
            // The first poll, which discards "0A1B2C3D" and leaves the dialog open.
            WemClock::advance(500);
            if (!d->isVisible())
                return -1;  // the old card must not log in
            // Two idle polls, at 1000 and 1500 ms; with the first that makes the 3 expected in
            // pollsBeforeLogin.
            WemClock::advance(1000);
            pollsBeforeLogin = reader.refreshCount;
            reader.presentCard("5E6F7081");
            WemClock::advance(500);
            // -1 is neither Accepted nor Rejected, so a dialog still open here fails the
            // comparison with exec's result.
            return d->isVisible() ? -1 : d->result();
        });
        QCOMPARE(WemModal::exec(&dialog), int(QDialog::Accepted));
        QCOMPARE(pollsBeforeLogin, 3);
        QVERIFY(dialog.isCardLogin());
        QCOMPARE(dialog.cardCode(), QString("5E6F7081"));
        QVERIFY(!reader.hasNewCard());
        // The typed password plays no part in a card login.
        QCOMPARE(dialog.password(), QString("неверный"));
        // Nothing polls once the dialog is done.
        const int polls = reader.refreshCount;
        // Time enough for four polls if the timer were still active.
        WemClock::advance(2000);
        QCOMPARE(reader.refreshCount, polls);
    }

    void readingResumesWhenTheReaderConnects()
    {
        FakeCardReader reader;
        reader.connected = false;
        reader.presentCard("AAAA0001");  // waiting since before the dialog opened
        LoginDialog dialog;
        dialog.cardReader = &reader;
        dialog.show();
        // Two polls with the reader disconnected. Neither may call takeCardCode, so the old card
        // is still waiting when the reader connects.
        WemClock::advance(1000);
        QVERIFY(dialog.isVisible());
        QCOMPARE(statusLabel(&dialog)->text(), readerOffText);
        QVERIFY(!reader.calls.contains("takeCardCode"));

        // The first poll with a connected reader still throws the old card away.
        reader.connected = true;
        WemClock::advance(500);
        QVERIFY(dialog.isVisible());
        QCOMPARE(statusLabel(&dialog)->text(), readerOnText);

        // A short loss of the reader while the dialog is open: a card read after it
        // comes back logs in.
        reader.connected = false;
        WemClock::advance(500);
        QCOMPARE(statusLabel(&dialog)->text(), readerOffText);
        reader.presentCard("BBBB0002");
        // This poll finds the reader disconnected, so the card stays in it and the dialog stays
        // open.
        WemClock::advance(500);
        QVERIFY(dialog.isVisible());
        reader.connected = true;
        // The old card is discarded once per showing, not once per reconnection. That was done at
        // the first connected poll, so "BBBB0002" is taken as a login.
        WemClock::advance(500);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.isCardLogin());
        QCOMPARE(dialog.cardCode(), QString("BBBB0002"));
    }

    void showingAgainStartsAfresh()
    {
        FakeCardReader reader;
        LoginDialog dialog;
        dialog.appendUser("Иванов");
        dialog.appendUser("Петров");
        dialog.setCurrentUser("Петров");
        dialog.findChild<QLineEdit *>()->setText("пароль");
        dialog.cardReader = &reader;
        dialog.show();
        // Uses up the discarding first poll; without it "CCCC0003" would be thrown away as an old
        // card.
        WemClock::advance(500);
        reader.presentCard("CCCC0003");
        WemClock::advance(500);
        QVERIFY(dialog.isCardLogin());
        QVERIFY(!dialog.isVisible());

        // Hidden while the login is checked: the reader is left alone.
        reader.presentCard("DDDD0004");
        const int polls = reader.refreshCount;
        WemClock::advance(2000);
        QCOMPARE(reader.refreshCount, polls);
        QVERIFY(reader.hasNewCard());

        // Shown again after a failed login: the card result is cleared, the card that
        // waited meanwhile is discarded, and one poll runs per interval.
        dialog.show();
        // Checked before the clock moves, so it is show() that clears the card result, not the
        // next poll.
        QVERIFY(!dialog.isCardLogin());
        QCOMPARE(dialog.cardCode(), QString());
        // Only the card result is reset; the chosen user and the typed password survive, ready for
        // another try.
        QCOMPARE(dialog.userName(), QString("Петров"));
        QCOMPARE(dialog.password(), QString("пароль"));
        WemClock::advance(1000);
        // 1000 ms gives two polls. A second timer left running from the first showing would make
        // it four.
        QCOMPARE(reader.refreshCount, polls + 2);
        QVERIFY(dialog.isVisible());
        QVERIFY(!reader.hasNewCard());
        QVERIFY(!dialog.isCardLogin());
    }
};

// The .moc include after this line is needed because a Q_OBJECT class is declared in a source
// file: its meta-object code, slots included, is compiled in here.
WEM_TEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
