// Login and logout of a running project against stores in memory: the classic login by
// password against the message database, the extended login by password and by card,
// the automatic login, the project without message database, the journal records, the
// failures and their messages, the extended login waiting for its store to connect, and
// the exit question.

#include "tests/support/wemtest.h"

#include "app/visinfoboard.h"
#include "core/classlogger.h"
#include "core/cp1251.h"
#include "core/wemtimer.h"
#include "tests/app/stationstore.h"
#include "tests/support/modalscript.h"
#include "tests/support/refreshprobe.h"

#include <QLabel>


namespace {

// Name of the work place the checks expect, both in the user's place and in the first place
// look-up. The data method of the classic failures has a local of the same name that hides it and
// holds a message text.
const QString place = QStringLiteral("Весовая");

// One rule with a wildcard for both the place and the expression. Given to the extended user, it
// makes isPermitted answer yes for any object asked about, such as "Стоп".
WemAccessRuleList allowAll()
{
    WemAccessRule rule;
    rule.places = QStringLiteral("*");
    rule.expr = QStringLiteral("*");
    rule.allowed = true;
    return {rule};
}

// Returns the whole log, or an empty string when the file cannot be opened. Cleanup does not
// remove this file, so it grows over the run; a test that looks for its own lines has to note the
// size or the count beforehand.
QString mainLog()
{
    // Written in the local 8-bit code page, as the plain file log.
    QFile file(QStringLiteral("logs/wem_main.log"));
    return file.open(QIODevice::ReadOnly) ? fromCp1251(file.readAll()) : QString();
}

// Cleanup removes this file after each data row, so what is read here was written by the current
// row.
QString fileLog()
{
    // The plain file log is written in the local 8-bit code page.
    QFile file(QStringLiteral("logs/log.log"));
    return file.open(QIODevice::ReadOnly) ? fromCp1251(file.readAll()) : QString();
}

// Shows the login dialog, lets its reader poll once (a card lying there before does
// not count), lays the card and lets the dialog take it.
std::function<int(QDialog *)> layCard(FakeCardReader &reader, const QString &code)
{
    // The reader is held by reference and has to outlive the script that keeps this answer; the
    // code is copied.
    return [&reader, code](QDialog *d) {
        d->show();
        WemClock::advance(500);
        reader.presentCard(code);
        WemClock::advance(500);
        // A dialog still open did not take the card, so it is answered as cancelled and the login
        // can end. A dialog that closed itself gives its own result.
        return d->isVisible() ? int(QDialog::Rejected) : d->result();
    };
}

// An extended store whose connect answers when the test says, as a store behind a
// server does; as the real store, it never answers once the asker is gone.
class HeldUserExStore : public FakeUserExStore
{
public:
    // Counts the requests to connect, so a test can tell one login from two running side by side.
    int connectAsks = 0;

    // Keeps the callback instead of calling it. From here the login is suspended until answer() is
    // called; a second request would replace the callback held.
    void connectUserDbLater(QObject *context, std::function<void(bool connected)> done) override
    {
        ++connectAsks;
        m_context = context;
        m_done = std::move(done);
    }
    bool isHolding() const { return bool(m_done); }
    // Lets the held login go on. The callback runs inside this call, so whatever the login shows
    // or changes without a further wait has happened on return.
    void answer(bool connected)
    {
        // The member is emptied before the call, so isHolding() is already false while the
        // callback runs, and a second answer() finds nothing to call.
        const std::function<void(bool)> done = std::exchange(m_done, {});
        // The pointer to the asker clears itself when that object is deleted; the callback is then
        // dropped without being called, because it may refer to the dead object.
        if (!m_context || !done)
            return;
        // Sets the result before asking for it, so the value handed to the login comes from the
        // store's own connect and not from the test directly.
        connectSucceeds = connected;
        done(connectUserDb());
    }

private:
    QPointer<QObject> m_context;
    std::function<void(bool)> m_done;
};

} // namespace

