// The rights check of a running project: classic users by right number, extended users
// by their rules, the wait for the user's own access card where the user store wants
// it, the refusal messages, and the card confirmation dialog itself.

#include "tests/support/wemtest.h"

#include "app/cardconfirmdialog.h"
#include "app/visualprojectwidget.h"
#include "core/classlogger.h"
#include "core/cp1251.h"
#include "tests/app/stationstore.h"
#include "tests/support/modalscript.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QString place = QStringLiteral("Весовая");
const QString refused = QStringLiteral("Недостаточно прав на выполнение операции!");
const QString foreignCard = QStringLiteral("Карта не пренадлежит ползователю. Действие запрещено!");

// Turns pairs of operation pattern and verdict into rules that hold at every place, in the order
// given.
WemAccessRuleList rules(std::initializer_list<std::pair<const char *, bool>> list)
{
    WemAccessRuleList result;
    for (const auto &r : list) {
        WemAccessRule rule;
        rule.places = QStringLiteral("*");
        rule.expr = QString::fromUtf8(r.first);
        rule.allowed = r.second;
        result << rule;
    }
    return result;
}

// Sidorov at the scale house: may start and stop, must confirm starts by card.
void makeSidorov(WemUser *user)
{
    // "Пуск М1" matches just the general rule and is allowed, while "Пуск М2" matches both and is
    // expected to be refused. The card entry "Вес*" covers the place "Весовая", and "Пуск*" covers
    // the starts but not "Стоп М1", so a stop asks for no card.
    user->setExtended("Сидоров", 12, place, {rules({{"*", true}, {"Пуск М2", false}})}, {"AB12CD34"},
                      {WemCardConfirm{"Вес*", "Пуск*"}});
}

// Builds the scripted answer to the card dialog: it shows the dialog, lets it poll, lays the card
// and reports how the dialog ended. An empty code lays no card and so plays the user who cancels.
// The reader and the prompt are used while the dialog is open, so both must outlive the check.
std::function<int(QDialog *)> layCard(FakeCardReader &reader, const QString &code, QString *prompt = nullptr)
{
    return [&reader, code, prompt](QDialog *d) {
        auto *dialog = qobject_cast<CardConfirmDialog *>(d);
        if (!dialog)
            return -1;
        if (prompt)
            *prompt = dialog->messageLabel()->text();
        d->show();
        // One poll passes before the card is laid, so the dialog sees it as a new card and not as
        // one that lay there from the start.
        WemClock::advance(CardConfirmDialog::pollIntervalMs);
        if (!code.isEmpty())
            reader.presentCard(code);
        WemClock::advance(CardConfirmDialog::pollIntervalMs);
        // A dialog still open after the second poll took no card and is answered as rejected; one
        // that closed itself gives its own result.
        return d->isVisible() ? int(QDialog::Rejected) : d->result();
    };
}

QString fileLog()
{
    // The plain file log is written in the local 8-bit code page.
    QFile file(QStringLiteral("logs/log.log"));
    // A log that does not exist reads as empty text, which is what a test expecting no entry
    // needs.
    return file.open(QIODevice::ReadOnly) ? fromCp1251(file.readAll()) : QString();
}