// The tests share one pattern: build a Station, script its stores and switches, start it, queue
// the answers to the expected windows in a ModalScript, then run the login. The answers must be
// queued first, since the windows open and close inside the login call.
class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The log folder and logger.ini are relative to the working directory, and both have to be
        // there before the logger is started below.
        QVERIFY(QDir().mkpath("logs"));
        QFile ini("logger.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[INFO]\nVisualProject=1\n[WARN]\nVisualProject=1\n");
        // Closing writes the buffered text to disk before the logger starts.
        ini.close();
        initClassLogger("./logs/");
    }

    // Runs after each data row. Objects whose deletion was only posted are destroyed first, so
    // that none of them is carried into the next row.
    void cleanup()
    {
        deletePostedObjects();
        QFile::remove("logs/log.log");
    }

    // --- classic ---

    void classicLogin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // The result the login dialog returns, kept apart from the typed password so that a
        // cancelled dialog can be tried with the right one.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        // The kind the user must have afterwards: 1 after a classic login, 0 when nobody is logged
        // in.
        QTest::addColumn<int>("kind");

        QTest::newRow("right password") << "Иванов" << "секрет" << int(QDialog::Accepted) << "" << 1;
        // Differs from the stored password by the case of the first letter alone, so the
        // comparison has to be case-sensitive.
        QTest::newRow("wrong password") << "Иванов" << "Секрет" << int(QDialog::Accepted) << "Неправильный пароль!" << 0;
        QTest::newRow("empty password") << "Иванов" << "" << int(QDialog::Accepted) << "Неправильный пароль!" << 0;
        // The password is right, but the dialog is rejected: the result of the dialog decides, and
        // the text differs from the one for a wrong password.
        QTest::newRow("cancelled") << "Иванов" << "секрет" << int(QDialog::Rejected) << "Пользователь не найден" << 0;
    }
    void classicLogin()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(int, kind);

        Station station;
        // Added in reverse alphabetical order, so the sorted list expected below cannot come from
        // the order of adding.
        station.messages.users.addScriptedUser("Петров", 2, "п");
        // The numbers in braces are this user's rights; the checks below expect SET_PARAMETERS to
        // be granted by them and ADMIN not.
        station.messages.users.addScriptedUser("Иванов", 5, "секрет", {3, 4, 20});
        station.start();
        ModalScript modals;
        QStringList offered;
        // Runs while the dialog is open, inside loginNow(). It notes the names offered before
        // typing, and may hold the locals by reference because they outlive that call.
        modals.answer([&](QDialog *d) {
            auto *users = d->findChild<QComboBox *>();
            for (int i = 0; i < users->count(); ++i)
                offered << users->itemText(i);
            return typeLogin(name, password, answer)(d);
        });
        // A refused login shows one more window after the dialog. Its answer is queued only for
        // those rows, so the check for pending answers holds in both cases.
        if (!message.isEmpty())
            modals.answer(1);
        station.loginNow();

        QCOMPARE(offered, QStringList({"Иванов", "Петров"}));
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(station.user()->kind, kind);
        QCOMPARE(station.screens->isActive(), kind != 0);
        // Checked for the refused rows too: the work place gets its id before the user is known.
        QCOMPARE(station.screens->placeId(), 7);
        if (kind) {
            QCOMPARE(station.user()->name, QString("Иванов"));
            QCOMPARE(station.user()->id, 5);
            QVERIFY(station.user()->isPermitted(WemUser::SET_PARAMETERS, QString()));
            QVERIFY(!station.user()->isPermitted(WemUser::ADMIN, QString()));
            QCOMPARE(station.screens->lastUser(), QString("Иванов"));
            // Exactly one record is expected, so the first one examined below is the login itself.
            QCOMPARE(station.journalKinds(), QStringList({"Вход в систему"}));
            const FakeMessageStore::SavedText &record = station.messages.savedTexts.first();
            QCOMPARE(record.objectName, QString("Иванов"));
            QCOMPARE(record.userId, 5);
            QCOMPARE(record.placeId, 7);
            QCOMPARE(record.textColor, 0);
            QCOMPARE(record.backColor, 16744703);
            QCOMPARE(station.controller()->state(), int(ProcessController::Working));
        } else {
            QCOMPARE(modals.seen().last().text, message);
            // Untitled by the caller: titled by its kind, not by the desktop with "wem".
            QCOMPARE(modals.seen().last().title, QString("Внимание"));
            QVERIFY(station.messages.savedTexts.isEmpty());
            // Nobody logged in: the controller closes the connections.
            WemClock::advance(3000);
            QCOMPARE(station.controller()->state(), int(ProcessController::Idle));
        }
        // Whatever happened, the store was told the work is done.
        QCOMPARE(station.messages.users.calls.last(), QString("noOperation"));
        // Every string contains the empty string, so for the row with no password a control
        // character stands in for it; otherwise that row would fail whatever the log holds.
        QVERIFY(!mainLog().contains(password.isEmpty() ? QString("\x01") : password));
    }

    // Each row names one breakage, which the test turns into a state of the stores. In these rows
    // the title is "WEM" when a reason follows the message on a second line, and a bare number
    // when there is none.
    void classicLoginFailures_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");

        // The message for a failed work place look-up; here the name hides the file-wide constant.
        const QString place = QStringLiteral("Ошибка запроса id рабочего места!");
        QTest::newRow("no database linked") << "unlinked" << place << "1";
        // The work place is looked up before the users: when the message database did not
        // open, this box is the one the operator reads, and it names the database and why.
        QTest::newRow("database closed") << "closed" << place + "\n" + FakeUserStore().notOpenedText << "WEM";
        QTest::newRow("database closed, no reason given") << "closed silently" << place << "2";
        QTest::newRow("work place lookup unanswered") << "places silent" << place + "\n" + FakeUserStore().silentText
                                                      << "WEM";
        QTest::newRow("work place lookup fails, no reason given") << "places" << place << "3";
        // A store that is not active says which database and why, in a box titled as the
        // login's others, not by a bare number.
        QTest::newRow("user store closed") << "users closed"
                                           << "Ошибка запроса списка пользователей!\n" + FakeUserStore().notOpenedText
                                           << "WEM";
        QTest::newRow("no users") << "no users" << "Ошибка запроса списка пользователей!" << "3";
        QTest::newRow("linked object is no user store") << "no user store"
                                                        << "Ошибка запроса списка пользователей!" << "1";
    }
    // The login has to stop at the first failure: one box with the expected text and title, no
    // login dialog, nobody logged in and nothing in the journal.
    void classicLoginFailures()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, message);
        QFETCH(QString, caption);

        Station station;
        // A message store handed over as the user store in one row: the link then leads to an
        // object, but of the wrong sort.
        FakeMessageStore journalOnly;
        station.messages.users.addScriptedUser("Иванов", 5, "");
        if (breakage == "unlinked") {
            station.screens->setUserInfoProvider(WemLink());
        } else if (breakage == "closed") {
            // As a provider: its users live in the message database and close with it.
            station.messages.active = false;
            station.messages.users.active = false;
        } else if (breakage == "closed silently") {
            // Unlike the row above, the user store stays active, so it has no reason to give; the
            // message then stands alone and the title is "2".
            station.messages.active = false;
        } else if (breakage.startsWith("places")) {
            // Matches both "places" and "places silent". The look-up fails in both, and the second
            // also gets a text saying that no answer came.
            station.messages.placesFail = true;
            if (breakage == "places silent")
                station.messages.placesNoAnswer = FakeUserStore().silentText;
        } else if (breakage == "users closed") {
            station.messages.users.active = false;
        } else if (breakage == "no users") {
            // Takes out the user added above, so the store answers properly but with an empty
            // list.
            station.messages.users.users.clear();
        } else if (breakage == "no user store") {
            station.screens->setUserInfoProvider(&journalOnly);
        }
        station.start();
        ModalScript modals;
        // One answer is enough: a failure at the work place must not be followed by a second box
        // about the users.
        modals.answer(1);
        station.loginNow();

        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, message);
        QCOMPARE(modals.seen().first().title, caption);
        QCOMPARE(station.user()->kind, 0);
        QVERIFY(!station.screens->isActive());
        QVERIFY(station.messages.savedTexts.isEmpty());
    }

    // The automatic login works once per name: it needs no window, uses the name up, and the next
    // login asks again.
    void oneAutomaticLoginByName()
    {
        Station station({{"AutoLoginUserName", "Оператор"}});
        station.messages.users.addScriptedUser("Оператор", 3, "");
        station.start();
        // The screens are active straight after the start, before anyone has logged in; it is a
        // refused login or a logout that leaves them inactive.
        QVERIFY(station.screens->isActive());
        {
            // Without queued answers this script serves as a check that no window opened. Its
            // scope ends before the next script is made.
            ModalScript none;
            // Time enough for the run to reach its login by itself; loginNow() is not called here.
            WemClock::advance(3500);
            QCOMPARE(none.seen().size(), 0);
        }
        QCOMPARE(station.user()->kind, 1);
        QCOMPARE(station.user()->name, QString("Оператор"));
        // The name is cleared by the login. If it stayed, the login after the logout would let the
        // same user in again without asking.
        QCOMPARE(station.screens->autoLoginUserName(), QString());

        station.screens->logout();
        QCOMPARE(station.journalKinds(), QStringList({"Вход в систему", "Выход из системы"}));
        QCOMPARE(station.messages.savedTexts.last().userId, 3);
        QCOMPARE(station.messages.savedTexts.last().placeId, 7);
        QCOMPARE(station.user()->kind, 0);
        // Gives the controller time to close its connections after the logout, before the next
        // login starts.
        WemClock::advance(3000);

        // The second time the dialog asks.
        ModalScript modals;
        modals.answer(typeLogin("Оператор", ""));
        station.loginNow();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(station.user()->kind, 1);
    }

    // With the message database switched off and no user store linked, the login makes up a user
    // named "?" with id 1 who passes even the ADMIN check. Neither login nor logout opens a window
    // or writes a record.
    void withoutMessageDatabaseAFixedUserHoldsEveryRight()
    {
        Station station;
        station.screens->setDontUseMessDB(true);
        station.screens->setUserInfoProvider(WemLink());
        station.start();
        ModalScript none;
        station.loginNow();
        QCOMPARE(station.user()->kind, 1);
        QCOMPARE(station.user()->name, QString("?"));
        QCOMPARE(station.user()->id, 1);
        QVERIFY(station.screens->checkRight(WemUser::ADMIN, "Админ"));
        station.screens->logout();
        QCOMPARE(station.user()->kind, 0);
        QVERIFY(station.messages.savedTexts.isEmpty());
        QCOMPARE(none.seen().size(), 0);
    }

    // The dialog is modal, yet the project's refresh has to run on under it. The probe counts
    // refreshes, and the clock is moved while the dialog is open.
    void theRefreshGoesOnWhileTheLoginDialogIsOpen()
    {
        Station station;
        auto *probe = new RefreshProbe(2);
        station.root->addChild(probe);
        station.messages.users.addScriptedUser("Иванов", 5, "секрет");
        station.start();
        // Both counts start at -1, so the check for zero or more also proves that the dialog was
        // shown and the code in it ran.
        int before = -1;
        int during = -1;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            before = probe->refreshCount;
            WemClock::advance(5000);
            during = probe->refreshCount;
            return typeLogin("Иванов", "секрет")(d);
        });
        station.loginNow();
        QCOMPARE(station.user()->kind, 1);
        QVERIFY(before >= 0);
        // Five seconds of the test clock must bring at least four refreshes; for example, a count
        // of 3 on opening has to be 7 or more afterwards.
        QVERIFY2(during >= before + 4, qPrintable(QString("%1 -> %2").arg(before).arg(during)));
        QCOMPARE(station.controller()->state(), int(ProcessController::Working));
    }

    // The own work place is looked up with leave to add it, the additional ones without. A known
    // name gives its id and an unknown one gives -1, so the two names below become 9 and -1, in
    // the order they were set.
    void additionalWorkPlacesAreLookedUpWithoutAddingThem()
    {
        Station station;
        station.messages.places.insert("Склад", 9);
        station.messages.users.addScriptedUser("Иванов", 5, "");
        station.start();
        // The work places set them once the settings are read.
        station.screens->setExtPlaceNames({"Склад", "Неизвестное"});
        ModalScript modals;
        modals.answer(typeLogin("Иванов", ""));
        station.loginNow();
        QCOMPARE(station.screens->extPlaceIds(), QList<int>({9, -1}));
        QVERIFY(!station.messages.places.contains("Неизвестное"));
        QCOMPARE(station.messages.placeLookups.first().name, place);
        // The first look-up is the project's own place, the last one an additional place; the flag
        // has to differ between them.
        QVERIFY(station.messages.placeLookups.first().create);
        QVERIFY(!station.messages.placeLookups.last().create);
    }

    // --- extended ---

    void extendedLoginByPasswordCreatesAMirrorNobodyCanUse()
    {
        // The user comes from the extended store, but journal records need an id in the message
        // database, so the login adds a row of the same name there. The test covers making that
        // row, its refusal in a classic login and its reuse in a second extended one.
        Station station;
        station.screens->setUseUserEx(true);
        station.screens->setLogUserEx(true);
        // The place is a mask: "Вес*" fits the work place "Весовая", so this user is offered. The
        // next one is bound to "Склад" and must be missing from the list.
        station.userEx.addScriptedUser(40, "Сидоров", "тайна42", "Вес*", {"AB12"});
        station.userEx.addScriptedUser(41, "Склад", "x", "Склад");
        station.userEx.setPrivileges(40, {allowAll()});
        station.userEx.addScriptedCardConfirm("*", "Пуск*");
        // Takes id 5 in the message database, so the mirror row can be told from a user who was
        // there before.
        station.messages.users.addScriptedUser("Иванов", 5, "");
        station.start();

        ModalScript modals;
        QStringList offered;
        modals.answer([&](QDialog *d) {
            auto *users = d->findChild<QComboBox *>();
            for (int i = 0; i < users->count(); ++i)
                offered << users->itemText(i);
            // The wrong password comes first. The dialog is then shown again with no message box
            // between, hence two windows seen in all.
            return typeLogin("Сидоров", "неверный")(d);
        });
        modals.answer(typeLogin("Сидоров", "тайна42"));
        station.loginNow();

        QCOMPARE(offered, QStringList({"Сидоров"}));
        QCOMPARE(modals.seen().size(), 2);
        WemUser *user = station.user();
        QCOMPARE(user->kind, 2);
        QCOMPARE(user->name, QString("Сидоров"));
        QCOMPARE(user->place, place);
        QVERIFY(user->logChecks);
        QCOMPARE(user->cardCodes(), WemUserCardList({"AB12"}));
        QCOMPARE(user->cardConfirmList().size(), 1);
        QVERIFY(user->isPermitted(WemUser::NOT_CHECK, "Стоп"));
        // The extended store is connected for the login alone and has to be released once it is
        // over.
        QVERIFY(!station.userEx.isConnected());

        // The mirror row: a new id in the message database, and a password that is
        // neither empty nor the user's own.
        FakeUserStore::User *mirror = station.messages.users.user(user->id);
        QVERIFY(mirror);
        QCOMPARE(mirror->name, QString("Сидоров"));
        QVERIFY(user->id != 5);
        QCOMPARE(mirror->password.size(), 64);
        QVERIFY(mirror->password != "тайна42");
        QVERIFY(mirror->info.isEmpty());
        QCOMPARE(station.messages.savedTexts.size(), 1);
        QCOMPARE(station.messages.savedTexts.first().userId, user->id);
        QCOMPARE(station.messages.savedTexts.first().placeId, 7);

        // A classic login of that name with an empty password is refused.
        station.screens->logout();
        // The connections must close after the logout before another login is tried.
        WemClock::advance(3000);
        station.screens->setUseUserEx(false);
        ModalScript classic;
        classic.answer(typeLogin("Сидоров", ""));
        // Answers the message about the wrong password, which the classic login shows in a box.
        classic.answer(1);
        station.loginNow();
        QCOMPARE(classic.seen().last().text, QString("Неправильный пароль!"));
        QCOMPARE(station.user()->kind, 0);

        // A second extended login finds the mirror and adds no other.
        WemClock::advance(3000);
        // Counted with the mirror already in place, so an equal count after the next login means
        // the row was found again.
        const int users = station.messages.users.users.size();
        station.screens->setUseUserEx(true);
        ModalScript again;
        again.answer(typeLogin("Сидоров", "тайна42"));
        station.loginNow();
        QCOMPARE(station.user()->kind, 2);
        QCOMPARE(station.messages.users.users.size(), users);
        QVERIFY(!mainLog().contains("тайна42"));
    }

    // An unknown card brings the dialog back, and the second card logs its owner in. The reader
    // gives lower case while the store holds capitals, so the match also depends on the code being
    // converted.
    void extendedLoginByCard()
    {
        Station station;
        station.screens->setUseUserEx(true);
        station.screens->setLogUserEx(true);
        // An empty place mask does not bind the user to a place: he can log in here at "Весовая".
        station.userEx.addScriptedUser(40, "Сидоров", "пароль", "", {"AB12CD34"});
        station.start();

        ModalScript modals;
        // This code belongs to nobody, yet its reading must still be recorded in the card log.
        modals.answer(layCard(station.reader, "ffee0099"));
        modals.answer(layCard(station.reader, "ab12cd34"));
        station.loginNow();

        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(station.user()->kind, 2);
        QCOMPARE(station.user()->name, QString("Сидоров"));
        // Both reads went to the card log, in capitals.
        QCOMPARE(station.userEx.cardLog.size(), 2);
        QCOMPARE(station.userEx.cardLog[0].code, QString("FFEE0099"));
        QCOMPARE(station.userEx.cardLog[1].code, QString("AB12CD34"));
        QCOMPARE(station.userEx.cardLog[1].place, place);
        // The logs name the cards only by their last characters.
        const QString logs = mainLog() + fileLog();
        // All but the last two characters are masked: "FFEE0099" appears as "******99".
        QVERIFY(logs.contains("******99"));
        QVERIFY(logs.contains("******34"));
        // Looks for the full codes in both cases, and for their last six characters as read, so a
        // mask that hid only the first two would be noticed as well.
        for (const QString &code : {"ffee0099", "FFEE0099", "ab12cd34", "AB12CD34", "ee0099", "12cd34"})
            QVERIFY2(!logs.contains(code), qPrintable(code));
    }

    // The log carries the same message as the box in one line: a reason follows after a space
    // instead of a line break, and a numeric title follows in brackets, as in "(2)".
    void extendedLoginFailures_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        // What the log says of it; empty: nothing is checked.
        QTest::addColumn<QString>("logged");

        const QString silent = FakeUserExStore().silentText;
        QTest::newRow("no user store") << "unlinked" << "Не определена база прав пользователей!" << "WEM" << "";
        QTest::newRow("cannot connect") << "connect" << "Ошибка запроса списка пользователей!" << "2"
                                        << "Ошибка запроса списка пользователей! (2)";
        // The server is named, and the box titled as the login's others.
        QTest::newRow("connect unanswered") << "silent" << "Ошибка запроса списка пользователей!\n" + silent << "WEM"
                                            << "Ошибка запроса списка пользователей! " + silent;
        QTest::newRow("nobody at this place") << "place" << "Ошибка запроса списка пользователей!" << "3"
                                              << "Ошибка запроса списка пользователей! (3)";
    }
    // Each breakage stops the login before its dialog: one box is shown, nobody is logged in, and
    // the store is not left connected.
    void extendedLoginFailures()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(QString, logged);

        Station station;
        station.screens->setUseUserEx(true);
        // In the "place" row the one user is bound to another work place, so the store connects
        // and answers but has nobody to offer.
        station.userEx.addScriptedUser(40, "Сидоров", "пароль", breakage == "place" ? "Склад" : "");
        if (breakage == "unlinked")
            station.screens->setUserEx(WemLink());
        if (breakage == "connect")
            station.userEx.connectSucceeds = false;
        if (breakage == "silent")
            station.userEx.silentOperations << "connectUserDb";
        station.start();
        // The main log still holds the text of earlier tests. The check below reads from this
        // position on, so the same message logged by an earlier row cannot satisfy it.
        const int logSize = mainLog().size();
        ModalScript modals;
        modals.answer(1);
        station.loginNow();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, message);
        QCOMPARE(modals.seen().first().title, caption);
        QCOMPARE(station.user()->kind, 0);
        QVERIFY(!station.screens->isActive());
        QVERIFY(!station.userEx.isConnected());
        if (!logged.isEmpty())
            QVERIFY2(mainLog().mid(logSize).contains(logged), qPrintable(mainLog().mid(logSize)));
    }

    // The last two rows answer with a successful connect although the login is no longer wanted:
    // no window may open and nobody may be logged in.
    void theExtendedLoginGoesOnWhenTheStoreAnswersItsConnect_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("connected");
        // The windows expected in order: the login dialog by its class name, any other window by
        // its text.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("kind");

        const QStringList dialog{"LoginDialog"};
        QTest::newRow("connected") << "" << true << dialog << 2;
        QTest::newRow("not connected") << "" << false << QStringList{"Ошибка запроса списка пользователей!"} << 0;
        QTest::newRow("logged out meanwhile") << "logout" << true << QStringList() << 0;
        QTest::newRow("project deleted meanwhile") << "delete" << true << QStringList() << 0;
    }
    // The login is caught between asking the store to connect and getting the answer. In that gap
    // the project is left alone, logged out or deleted, and then the answer arrives.
    void theExtendedLoginGoesOnWhenTheStoreAnswersItsConnect()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, connected);
        QFETCH(QStringList, shown);
        QFETCH(int, kind);

        // Declared before the station, so it is destroyed after it and the project's link to it
        // stays valid to the end.
        HeldUserExStore store;
        store.addScriptedUser(40, "Сидоров", "тайна42");
        store.setPrivileges(40, {allowAll()});
        Station station;
        station.screens->setUseUserEx(true);
        station.screens->setUserEx(&store);
        station.start();
        // Becomes null when the project is deleted, while the plain pointer in the station does
        // not; the end of the test relies on this.
        QPointer<VisualProject> screens(station.screens);
        ModalScript modals;
        station.screens->login();
        WemClock::advance(3500);
        QCOMPARE(store.connectAsks, 1);
        QVERIFY(store.isHolding());
        // No window may open while the answer is awaited, though the login already counts as
        // running.
        QVERIFY(modals.seen().isEmpty());
        QVERIFY(station.screens->isLoginRunning());
        // The controller reports again while the store has not answered: still one login.
        emit station.controller()->allServersConnected();
        WemClock::advance(1000);
        QCOMPARE(store.connectAsks, 1);

        if (meanwhile == "logout")
            station.screens->logout();
        else if (meanwhile == "delete")
            delete station.root.data();
        // An answer is queued only where a window is due; the rows with a logout or a deletion
        // expect none.
        if (shown == QStringList{"LoginDialog"})
            modals.answer(typeLogin("Сидоров", "тайна42"));
        else if (!shown.isEmpty())
            modals.answer(1);
        // The rest of the login, its dialog included, runs inside this call, so the clock need not
        // be moved before the checks.
        store.answer(connected);

        QStringList seen;
        for (const ModalScript::Seen &window : modals.seen())
            seen << (window.className == "LoginDialog" ? window.className : window.text);
        QCOMPARE(seen, shown);
        // Holds for every row: a finished login lets the connection go, and an answer that comes
        // too late must not leave one open.
        QVERIFY(!store.isConnected());
        // After the deletion the station's pointer to the project leads nowhere, so the checks
        // below must not be reached.
        if (!screens)
            return;
        QVERIFY(!station.screens->isLoginRunning());
        QCOMPARE(station.user()->kind, kind);
        QCOMPARE(station.screens->isActive(), kind != 0);
        QCOMPARE(station.messages.savedTexts.size(), kind != 0 ? 1 : 0);
    }

    // A store that gives no answer where the login waits for one: the login is refused,
    // and the operator reads that the users' database does not answer, never that the
    // password was wrong or the card unknown. Nobody is let in without the rights that
    // could not be read, and no mirror user is made for a look-up that got no answer.
    void aStoreThatDidNotAnswerIsNotTakenForAWrongPassword_data()
    {
        // Chooses the login tried: the extended one, or the classic one against the message
        // database.
        QTest::addColumn<bool>("extended");
        QTest::addColumn<bool>("byCard");
        // The message database's user store falls silent, or the extended one.
        QTest::addColumn<bool>("messagesSilent");
        // The name of the one store operation that gives no answer; the rest of the store works as
        // usual.
        QTest::addColumn<QString>("operation");
        // What the operator reads before the store's text.
        QTest::addColumn<QString>("before");
        const QString none;
        QTest::newRow("classic, the users' list")
            << false << false << true << "getUsers" << "Ошибка запроса списка пользователей!\n";
        QTest::newRow("classic, the password check") << false << false << true << "isUserPasswordCorrect" << none;
        QTest::newRow("classic, the rights") << false << false << true << "getUserPrivileges" << none;
        QTest::newRow("extended, the password check") << true << false << false << "isUserPasswordCorrect" << none;
        QTest::newRow("extended, the card's look-up") << true << true << false << "getUserIdByCardCode" << none;
        QTest::newRow("extended, the rights") << true << false << false << "getUserPrivileges" << none;
        // The extended store has already accepted the user here; it is the message database that
        // falls silent while his mirror row is looked for.
        QTest::newRow("extended, the mirror user's look-up")
            << true << false << true << "getUserId" << "Ошибка синхронизации информации о пользователе!\n";
    }
    // Both users type their right password or lay their own card, so the silent operation is the
    // one reason for the refusal.
    void aStoreThatDidNotAnswerIsNotTakenForAWrongPassword()
    {
        QFETCH(bool, extended);
        QFETCH(bool, byCard);
        QFETCH(bool, messagesSilent);
        QFETCH(QString, operation);
        QFETCH(QString, before);

        Station station;
        station.screens->setUseUserEx(extended);
        FakeUserStore &users = station.messages.users;
        users.addScriptedUser("Иванов", 5, "секрет", {4});
        station.userEx.addScriptedUser(40, "Сидоров", "пароль", "", {"AB12CD34"});
        station.userEx.setPrivileges(40, {allowAll()});
        if (messagesSilent)
            users.silentOperations << operation;
        else
            station.userEx.silentOperations << operation;
        // The text the operator has to read: an optional message about the step, then the text of
        // the store that was silent.
        const QString told = before + (messagesSilent ? users.silentText : station.userEx.silentText);
        station.start();
        // The boards' texts as the operator reads them while they pause.
        QStringList boards;
        WemTimer sampler;
        // A board is gone again by the time loginNow() returns, so its text has to be caught while
        // the login runs. A text is noted when it differs from the last one, so a board seen in
        // several samples gives one entry.
        connect(&sampler, &WemTimer::timeout, this, [&] {
            for (QWidget *widget : QApplication::allWidgets()) {
                auto *board = qobject_cast<VisInfoBoard *>(widget);
                if (board && board->isVisible() && (boards.isEmpty() || boards.last() != board->textLabel()->text()))
                    boards << board->textLabel()->text();
            }
        });
        sampler.start(50);
        ModalScript modals;
        // With the users' list silent no login dialog opens, so no typed login is queued and the
        // closing answer below is the first one used.
        if (byCard)
            modals.answer(layCard(station.reader, "ab12cd34"));
        else if (operation != QLatin1String("getUsers"))
            modals.answer(typeLogin(extended ? "Сидоров" : "Иванов", extended ? "пароль" : "секрет"));
        // The extended dialog shown again is given up; the classic login's message is closed.
        modals.answer(extended ? int(QDialog::Rejected) : 1);
        station.loginNow();
        sampler.stop();

        QCOMPARE(station.user()->kind, 0);
        QVERIFY(!station.screens->isLoginRunning());
        // The extended login reports on a board and shows its dialog again, while the classic one
        // reports in a message box; the text is therefore looked for in different places.
        if (extended) {
            QCOMPARE(modals.seen().size(), 2);
            QVERIFY2(boards.contains(told), qPrintable(boards.join("|")));
        } else {
            QCOMPARE(modals.seen().last().text, told);
            QCOMPARE(modals.seen().last().title,
                     operation == QLatin1String("getUsers") ? QStringLiteral("WEM") : QStringLiteral("Внимание"));
        }
        // The boards must not blame the password or the user for a store that gave no answer.
        for (const QString &wrong : {QStringLiteral("Неправильный пароль!"), QStringLiteral("Пользователь не найден")})
            QVERIFY2(!boards.contains(wrong), qPrintable(boards.join("|")));
        // A look-up without an answer does not mean that the name is missing; adding a user on the
        // strength of it could make a double.
        QVERIFY(!users.calls.contains("addUser Сидоров"));
        QVERIFY(station.messages.savedTexts.isEmpty());
    }

    // The refused login is in the log, naming the user.
    void aMirrorThatCannotBeMadeFailsTheLogin()
    {
        Station station;
        station.screens->setUseUserEx(true);
        station.userEx.addScriptedUser(40, "Сидоров", "пароль");
        // The message database gives no id for a name, so adding the user does not help: the call
        // is made, as checked below, but the login still has no id to use and is refused.
        station.messages.users.canLookUpIds = false;
        station.start();
        const QString refused =
            QStringLiteral("Пользователь Сидоров не найден в базе сообщений и не добавлен в неё: вход не выполнен");
        // Counted before the login because the main log is kept between tests; afterwards there
        // must be exactly one more.
        const int refusedBefore = mainLog().count(refused);
        ModalScript modals;
        modals.answer(typeLogin("Сидоров", "пароль"));
        // The failure shows the dialog again; the operator gives up.
        modals.answer(int(QDialog::Rejected));
        station.loginNow();
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(station.user()->kind, 0);
        QVERIFY(!station.screens->isActive());
        QVERIFY(station.messages.savedTexts.isEmpty());
        QVERIFY(station.messages.users.calls.contains("addUser Сидоров"));
        QVERIFY(!station.userEx.isConnected());
        QCOMPARE(mainLog().count(refused), refusedBefore + 1);
    }

    // A new login takes the place of the present user only when it succeeds. A wrong password
    // leaves Иванов logged in and the screens active.
    void aFailedLoginKeepsTheUserLoggedInBefore()
    {
        Station station;
        station.messages.users.addScriptedUser("Иванов", 5, "секрет");
        station.start();
        ModalScript first;
        first.answer(typeLogin("Иванов", "секрет"));
        station.loginNow();
        QCOMPARE(station.user()->kind, 1);

        ModalScript second;
        second.answer(typeLogin("Иванов", "нет"));
        second.answer(1);
        // The same signal that starts a login after the connections are made; raised here while a
        // user is logged in, it brings up the dialog again.
        emit station.controller()->allServersConnected();
        // Moves no time on, but lets work that is already due run.
        WemClock::advance(0);
        QCOMPARE(second.seen().size(), 2);
        QCOMPARE(station.user()->kind, 1);
        QVERIFY(station.screens->isActive());
    }

    // The pause exists in the extended login alone here, so there is no classic row for it.
    void aProjectStoppedDuringTheLoginEndsIt_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<bool>("inThePause");
        QTest::newRow("classic, in the login dialog") << false << false;
        QTest::newRow("extended, in the login dialog") << true << false;
        QTest::newRow("extended, in the pause of the login board") << true << true;
    }
    void aProjectStoppedDuringTheLoginEndsIt()
    {
        // The run ends (the project is deleted) while the login waits for the operator or
        // pauses on its board: the login touches nothing of it afterwards.
        QFETCH(bool, extended);
        QFETCH(bool, inThePause);
        Station station;
        station.screens->setUseUserEx(extended);
        station.userEx.addScriptedUser(40, "Сидоров", "тайна42", "Вес*", {});
        station.userEx.setPrivileges(40, {allowAll()});
        // The same name and password exist in both stores, so one typed answer serves the classic
        // and the extended rows.
        station.messages.users.addScriptedUser("Сидоров", 5, "тайна42");
        station.start();
        QPointer<VisualProject> screens(station.screens);
        // Owns the delayed deletion below. It is not part of the project, so the timer does not
        // depend on what it deletes.
        QObject timers;
        ModalScript modals;
        modals.answer([&](QDialog *d) {
            // Fires 50 ms after the dialog was answered, when the login is already pausing on its
            // board.
            if (inThePause)
                WemTimer::singleShot(50, &timers, [&] { delete station.root.data(); });
            else
                delete station.root.data();
            // The dialog is still used after the project is deleted, so it must not belong to the
            // project.
            return typeLogin("Сидоров", "тайна42")(d);
        });
        station.screens->login();
        WemClock::advance(3500);
        QVERIFY(screens.isNull());
        QCOMPARE(modals.seen().size(), 1);
        // The stores belong to the station and not to the deleted project, so they can still be
        // read.
        QVERIFY(station.messages.savedTexts.isEmpty());
    }

    // The run ends while the operator reads why the work place was not found: the login
    // touches nothing of the project afterwards (a read of it shows under valgrind).
    void aProjectStoppedDuringTheWorkPlaceBoxEndsTheLogin()
    {
        Station station;
        station.messages.placesFail = true;
        station.messages.placesNoAnswer = FakeUserStore().silentText;
        station.start();
        QPointer<VisualProject> screens(station.screens);
        ModalScript modals;
        modals.answer([&](QDialog *) {
            // The project goes while the box is open; the login gets its answer of 1 only
            // afterwards and must notice on return that its project is gone.
            delete station.root.data();
            return 1;
        });
        station.loginNow();
        QVERIFY(screens.isNull());
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, "Ошибка запроса id рабочего места!\n" + FakeUserStore().silentText);
        QVERIFY(station.messages.savedTexts.isEmpty());
    }

    // Covers both ways out, logout and the confirmed exit, each with and without a user store.
    void logoutWithNobodyLoggedInJournalsNothing_data()
    {
        QTest::addColumn<bool>("withStore");
        QTest::addColumn<bool>("viaExit");
        QTest::newRow("logout") << true << false;
        QTest::newRow("logout without a store") << false << false;
        QTest::newRow("exit") << true << true;
        QTest::newRow("exit without a store") << false << true;
    }
    // With nobody logged in there is no logout to record. Nothing may be written, and the missing
    // store must not be reported as an error.
    void logoutWithNobodyLoggedInJournalsNothing()
    {
        QFETCH(bool, withStore);
        QFETCH(bool, viaExit);
        Station station;
        if (!withStore)
            station.screens->setUserInfoProvider(WemLink());
        station.start();
        ModalScript modals;
        if (viaExit) {
            // Confirms the exit question; 2 is the answer for "yes".
            modals.answer(2);
            station.screens->exitRequest();
        } else {
            station.screens->logout();
        }
        // Only the exit question: no "Ошибка записи сообщения!" without a store.
        QCOMPARE(modals.seen().size(), viaExit ? 1 : 0);
        QVERIFY(station.messages.savedTexts.isEmpty());
        QCOMPARE(station.user()->kind, 0);
    }

    // --- exit ---

    void exitRequest_data()
    {
        // The result of the question box. Of the three values only 2 ends the run; closing the box
        // counts as a refusal, like "no".
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << 2;
        QTest::newRow("no") << 3;
        QTest::newRow("closed") << 0;
    }
    // A confirmed exit logs the user out, records it and ends the run. Any other answer leaves the
    // user, the journal and the run as they were.
    void exitRequest()
    {
        QFETCH(int, answer);
        Station station;
        station.messages.users.addScriptedUser("Иванов", 5, "");
        station.start();
        {
            // The login has its own script in its own scope, so the one below sees nothing but the
            // exit question.
            ModalScript modals;
            modals.answer(typeLogin("Иванов", ""));
            station.loginNow();
        }
        ModalScript modals;
        modals.answer(answer);
        station.screens->exitRequest();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().text, QString("Завершить работу?"));
        QCOMPARE(modals.seen().first().title, QString("Вопрос"));
        const bool confirmed = answer == 2;
        QCOMPARE(station.user()->kind, confirmed ? 0 : 1);
        // One record comes from the login; a confirmed exit adds the one for the logout.
        QCOMPARE(station.journalKinds().size(), confirmed ? 2 : 1);
        if (confirmed) {
            QCOMPARE(station.journalKinds().last(), QString("Выход из системы"));
            // stopRun reached the project root: the run is over and the root goes.
            QVERIFY(!station.controller()->isRunning());
            // The root is not deleted within the exit request but posted for deletion, so the
            // posted deletions are carried out here before the pointer is checked.
            deletePostedObjects();
            QVERIFY(station.root.isNull());
        } else {
            QVERIFY(station.controller()->isRunning());
        }
    }
};

WEM_TEST_MAIN(TestLogin)
#include "tst_login.moc"