QString mainLog()
{
    QFile file(QStringLiteral("logs/wem_main.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The checks open modal dialogs and return when these are answered, so a test queues its answers
// in ModalScript before it calls the check. Afterwards it compares the verdict with the number of
// dialogs seen, which also shows up a message too many.
class TestCheckRight : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The log directory and the logger's settings are in place before the logger is started on
        // them.
        QVERIFY(QDir().mkpath("logs"));
        QFile ini("logger.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[INFO]\nVisualProject=1\n[WARN]\nVisualProject=1\n");
        ini.close();
        initClassLogger("./logs/");
    }

    void cleanup()
    {
        deletePostedObjects();
        // The plain log is removed so that one row's entry is not found by the next. The main log
        // stays, so a search there covers the earlier rows as well.
        QFile::remove("logs/log.log");
    }

    void classicUsersAndNobody_data()
    {
        // Kind 1 sets a classic user; kind 0 leaves the station as built, with nobody logged in.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("held right") << 1 << 5 << 4 << true;
        QTest::newRow("missing right") << 1 << 5 << 6 << false;
        // The user's list does contain 20, so this row shows that holding the number is not
        // enough.
        QTest::newRow("right 20 is never held") << 1 << 5 << 20 << false;
        QTest::newRow("not checked") << 1 << 5 << int(WemUser::NOT_CHECK) << true;
        QTest::newRow("user 1 holds every right") << 1 << 1 << 6 << true;
        // Even an operation that needs no right is refused when there is no user to perform it.
        QTest::newRow("nobody") << 0 << 0 << int(WemUser::NOT_CHECK) << false;
    }
    void classicUsersAndNobody()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(int, right);
        QFETCH(bool, allowed);

        Station station;
        // User 1 gets an empty list, so the right allowed in that row can come from the id alone.
        if (kind == 1)
            station.user()->setClassic("Иванов", id, id == 1 ? QList<int>() : QList<int>{4, 20});
        // A classic user never needs a card, whatever the card-confirmation entries say.
        ModalScript modals;
        if (!allowed)
            modals.answer(1);
        QCOMPARE(station.screens->checkRight(WemUser::Privilege(right), "Пуск М1"), allowed);
        QCOMPARE(modals.seen().size(), allowed ? 0 : 1);
        if (!allowed) {
            QCOMPARE(modals.seen().first().text, refused);
            QCOMPARE(modals.seen().first().title, QString("WEM"));
        }
    }

    void theRefusalShowsOverTheGivenParentOrTheProjectWindow()
    {
        Station station;
        QWidget panel;
        QList<QWidget *> parents;
        ModalScript modals;
        // Two answers are queued, one per call below; each notes the parent of its message in the
        // order the calls are made.
        for (int i = 0; i < 2; ++i)
            modals.answer([&](QDialog *d) {
                parents << d->parentWidget();
                return 1;
            });
        QVERIFY(!station.screens->checkRight(WemUser::ADMIN, "Админ", &panel));
        QVERIFY(!station.screens->checkRight(WemUser::ADMIN, "Админ"));
        QCOMPARE(parents.size(), 2);
        QCOMPARE(parents[0], &panel);
        QCOMPARE(parents[1], static_cast<QWidget *>(station.screens->projectWidget()));
    }

    void extendedUserWithCardConfirmation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("asksCard");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("no confirmation wanted") << "Стоп М1" << "" << false << "" << true;
        QTest::newRow("own card") << "Пуск М1" << "AB12CD34" << true << "" << true;
        QTest::newRow("own card in small letters") << "Пуск М1" << "ab12cd34" << true << "" << true;
        // The card is accepted first and the rules refuse afterwards, so this row sees two
        // dialogs: the card wait and the refusal.
        QTest::newRow("own card, rules refuse") << "Пуск М2" << "AB12CD34" << true << refused << false;
        QTest::newRow("another user's card") << "Пуск М1" << "FFEE0099" << true << foreignCard << false;
        // Cancelling is a plain no: the empty message column means that no refusal follows the
        // card dialog.
        QTest::newRow("cancelled") << "Пуск М1" << "" << true << "" << false;
    }
    void extendedUserWithCardConfirmation()
    {
        QFETCH(QString, operation);
        QFETCH(QString, card);
        QFETCH(bool, asksCard);
        QFETCH(QString, message);
        QFETCH(bool, allowed);

        Station station;
        makeSidorov(station.user());
        QString prompt;
        ModalScript modals;
        // Answers are used in the order they are queued, so the card dialog's must come before the
        // message's.
        if (asksCard)
            modals.answer(layCard(station.reader, card, &prompt));
        if (!message.isEmpty())
            modals.answer(1);
        // The extended user's rules decide, whatever right number the caller names.
        QCOMPARE(station.screens->checkRight(WemUser::ADMIN, operation), allowed);
        QCOMPARE(modals.pending(), 0);
        // Counts the dialogs from the row: an own card that the rules refuse gives 1 + 1 = 2, a
        // cancelled wait 1 + 0 = 1, and a stop 0.
        QCOMPARE(modals.seen().size(), int(asksCard) + int(!message.isEmpty()));
        if (asksCard) {
            QCOMPARE(modals.seen().first().className, QString("CardConfirmDialog"));
            QCOMPARE(modals.seen().first().title, QString("Подтверждение операции"));
            QCOMPARE(prompt, QString("Ожидание подтверждения ЭЛЕКТРОННОЙ КАРТОЙ от: \n\n Сидоров"));
        }
        if (!message.isEmpty()) {
            QCOMPARE(modals.seen().last().text, message);
            QCOMPARE(modals.seen().last().title, QString("WEM"));
        }
        if (!card.isEmpty()) {
            const QString logs = mainLog();
            QVERIFY2(!logs.contains(card, Qt::CaseInsensitive), qPrintable(card));
            // The code without its first two characters must be absent too, so a mask that hides
            // just the beginning fails here: for "AB12CD34" the search is for "12CD34".
            QVERIFY(!logs.contains(card.mid(2), Qt::CaseInsensitive));
        }
        // The refused card can still be traced by its end: "FFEE0099" is logged as six stars and
        // "99".
        if (message == foreignCard)
            QVERIFY(mainLog().contains("******99"));
    }

    // The card step alone, for the controls that ask the user's permission themselves:
    // the same card wait and foreign-card refusal, no rights verdict of its own.
    void cardStepAlone_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("asksCard");
        QTest::addColumn<bool>("confirmed");

        QTest::newRow("no confirmation wanted") << "Стоп М1" << "" << false << true;
        QTest::newRow("own card") << "Пуск М1" << "AB12CD34" << true << true;
        // The rules refuse this one, but that is the caller's question.
        QTest::newRow("own card, rules refuse") << "Пуск М2" << "AB12CD34" << true << true;
        // Unlike a refusal by the rules, a foreign card is turned down within the card step
        // itself, message included.
        QTest::newRow("another user's card") << "Пуск М1" << "FFEE0099" << true << false;
        QTest::newRow("cancelled") << "Пуск М1" << "" << true << false;
    }
    void cardStepAlone()
    {
        QFETCH(QString, operation);
        QFETCH(QString, card);
        QFETCH(bool, asksCard);
        QFETCH(bool, confirmed);

        Station station;
        makeSidorov(station.user());
        ModalScript modals;
        if (asksCard)
            modals.answer(layCard(station.reader, card));
        // Not confirmed although a card was laid means a foreign card. The cancelled row has an
        // empty code, so no message is queued for it.
        const bool foreign = asksCard && !confirmed && !card.isEmpty();
        if (foreign)
            modals.answer(1);
        QCOMPARE(station.screens->confirmByCard(operation), confirmed);
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(modals.seen().size(), int(asksCard) + int(foreign));
        if (foreign)
            QCOMPARE(modals.seen().last().text, foreignCard);
    }

    // The card wait runs the event loop; a project deleted meanwhile (a stop) must not be
    // touched afterwards, nor the refusal shown.
    void aProjectDeletedDuringTheCardWaitAnswersNo()
    {
        Station station;
        makeSidorov(station.user());
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            d->show();
            station.root->deleteLater();
            // Delivers the deferred deletion at once, so the project is gone while checkRight is
            // still on the stack waiting for this dialog.
            deletePostedObjects();
            // A foreign card would normally bring up the refusal message; the count of one dialog
            // below proves that it stays away here.
            station.reader.presentCard(QStringLiteral("FFEE0099"));
            WemClock::advance(CardConfirmDialog::pollIntervalMs * 2);
            return d->isVisible() ? int(QDialog::Rejected) : d->result();
        });
        // The station's own pointer to the screens is a raw one and dangles after the deletion.
        // This one becomes null, which the check after the call relies on.
        QPointer<VisualProject> screens(station.screens);
        QVERIFY(!screens->checkRight(WemUser::ADMIN, QStringLiteral("Пуск М1")));
        QVERIFY(!screens);
        QCOMPARE(modals.seen().size(), 1);
    }

    void aReaderDeletedDuringTheCardWaitIsAskedNoMore()
    {
        // The reader is a component of the project: a stop during the wait takes it along,
        // while the dialog goes on polling.
        Station station;
        makeSidorov(station.user());
        auto *reader = new FakeCardReader;
        station.screens->setCardReader(reader);
        QString status;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<CardConfirmDialog *>(d);
            d->show();
            // One poll runs with the reader alive, so the deletion hits a dialog that has already
            // been using it.
            WemClock::advance(CardConfirmDialog::pollIntervalMs);
            delete reader;
            WemClock::advance(CardConfirmDialog::pollIntervalMs * 2);
            // The status is read before the click ends the wait, while the dialog is known to
            // exist.
            status = dialog->statusLabel()->text();
            dialog->findChild<QPushButton *>()->click();
            return d->result();
        });
        QVERIFY(!station.screens->checkRight(WemUser::NOT_CHECK, "Пуск М1"));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(status, QString("Считыватель карт отсутствует"));
    }

    void withoutAReaderTheCheckCanOnlyBeCancelled_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::newRow("none linked") << "none";
        QTest::newRow("linked object is no reader") << "other";
        QTest::newRow("reader gone") << "gone";
    }
    void withoutAReaderTheCheckCanOnlyBeCancelled()
    {
        QFETCH(QString, reader);
        Station station;
        makeSidorov(station.user());
        // Made in every row and deleted below in every row, but linked just in the "gone" row,
        // where the deletion leaves the project with a link to an object that no longer exists.
        auto *gone = new FakeCardReader;
        if (reader == "none")
            station.screens->setCardReader(WemLink());
        else if (reader == "other")
            station.screens->setCardReader(&station.userEx);
        else {
            station.screens->setCardReader(gone);
        }
        delete gone;
        QString status;
        QPalette palette;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<CardConfirmDialog *>(d);
            d->show();
            WemClock::advance(CardConfirmDialog::pollIntervalMs * 3);
            status = dialog->statusLabel()->text();
            palette = dialog->statusLabel()->palette();
            // Three polls without a reader must leave the dialog open; the button is the way out.
            if (!d->isVisible())
                return -1;
            dialog->findChild<QPushButton *>()->click();
            return d->result();
        });
        QVERIFY(!station.screens->checkRight(WemUser::NOT_CHECK, "Пуск М1"));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(status, QString("Считыватель карт отсутствует"));
        QCOMPARE(palette.color(QPalette::Window), QColor(Qt::red));
        QCOMPARE(palette.color(QPalette::WindowText), QColor(Qt::white));
    }

    void theReaderStateIsShownAndACardReadBeforeDoesNotCount()
    {
        FakeCardReader reader;
        // This card lies on the reader before the dialog opens and must not be taken as the
        // answer.
        reader.presentCard("OLD1");
        QStringList states;
        QString code;
        int width = 0;
        bool modal = false;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<CardConfirmDialog *>(d);
            d->show();
            width = dialog->width();
            modal = dialog->isModal();
            states << dialog->statusLabel()->text();
            WemClock::advance(CardConfirmDialog::pollIntervalMs);
            states << dialog->statusLabel()->text();
            // The reader drops out for one poll and comes back. The old card must not count after
            // the reconnection either, which the visibility check below tests.
            reader.connected = false;
            WemClock::advance(CardConfirmDialog::pollIntervalMs);
            states << dialog->statusLabel()->text();
            if (dialog->statusLabel()->palette().color(QPalette::Window) != QColor(Qt::red))
                return -2;
            reader.connected = true;
            WemClock::advance(CardConfirmDialog::pollIntervalMs);
            if (!d->isVisible())
                return -1;  // the card lying there before must not count
            reader.presentCard("new2");
            WemClock::advance(CardConfirmDialog::pollIntervalMs);
            return d->isVisible() ? -3 : d->result();
        });
        // Blocks until the scripted answer returns, so the values gathered in it are complete in
        // the checks below. The code comes back as it was read, small letters kept.
        code = CardConfirmDialog::confirm(&reader, "?");
        QCOMPARE(code, QString("new2"));
        // 330 wide, or as wide as its status line needs.
        QVERIFY(width >= 330);
        QVERIFY(modal);
        QCOMPARE(states, QStringList({"Считыватель карт включен", "Считыватель карт включен",
                                      "Считыватель карт не подключен"}));
        // The reader is not asked to refresh: it follows the plant refresh.
        QCOMPARE(reader.refreshCount, 0);
    }

    void maskedCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("masked");
        // The last two characters stay readable and each one before them becomes a star: eight
        // characters give six stars and "34".
        QTest::newRow("long") << "AB12CD34" << "******34";
        QTest::newRow("three") << "A12" << "*12";
        // With two characters or fewer nothing would be left to hide, so the whole code is
        // starred.
        QTest::newRow("two") << "12" << "**";
        QTest::newRow("empty") << "" << "";
    }
    void maskedCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, masked);
        QCOMPARE(CardConfirmDialog::maskedCode(code), masked);
    }

    void extendedChecksGoToTheFileLogWhenAsked_data()
    {
        QTest::addColumn<bool>("logChecks");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void extendedChecksGoToTheFileLogWhenAsked()
    {
        QFETCH(bool, logChecks);
        Station station;
        makeSidorov(station.user());
        station.user()->logChecks = logChecks;
        // No answer is queued, since a stop matches no card entry and the rules allow it.
        ModalScript none;
        QVERIFY(station.screens->checkRight(WemUser::NOT_CHECK, "Стоп М7"));
        // The operation's name is the search key, so it must not appear in the plain log for any
        // other reason. With logging off the expected result is that it is absent.
        QCOMPARE(fileLog().contains("Стоп М7"), logChecks);
        // The check itself writes nothing to the journal.
        QVERIFY(station.messages.savedTexts.isEmpty());
    }
};

WEM_TEST_MAIN(TestCheckRight)
#include "tst_checkright.moc"
