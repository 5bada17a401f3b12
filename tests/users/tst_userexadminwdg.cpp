// The user administration frame on a real extended user store made from our schema file:
// filling and emptying, every action of the three tabs read back from the database, the
// refusals it says, and what happens to bad input, a lost database and a dialog still open
// when the frame empties. Runs embedded and, as users/userexadminwdg@server, through a
// Firebird server.

#include "tests/support/fakecardreader.h"
#include "tests/support/fakeuserexstore.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/clockdrive.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"
#include "tests/support/windowansweredatarefresh.h"
#include "tests/users/userexfixture.h"

#include "core/classlogger.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/workerthreads.h"
#include "users/userexadminwdg.h"
#include "users/userexcardlogdlg.h"
#include "users/userexgroupdlg.h"
#include "users/userexusergroupdlg.h"
#include "users/userexuserinfo.h"
#include "users/userexuserruledlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <functional>

namespace {

// The frame on the fixture's store, with a card reader.
struct AdminFrame
{
    UserExAdminWdg frame;
    FakeCardReader reader;

    // The frame gets bare addresses of the store and the reader, so the fixture has to be opened
    // before this object is made and must outlive it. Nothing connects at this point: the store is
    // first asked to connect by a refresh.
    explicit AdminFrame(UserExDb &db) { frame.setServices(&db.store, &reader); }

    // A refresh while working, and the store's answer to the connect it asked for, which
    // comes from the attach's worker.
    void refresh()
    {
        frame.refresh(true);
        // Waits for the end of the attempt, not for its success, so the tests with a missing
        // database can use it too and then ask isWorking() themselves. A QVERIFY that fails here
        // leaves only this helper: the failure is recorded, but the calling test runs on.
        QVERIFY(wemtest::waitUntil([this] { return !frame.isConnecting(); }));
    }
    // The store's answers to the work an action handed over, which come from its worker.
    void settle() const { QVERIFY(wemtest::waitUntil([this] { return !frame.isBusy(); })); }

    template<class T>
    T *find(const char *name) const
    {
        // The name is the widget's objectName, so the names used in the tests are a contract with
        // the frame. A widget renamed there gives null here and has to be renamed in the tests as
        // well.
        return frame.findChild<T *>(QLatin1String(name));
    }
    QListWidget *list(const char *name) const { return find<QListWidget>(name); }
    QTableWidget *table(const char *name) const { return find<QTableWidget>(name); }
    QLineEdit *edit(const char *name) const { return find<QLineEdit>(name); }
    void press(const char *name) const
    {
        // click() runs the connected slot before it returns and does nothing on a disabled button.
        // Dialogs open during the click or during the wait after it, so their answers must be
        // queued in the ModalScript before the press.
        find<QPushButton>(name)->click();
        settle();
    }

    QStringList texts(const char *name) const
    {
        QStringList result;
        // The texts come in the order of the widget, so a comparison with a list checks the
        // sorting along with the content.
        QListWidget *widget = list(name);
        for (int i = 0; i < widget->count(); ++i)
            result << widget->item(i)->text();
        return result;
    }
    // One row per line, its cells joined by "|".
    QStringList rows(const char *name) const
    {
        QStringList result;
        QTableWidget *widget = table(name);
        for (int r = 0; r < widget->rowCount(); ++r) {
            // A cell without an item counts as empty text, so a line has one field per column
            // whatever the cells hold. A user rule of order 1 on "Пуск*", for all places and
            // allowed, reads "1|Пуск*|*|да".
            QStringList cells;
            for (int c = 0; c < widget->columnCount(); ++c)
                cells << (widget->item(r, c) ? widget->item(r, c)->text() : QString());
            result << cells.join('|');
        }
        return result;
    }
    QString currentUser() const
    {
        QListWidgetItem *item = list("users")->currentItem();
        return item ? item->text() : QString();
    }
    void selectUser(const QString &name) const
    {
        // An unlisted name gives an empty result, whose value(0) is a null pointer, and the list
        // is then left without a current user. Selecting the user who is already current changes
        // nothing, so it does not start another read of him.
        const QList<QListWidgetItem *> found = list("users")->findItems(name, Qt::MatchExactly);
        list("users")->setCurrentItem(found.value(0));
        settle();
    }
    void selectGroup(const QString &name) const
    {
        const QList<QListWidgetItem *> found = list("groups")->findItems(name, Qt::MatchExactly);
        list("groups")->setCurrentItem(found.value(0));
        settle();
    }
    void doubleClick(const char *name, int row) const
    {
        QTableWidget *widget = table(name);
        // The signal is sent by hand instead of by a mouse, so the current cell is set first, as a
        // real double click would have left it. The row goes out as given, even when the table has
        // no such row.
        widget->setCurrentCell(row, 0);
        emit widget->cellDoubleClicked(row, 0);
        settle();
    }
    void selectRow(const char *name, int row) const { table(name)->setCurrentCell(row, 0); }
};

// Fills a dialog of the expected class and answers it; any other dialog is rejected.
template<class D>
std::function<int(QDialog *)> fill(std::function<void(D *)> how, int result = QDialog::Accepted)
{
    // The lambda runs later, when the dialog is open, so it keeps its own copies of the function
    // and the result. Whatever the function itself captured by reference must still be alive then.
    return [how, result](QDialog *d) {
        // The cast also checks the class: if another dialog takes this answer, it is not touched
        // and is rejected. The int() around the rejection is needed because both returns must have
        // the same type for the lambda's return type to be deduced.
        auto *dialog = qobject_cast<D *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        how(dialog);
        return result;
    };
}

// Lets the test act on a dialog of the expected class, which then ends itself (its
// result is the answer); any other dialog is rejected.
template<class D>
std::function<int(QDialog *)> act(std::function<void(D *)> how)
{
    return [how](QDialog *d) {
        auto *dialog = qobject_cast<D *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        // The result is cleared first, so that it is non-zero afterwards only if the test's steps
        // ended the dialog. If the steps leave it open, 0 is returned, which equals
        // QDialog::Rejected.
        dialog->setResult(0);
        how(dialog);
        return dialog->result();
    };
}

// The card log dialog reads its log from the store as it opens: the test acts on it once
// the log has come.
std::function<int(QDialog *)> actOnLog(std::function<void(UserExCardLogDlg *)> how)
{
    return act<UserExCardLogDlg>([how](UserExCardLogDlg *d) {
        // If the log does not come in time, QVERIFY leaves this inner lambda: the test's steps are
        // not run, the result stays 0 and the dialog is rejected, so the wait for the modal window
        // still ends.
        QVERIFY(wemtest::waitUntil([d] { return !d->isBusy(); }));
        how(d);
    });
}

std::function<int(QDialog *)> newUser(const QString &login, const QString &password, const QString &fullName = QString(),
                                      const QString &places = QString())
{
    // Captured by value, because the arguments are gone by the time the dialog opens. The four
    // fields are filled and the dialog accepted, whatever they hold: refusing a bad login is left
    // to the code behind the dialog.
    return fill<UserExUserInfo>([=](UserExUserInfo *d) {
        d->loginEdit()->setText(login);
        d->passwordEdit()->setText(password);
        d->fullNameEdit()->setText(fullName);
        d->placesEdit()->setText(places);
    });
}

std::function<int(QDialog *)> rule(int order, const QString &expression, const QString &places, int allowed)
{
    // The last argument is an index in the dialog's choice, not a truth value: 0 is read back from
    // the tables as "нет" and 1 as "да".
    return fill<UserExUserRuleDlg>([=](UserExUserRuleDlg *d) {
        d->setOrder(order);
        d->setExpression(expression);
        d->setPlaces(places);
        d->allowedChoice()->setCurrentIndex(allowed);
    });
}

// Answers to the question windows. They differ from QDialog::Accepted (1) and Rejected (0), so a
// question cannot be answered with those two by mistake. Messages that only have to be read are
// answered with 1 in the tests.
constexpr int yes = 2;
constexpr int no = 3;

QStringList classesSeen(const ModalScript &modals)
{
    // The classes are listed in the order the windows opened, so one comparison checks which
    // windows came, how many and in what order. A window too many or a missing one fails it.
    QStringList classes;
    for (const ModalScript::Seen &seen : modals.seen())
        classes << seen.className;
    return classes;
}

// A store that answers as a plain one does, through the event loop, until it falls
// silent: then every work handed over is answered as not answered.
class FallingSilentUserExStore : public FakeUserExStore
{
public:
    // Set by the test once the frame has filled, because the connect and the first reads must
    // still get real answers.
    bool silent = false;

    void submit(QObject *context, Job job, Done done) override
    {
        // The flag is looked at when work is handed over, so work submitted before the store fell
        // silent keeps its normal answer.
        if (!silent) {
            FakeUserExStore::submit(context, std::move(job), std::move(done));
            return;
        }
        // The text is copied to a local and captured by value, so the queued answer does not reach
        // back into the store when it is delivered.
        const QString text = silentText;
        // The job is dropped without being run, so nothing is read or written. The answer is
        // queued and arrives only after submit() has returned, as it does from the plain fake, and
        // Qt discards it if the context object is destroyed first.
        QMetaObject::invokeMethod(
            context, [done, text] { done(false, false, text); }, Qt::QueuedConnection);
    }
};

} // namespace

// The private slots are the tests, and a slot ending in _data supplies the rows of the test it is
// named after. A test usually opens the fixture as db, changes or reads the database past the
// frame through db.look and the db.add helpers, queues the answers to the coming windows, acts on
// the frame, and then compares both the widgets and the database. Keep that order: an answer
// queued after the click comes too late for the window that needed it.
class TestUserExAdminWdg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        // The log directory is relative to the directory the test runs in and is made before the
        // logger is pointed at it. mkpath also succeeds when the directory already exists, so
        // repeated runs pass.
        QVERIFY(QDir().mkpath("logs"));
        initClassLogger("./logs/");
    }

    // Qt Test calls this before every test function and every data row, so no test starts on the
    // real clock. Time limits and polling then follow WemClock::advance instead of the duration of
    // the run.
    void init() { WemClock::useTestClock(); }

    // -- the working state

    void everyActionIsInertUntilTheFrameWorksAndAfterwards()
    {
        OPEN_USEREX_DB(db);
        db.addUser("Иванов", "x");
        const int group = db.addGroup("Смена");
        // The group and card rules are there so that the actions would have something to change if
        // one of them got through.
        db.look.addGroupRule(group, 1, "*", 1);
        db.look.addCardRule("*", "*");
        AdminFrame f(db);
        // No modal may open: the script answers none.
        ModalScript modals;
        // Goes through the sixteen buttons and the double clicks of the four tables. It is run
        // twice: before the first refresh and again after the frame was emptied.
        const auto pressAll = [&] {
            for (const char *name : {"addUser", "delUser", "saveUser", "addCard", "delCard", "addUserGroup",
                                     "delUserGroup", "addUserRule", "delUserRule", "addGroup", "delGroup", "saveGroup",
                                     "addGroupRule", "delGroupRule", "addCardRule", "delCardRule"})
                f.press(name);
            // The tables are empty at both runs, so row 0 does not exist. The handlers have to
            // cope with a row number that names nothing.
            for (const char *name : {"userGroups", "userRules", "groupRules", "cardRules"})
                emit f.table(name)->cellDoubleClicked(0, 0);
        };
        pressAll();
        QVERIFY(!f.frame.isWorking());
        // Neither handing over the store nor pressing the buttons may connect: only a refresh
        // while working does. The fixture's own writes go past this store and are not counted.
        QCOMPARE(db.store.connects, 0);
        QVERIFY(f.texts("users").isEmpty() && f.texts("groups").isEmpty() && f.rows("cardRules").isEmpty());

        f.refresh();
        QVERIFY(f.frame.isWorking());
        QCOMPARE(f.texts("users"), QStringList({"Иванов"}));
        // A user and a group are selected so that both pages hold text, otherwise the checks for
        // empty fields after refresh(false) would prove nothing.
        f.selectUser("Иванов");
        f.selectGroup("Смена");
        f.frame.refresh(false);
        QVERIFY(!f.frame.isWorking());
        QVERIFY(f.texts("users").isEmpty() && f.texts("groups").isEmpty());
        QVERIFY(f.rows("groupRules").isEmpty() && f.rows("cardRules").isEmpty());
        QVERIFY(f.edit("login")->text().isEmpty() && f.edit("groupName")->text().isEmpty());
        // Even the "no parent" entry goes when the frame empties. While the frame works the choice
        // holds that entry and the groups.
        QCOMPARE(f.find<QComboBox>("parentGroup")->count(), 0);
        pressAll();
        QCOMPARE(modals.seen().size(), 0);
        // The widgets are empty but the record is not gone: the user is still in the database
        // after all the presses.
        QCOMPARE(db.look.getUsers(QString(), true).size(), 1);
    }

    void aSecondRefreshNeitherReconnectsNorReloads()
    {
        OPEN_USEREX_DB(db);
        db.addUser("Петров", "x");
        db.addUser("Иванов", "x");
        AdminFrame f(db);
        f.refresh();
        // Users by name.
        QCOMPARE(f.texts("users"), QStringList({"Иванов", "Петров"}));
        f.selectUser("Петров");
        // Written past the frame, so it would appear in the list if the second refresh read the
        // users again. The counters below say the same from the store's side: one connect and one
        // read of the users for two refreshes.
        db.addUser("Сидоров", "x");
        f.refresh();
        QCOMPARE(db.store.connects, 1);
        QCOMPARE(db.store.userReads, 1);
        QCOMPARE(f.texts("users"), QStringList({"Иванов", "Петров"}));
        // A reload would also have rebuilt the list, and the operator, whose station refreshes all
        // the time, would lose his selection.
        QCOMPARE(f.currentUser(), QString("Петров"));
    }

    void aStoreThatCannotConnectIsShownAndTriedAgain()
    {
        OPEN_USEREX_DB(db);
        db.addUser("Иванов", "x");
        const QString path = db.store.dbName();
        // No database exists under this path, so the attach ends with an error. That is the quick
        // failure; a server that does not answer at all has its own test below.
        db.store.setDbName(path + ".missing");
        AdminFrame f(db);
        f.refresh();
        QVERIFY(!f.frame.isWorking());
        QVERIFY(!f.frame.noticeLabel()->isHidden());
        QCOMPARE(f.frame.noticeLabel()->text(), UserExAdminWdg::connectFailedText());
        f.refresh();
        // The counter takes in failed attempts as well: each refresh of a frame that is not
        // working tries once more, so the operator needs no restart when the database comes back.
        QCOMPARE(db.store.connects, 2);
        db.store.setDbName(path);
        f.refresh();
        QVERIFY(f.frame.isWorking());
        QVERIFY(f.frame.noticeLabel()->isHidden());
        QCOMPARE(f.texts("users"), QStringList({"Иванов"}));
    }

    void aSilentStoreNeverHoldsTheScreenAndIsTold()
    {
        SilentServer server;
        QVERIFY(server.isListening());
        DpFBUserEx store;
        // The host has the form "address/port", which leads the client library to the test's own
        // listener instead of a Firebird server.
        store.setHost(QStringLiteral("127.0.0.1/%1").arg(server.port()));
        store.setDbName(QStringLiteral("silent.fdb"));
        store.setUserName(QStringLiteral("SYSDBA"));
        store.setPassword(QStringLiteral("masterkey"));
        UserExAdminWdg frame;
        frame.setServices(&store, nullptr);
        // Started before the refresh, so that time spent inside the refresh call itself counts as
        // a stall too.
        StallMeter meter;
        frame.refresh(true);
        QCOMPARE(frame.noticeLabel()->text(), UserExAdminWdg::connectingText());
        // The clock is not moved until the attach has reached the listener. Otherwise the limit
        // could run out before there was a connection, and the count of one at the end would prove
        // nothing.
        QVERIFY(wemtest::waitUntil([&] { return server.connectionCount() == 1; }, 5000));
        // The station refreshes every second while the store has not answered.
        for (int second = 0; second < 8; ++second) {
            // The short real wait lets the event loop run and deliver answers, while the next line
            // moves the test clock by a whole second. Eight rounds make 8 seconds of the frame's
            // time in some 40 ms of real time.
            QTest::qWait(5);
            WemClock::advance(1000);
            frame.refresh(true);
        }
        QTest::qWait(20);
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        QVERIFY(!frame.isWorking());
        QVERIFY(!frame.noticeLabel()->isHidden());
        QCOMPARE(frame.noticeLabel()->text(), UserExAdminWdg::connectFailedText());
        // The attach given up on still waits for its host: no second one meanwhile.
        QCOMPARE(server.connectionCount(), 1);
    }

    void aStoreDeletedUnderAFilledFrameEmptiesIt()
    {
        OPEN_USEREX_DB(db);
        db.addUser("Иванов", "x");
        db.addGroup("Смена");
        // A store of the test's own, configured like the fixture's, because this one is destroyed
        // halfway and db.store has to live as long as the fixture.
        auto store = std::make_unique<DpFBUserEx>();
        db.configure(*store);
        UserExAdminWdg frame;
        frame.setServices(store.get(), nullptr);
        frame.refresh(true);
        QVERIFY(wemtest::waitUntil([&] { return frame.isWorking(); }));
        // Selecting starts a read of that user and nobody waits for it, so the store may go while
        // its work is still out.
        frame.findChild<QListWidget *>("users")->setCurrentRow(0);
        store.reset();
        // No events are processed between the destruction and this check, so the frame must learn
        // of the loss during the destruction itself. If it noticed only at the next refresh, it
        // would keep a dangling pointer until then.
        QVERIFY(!frame.isWorking());
        QCOMPARE(frame.noticeLabel()->text(), UserExAdminWdg::connectFailedText());
        // Every action is inert now: none reaches the store that went.
        ModalScript modals;
        for (const char *name : {"addUserGroup", "addUser", "saveUser", "addCard", "addUserRule", "addGroup",
                                 "saveGroup", "addGroupRule", "addCardRule"})
            frame.findChild<QPushButton *>(name)->click();
        QVERIFY(modals.seen().isEmpty());
        // A refresh with the store gone must not start a connect: isConnecting() stays false and
        // there is no object left to ask.
        frame.refresh(true);
        QVERIFY(!frame.isWorking());
        QVERIFY(!frame.isConnecting());
    }

    void withoutAStoreTheFrameStaysEmptyAndQuiet()
    {
        UserExAdminWdg frame;
        frame.setServices(nullptr, nullptr);
        frame.refresh(true);
        QVERIFY(!frame.isWorking());
        // Having no store at all is not a failure to report, unlike a store that was lost or could
        // not connect, for which the notice is shown.
        QVERIFY(frame.noticeLabel()->isHidden());
    }

    void aRefusalEmptiesTheFrameAndSaysWhy()
    {
        OPEN_USEREX_DB(db);
        db.addUser("Иванов", "x");
        AdminFrame f(db);
        f.refresh();
        // The frame is emptied by the call itself: the checks that follow are made with no refresh
        // in between.
        f.frame.setRefusal("Недостаточно прав");
        QVERIFY(!f.frame.isWorking());
        QVERIFY(f.texts("users").isEmpty());
        QCOMPARE(f.frame.noticeLabel()->text(), QString("Недостаточно прав"));
        QVERIFY(!f.frame.noticeLabel()->isHidden());
        // While the refusal stands, a refresh asking the frame to work changes nothing. An empty
        // text lifts it, and the refresh after that fills the frame again.
        f.refresh();
        QVERIFY(!f.frame.isWorking());
        f.frame.setRefusal(QString());
        f.refresh();
        QVERIFY(f.frame.isWorking());
        QVERIFY(f.frame.noticeLabel()->isHidden());
    }

    void theFrameFitsTheScreenWithItsCaptionsWhole()
    {
        UserExAdminWdg frame;
        QCOMPARE(frame.tabs()->count(), 3);
        QCOMPARE(frame.tabs()->tabText(0), QString("Пользователи"));
        QCOMPARE(frame.tabs()->tabText(1), QString("Группы"));
        QCOMPARE(frame.tabs()->tabText(2), QString("Карт-подтверждения"));
        // The tabs are shown one after the other because the checks look at the frame as it
        // stands, with one page in front. cutCaptions returns the captions that do not fit, so an
        // empty list is wanted and a failure names the culprits.
        for (int tab = 0; tab < frame.tabs()->count(); ++tab) {
            frame.tabs()->setCurrentIndex(tab);
            QVERIFY(screenfit::fits(&frame));
            QCOMPARE(screenfit::cutCaptions(&frame), QStringList());
        }
        QCOMPARE(frame.findChild<QLineEdit *>("password")->echoMode(), QLineEdit::Password);
    }

    // -- users

    void aNewUserIsWrittenAndSelected()
    {
        OPEN_USEREX_DB(db);
        db.addUser("Иванов", "x");
        AdminFrame f(db);
        f.refresh();
        ModalScript modals;
        modals.answer(newUser("Петров", "секрет 1", "Петров П. П.", "Пульт*"));
        f.press("addUser");
        QCOMPARE(classesSeen(modals), QStringList({"UserExUserInfo"}));
        const int id = db.userId("Петров");
        // A login that is not found gives -1, so this tells a written user from a missing one
        // before the id is compared with the frame's.
        QVERIFY(id >= 0);
        QVERIFY(db.look.isUserPasswordCorrect("Петров", "секрет 1"));
        QCOMPARE(f.currentUser(), QString("Петров"));
        QCOMPARE(f.frame.currentUserId(), id);
        QCOMPARE(f.edit("login")->text(), QString("Петров"));
        QCOMPARE(f.edit("fullName")->text(), QString("Петров П. П."));
        QCOMPARE(f.edit("places")->text(), QString("Пульт*"));
        // The store never gives a password back.
        QCOMPARE(f.edit("password")->text(), QString());
    }

    void aCancelledNewUserStillReloads()
    {
        OPEN_USEREX_DB(db);
        AdminFrame f(db);
        f.refresh();
        // Written past the frame after it had filled, so only a new read of the users can bring it
        // into the list.
        db.addUser("Сидоров", "x");
        ModalScript modals;
        // Two presses follow, so two answers are queued: the first dialog is filled and accepted,
        // the second cancelled. After both, the list shows the two users by name.
        modals.answer(newUser("Петров", "x", QString(), QString()));
        modals.answer(int(QDialog::Rejected));
        f.press("addUser");
        QCOMPARE(f.texts("users"), QStringList({"Петров", "Сидоров"}));
        f.press("addUser");
        QCOMPARE(f.texts("users"), QStringList({"Петров", "Сидоров"}));
        QCOMPARE(db.look.getUsers(QString(), true).size(), 2);
    }

    void aLoginNobodyCouldSeeIsRefused_data()
    {
        QTest::addColumn<QString>("login");
        QTest::newRow("taken") << "Иванов";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }

    void aLoginNobodyCouldSeeIsRefused()
    {
        QFETCH(QString, login);
        OPEN_USEREX_DB(db);
        db.addUser("Иванов", "x");
        AdminFrame f(db);
        f.refresh();
        ModalScript modals;
        modals.answer(newUser(login, "y"));
        modals.answer(1);
        f.press("addUser");
        // The refusal is a message after the dialog has closed, and the dialog does not open
        // again: a third window would show up in this list.
        QCOMPARE(classesSeen(modals), QStringList({"UserExUserInfo", "VisMessageDialog"}));
        QCOMPARE(modals.seen().last().title, QString("WEM - Изменение пользователя"));
        QCOMPARE(db.look.getUsers(QString(), true).size(), 1);
        // This matters for the taken login: adding "Иванов" with the password "y" must not
        // overwrite the password of the user who already has that name.
        QVERIFY(!db.look.isUserPasswordCorrect("Иванов", "y"));
    }

    void textsTravelAsTheyAre_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes") << "O'Brien \"Младший\"";
        QTest::newRow("sql") << "x'; DELETE FROM USERS; --";
        QTest::newRow("cyrillic") << "Ёлкин Щ. Ъ.";
    }

    void textsTravelAsTheyAre()
    {
        QFETCH(QString, text);
        OPEN_USEREX_DB(db);
        AdminFrame f(db);
        f.refresh();
        ModalScript modals;
        // One text goes through the login, the full name and the places, and then through a rule's
        // expression and places. A field that was quoted, cut or converted on the way would come
        // back different.
        modals.answer(newUser(text, "x", text, text));
        f.press("addUser");
        const int id = db.userId(text);
        QVERIFY(id >= 0);
        QString name, descr, psw, places;
        QVERIFY(db.look.getUserInfo(id, name, descr, psw, places));
        QCOMPARE(descr, text);
        QCOMPARE(places, text);
        modals.answer(rule(1, text, text, 1));
        // No user is selected first: adding the user above left him selected, and the rule goes to
        // him.
        f.press("addUserRule");
        QCOMPARE(db.look.getUserRules(id).value(0).expr, text);
        // arg() replaces both %1 markers with the same text, so "1|%1|%1|да" expects it unchanged
        // in the expression column and in the places column.
        QCOMPARE(f.rows("userRules"), QStringList({QStringLiteral("1|%1|%1|да").arg(text)}));
    }

    void aWriteTheStoreRefusesIsTold()
    {
        OPEN_USEREX_DB(db);
        AdminFrame f(db);
        f.refresh();
        ModalScript modals;
        // Longer than the name column.
        modals.answer(newUser(QString(65, QChar(0x0416)), "x"));
        modals.answer(1);
        f.press("addUser");
        QCOMPARE(classesSeen(modals), QStringList({"UserExUserInfo", "VisMessageDialog"}));
        QCOMPARE(modals.seen().last().text, QString("База пользователей не приняла изменение: оно не сохранено."));
        // The length is refused by the store and not by the dialog, so it is the database that
        // shows that nothing was written, not even a shortened name.
        QVERIFY(db.look.getUsers(QString(), true).isEmpty());
    }

    void savingTheUserPage()
    {
        OPEN_USEREX_DB(db);
        // The third argument is the places. The fixture writes this user past the frame, so the
        // page must show what was read from the database.
        const int id = db.addUser("Иванов", "старый", "Пульт 1");
        db.addUser("Петров", "x");
        AdminFrame f(db);
        f.refresh();
        f.selectUser("Иванов");
        QCOMPARE(f.edit("places")->text(), QString("Пульт 1"));
        ModalScript modals;

        // Unchanged: nothing to write.
        modals.answer(1);
        f.press("saveUser");
        QCOMPARE(modals.seen().last().text, QString("Информация о пользователе не изменилась. Сохранение не требуется."));

        // The password alone: the rest is written as it was.
        f.edit("password")->setText("новый");
        f.press("saveUser");
        // Still only the message from the first press: a save that succeeds opens no window.
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(db.look.isUserPasswordCorrect("Иванов", "новый"));
        // The field is emptied after the save. If the new password stayed there, it would count as
        // a change at the next save and be written again.
        QCOMPARE(f.edit("password")->text(), QString());

        // An empty password keeps the stored one; a new login is found by the old name.
        f.edit("login")->setText("Иванов-2");
        f.edit("places")->setText("*");
        f.press("saveUser");
        // The same id under the new login shows that the record was renamed. Deleting it and
        // adding another would have given a new id and lost the cards, memberships and rules tied
        // to the old one.
        QCOMPARE(db.userId("Иванов-2"), id);
        QCOMPARE(db.userId("Иванов"), -1);
        QVERIFY(db.look.isUserPasswordCorrect("Иванов-2", "новый"));
        QCOMPARE(f.currentUser(), QString("Иванов-2"));
        QCOMPARE(f.texts("users"), QStringList({"Иванов-2", "Петров"}));

        // Another user's login is refused.
        f.edit("login")->setText("Петров");
        modals.answer(1);
        f.press("saveUser");
        QVERIFY(modals.seen().last().text.contains("Петров"));
        // After the refusal the stored login is unchanged and the user stays selected, although
        // the login field had been edited to another name.
        QCOMPARE(db.userId("Иванов-2"), id);
        QCOMPARE(f.currentUser(), QString("Иванов-2"));
    }

    void deletingAUserAsksFirst()
    {
        OPEN_USEREX_DB(db);
        db.addUser("Иванов", "x");
        db.addUser("Петров", "x");
        AdminFrame f(db);
        f.refresh();
        f.selectUser("Петров");
        // Kept to see that the answer "no" causes no new read of the users, which the equal lists
        // alone could not show.
        const int reads = db.store.userReads;
        ModalScript modals;
        modals.answer(no);
        f.press("delUser");
        // The windows' texts are compared letter by letter here and below, so a change to the
        // wording in the frame has to be made in the tests at the same time.
        QCOMPARE(modals.seen().last().text, QString("Удалить ползоватлея 'Петров'"));
        QCOMPARE(modals.seen().last().title, QString("WEM - Удаление ползователя"));
        QCOMPARE(db.store.userReads, reads);
        QCOMPARE(f.texts("users"), QStringList({"Иванов", "Петров"}));
        modals.answer(yes);
        f.press("delUser");
        QCOMPARE(f.texts("users"), QStringList({"Иванов"}));
        QCOMPARE(db.userId("Петров"), -1);
        QVERIFY(!db.look.isUserPasswordCorrect("Петров", "x"));
    }

    // -- cards

    void aCardIsBoundFromTheLog()
    {
        OPEN_USEREX_DB(db);
        const int id = db.addUser("Иванов", "x");
        // The two cards are logged 60 and 30 seconds ago. The distinct times fix the order of the
        // rows in the dialog.
        db.look.logCardNumber("0A1B2C", WemClock::now().addSecs(-60), "Пульт 1");
        db.look.logCardNumber("FFEE01", WemClock::now().addSecs(-30), "Пульт 2");
        AdminFrame f(db);
        f.refresh();
        f.selectUser("Иванов");
        ModalScript modals;
        modals.answer(actOnLog([](UserExCardLogDlg *d) {
            // The newest first: row 1 is the older card.
            d->table()->setCurrentCell(1, 1);
            d->selectButton()->click();
        }));
        f.press("addCard");
        QCOMPARE(db.look.getUserCardList(id), QStringList({"0A1B2C"}));
        QCOMPARE(f.texts("cards"), QStringList({"0A1B2C"}));
        // The store returns the log oldest first, the other way round from the dialog: index 0 is
        // the card from 60 seconds ago, which was row 1 there. Only the bound card gets a bind
        // time.
        const WemCardLogRecordList log = db.look.getCardLogList();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.at(0).code, QString("0A1B2C"));
        QVERIFY(log.at(0).bindTime.isValid());
        QVERIFY(!log.at(1).bindTime.isValid());
    }

    void aCardPresentedWhileTheDialogIsOpenIsLoggedAndBound()
    {
        OPEN_USEREX_DB(db);
        const int id = db.addUser("Иванов", "x");
        AdminFrame f(db);
        f.refresh();
        f.selectUser("Иванов");
        // A card read before the dialog opened does not count.
        f.reader.presentCard("old0001");
        QDateTime presented;
        ModalScript modals;
        // act is used instead of actOnLog, because the card is taken from the reader and no row of
        // the log has to be chosen.
        modals.answer(act<UserExCardLogDlg>([&](UserExCardLogDlg *d) {
            WemClock::advance(UserExCardLogDlg::pollIntervalMs);
            // The first poll must pass without taking the old card. Had it been taken, the dialog
            // would already be accepted, the new card would not be presented, and the checks for
            // its number below would fail.
            if (d->result() == QDialog::Accepted)
                return;
            f.reader.presentCard("c0ffee42");
            presented = WemClock::now();
            // One more interval, so that the poll after the presentation finds the card and ends
            // the dialog without a press on its button.
            WemClock::advance(UserExCardLogDlg::pollIntervalMs);
        }));
        f.press("addCard");
        // Presented in small letters, stored in capitals, both with the user and in the log. A
        // comparison of card numbers depends on this single form.
        QCOMPARE(db.look.getUserCardList(id), QStringList({"C0FFEE42"}));
        const WemCardLogRecordList log = db.look.getCardLogList();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().code, QString("C0FFEE42"));
        QCOMPARE(log.first().place, QString());
        // One second of tolerance, because the read time is set by a poll and not at the moment of
        // the presentation, and is compared in whole seconds.
        QVERIFY(qAbs(log.first().readTime.secsTo(presented)) <= 1);
        QVERIFY(log.first().bindTime.isValid());
    }

    void aCardOfAnotherUserIsNotBound()
    {
        OPEN_USEREX_DB(db);
        const int ivanov = db.addUser("Иванов", "x");
        const int petrov = db.addUser("Петров", "x");
        db.look.addUserCard(petrov, "AA11");
        db.look.logCardNumber("AA11", WemClock::now(), QString());
        AdminFrame f(db);
        f.refresh();
        ModalScript modals;
        const auto chooseFirst = actOnLog([](UserExCardLogDlg *d) {
            d->table()->setCurrentCell(0, 1);
            d->selectButton()->click();
        });
        // Each round opens the log dialog and then a message, so the four windows are numbered 0
        // to 3 and the messages are numbers 1 and 3. The two refusals have different texts.
        for (const QString &user : {QString("Иванов"), QString("Петров")}) {
            f.selectUser(user);
            modals.answer(chooseFirst);
            modals.answer(1);
            f.press("addCard");
        }
        QCOMPARE(modals.seen().at(1).text, QString("Карта уже принадлежит пользователю 'Петров'."));
        QCOMPARE(modals.seen().at(3).text, QString("Карта уже принадлежит этому пользователю."));
        QCOMPARE(db.look.getUserCardList(ivanov), QStringList());
        QCOMPARE(db.look.getUserCardList(petrov), QStringList({"AA11"}));
    }

    void aCancelledCardDialogWritesNothing()
    {
        OPEN_USEREX_DB(db);
        const int id = db.addUser("Иванов", "x");
        db.look.logCardNumber("AA11", WemClock::now(), QString());
        AdminFrame f(db);
        f.refresh();
        f.selectUser("Иванов");
        ModalScript modals;
        modals.answer(int(QDialog::Rejected));
        f.press("addCard");
        QCOMPARE(db.look.getUserCardList(id), QStringList());
        // Looking at the log and cancelling must leave the entry unbound, so that the card can
        // still be given to someone later.
        QVERIFY(!db.look.getCardLogList().first().bindTime.isValid());
    }

    void deletingACardAsksFirst()
    {
        OPEN_USEREX_DB(db);
        const int id = db.addUser("Иванов", "x");
        db.look.addUserCard(id, "AA11");
        db.look.addUserCard(id, "BB22");
        AdminFrame f(db);
        f.refresh();
        f.selectUser("Иванов");
        f.list("cards")->setCurrentRow(1);
        ModalScript modals;
        modals.answer(no);
        f.press("delCard");
        QCOMPARE(modals.seen().last().text, QString("Удалить карту ползоватлея 'BB22'?"));
        QCOMPARE(db.look.getUserCardList(id).size(), 2);
        f.list("cards")->setCurrentRow(1);
        modals.answer(yes);
        f.press("delCard");
        QCOMPARE(db.look.getUserCardList(id), QStringList({"AA11"}));
        QCOMPARE(f.texts("cards"), QStringList({"AA11"}));
    }

    // -- memberships

    void membershipsAreAddedEditedAndDeleted()
    {
        OPEN_USEREX_DB(db);
        const int id = db.addUser("Иванов", "x");
        const int shift = db.addGroup("Смена");
        const int engineers = db.addGroup("Инженеры");
        AdminFrame f(db);
        f.refresh();
        f.selectUser("Иванов");
        ModalScript modals;
        modals.answer(fill<UserExUserGroupDlg>([](UserExUserGroupDlg *d) {
            d->setGroupName("Инженеры");
            d->setPlaces("Пульт*");
        }));
        f.press("addUserGroup");
        WemUserGroupList memberships = db.look.getUserGroups(id);
        QCOMPARE(memberships.size(), 1);
        QCOMPARE(memberships.first().groupId, engineers);
        QCOMPARE(memberships.first().places, QString("Пульт*"));
        QCOMPARE(f.rows("userGroups"), QStringList({"Инженеры|Пульт*"}));
        QCOMPARE(f.table("userGroups")->currentRow(), 0);

        modals.answer(fill<UserExUserGroupDlg>([](UserExUserGroupDlg *d) {
            // The dialog is changed only if it opened with the stored group and places. If it
            // opened blank, the group would stay unchosen and the check for the new group below
            // would fail.
            if (d->groupName() == "Инженеры" && d->places() == "Пульт*")
                d->setGroupName("Смена");
        }));
        f.doubleClick("userGroups", 0);
        memberships = db.look.getUserGroups(id);
        // Only the group has changed: the membership keeps its user and its places, which the
        // dialog was not asked to alter.
        QCOMPARE(memberships.first().groupId, shift);
        QCOMPARE(memberships.first().userId, id);
        QCOMPARE(f.rows("userGroups"), QStringList({"Смена|Пульт*"}));

        f.selectRow("userGroups", 0);
        modals.answer(yes);
        f.press("delUserGroup");
        QCOMPARE(modals.seen().last().text, QString("Удалить группу ползоватлея 'Смена?'"));
        QCOMPARE(db.look.getUserGroups(id).size(), 0);
        QVERIFY(f.rows("userGroups").isEmpty());
    }

    void aMembershipWithoutAGroupWritesNothingAndSaysSo()
    {
        OPEN_USEREX_DB(db);
        const int id = db.addUser("Иванов", "x");
        AdminFrame f(db);
        f.refresh();
        f.selectUser("Иванов");
        ModalScript modals;
        // No group exists to choose.
        modals.answer(int(QDialog::Accepted));
        modals.answer(1);
        f.press("addUserGroup");
        QCOMPARE(modals.seen().last().text, QString("Группа не выбрана: членство не сохранено."));
        QCOMPARE(db.look.getUserGroups(id).size(), 0);

        // A membership whose group was deleted meanwhile is not listed by the store; one of
        // a renamed group opens with no group chosen.
        const int group = db.addGroup("Смена");
        db.look.addUserGroup(id, group, "*");
        f.selectUser("Иванов");
        // "Иванов" is already the current user, so selecting him again reads nothing. Leaving the
        // list without a current user first makes the next selection a real change, which reads
        // the membership written just above.
        f.list("users")->setCurrentRow(-1);
        f.selectUser("Иванов");
        // Renamed past the frame, after its table was filled. The row still shows "Смена", and
        // neither the row nor the test's setGroupName below matches a group that exists under that
        // name.
        db.look.updateGroup(group, "Смена 2", 0);
        modals.answer(fill<UserExUserGroupDlg>([](UserExUserGroupDlg *d) { d->setGroupName("Смена"); }));
        modals.answer(1);
        f.doubleClick("userGroups", 0);
        QCOMPARE(modals.seen().last().text, QString("Группа не выбрана: членство не изменено."));
        // The membership still points to the group by its id: the accepted dialog without a choice
        // has not replaced it.
        QCOMPARE(db.look.getUserGroups(id).first().groupId, group);
    }

    // -- rules

    void userRulesKeepTheirOrder_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("beyond 99") << 150;
        QTest::newRow("negative") << -5;
    }

    void userRulesKeepTheirOrder()
    {
        QFETCH(int, order);
        OPEN_USEREX_DB(db);
        const int id = db.addUser("Иванов", "x");
        // A rule of order 100 stands between the two tried orders, so the new rule must come after
        // it with 150 and before it with -5.
        db.look.addUserRule(id, 100, "Пуск*", "*", 1);
        AdminFrame f(db);
        f.refresh();
        f.selectUser("Иванов");
        ModalScript modals;
        modals.answer(rule(order, "Пользователи~*", "Пульт 1", 0));
        f.press("addUserRule");
        const WemRuleRecordList rules = db.look.getUserRules(id);
        QCOMPARE(rules.size(), 2);
        QList<int> orders;
        for (const WemRuleRecord &stored : rules)
            orders << stored.ord;
        QVERIFY(orders.contains(order));
        // With -5 the new rule is the first row, with 150 the second. Sorting the orders as text
        // would already put 150 after 100, so it is the negative row that checks the other end.
        const QStringList expected = order < 100
            ? QStringList({QString("%1|Пользователи~*|Пульт 1|нет").arg(order), "100|Пуск*|*|да"})
            : QStringList({"100|Пуск*|*|да", QString("%1|Пользователи~*|Пульт 1|нет").arg(order)});
        QCOMPARE(f.rows("userRules"), expected);

        // Editing shows the stored order and writes it back whole.
        const int row = order < 100 ? 0 : 1;
        // Only the expression is touched. The order and the places must survive the way through
        // the dialog's fields, so a field that clipped 150 or -5 to its own range would change the
        // rule here.
        modals.answer(fill<UserExUserRuleDlg>([](UserExUserRuleDlg *d) { d->setExpression(d->expression() + ";Отчёты"); }));
        f.doubleClick("userRules", row);
        QCOMPARE(f.rows("userRules").at(row), QString("%1|Пользователи~*;Отчёты|Пульт 1|нет").arg(order));
    }

    void aRuleKeptOutOfTheRightsStaysOutWhenEdited()
    {
        OPEN_USEREX_DB(db);
        const int id = db.addUser("Иванов", "x");
        // The value 2 is neither "нет" (0) nor "да" (1): the table shows it as "не действует". The
        // first edit does not touch the choice and must write the 2 back unchanged.
        db.look.addUserRule(id, 1, "Пуск*", "*", 2);
        AdminFrame f(db);
        f.refresh();
        f.selectUser("Иванов");
        QCOMPARE(f.rows("userRules"), QStringList({"1|Пуск*|*|не действует"}));
        ModalScript modals;
        modals.answer(fill<UserExUserRuleDlg>([](UserExUserRuleDlg *d) { d->setExpression("Пуск М1"); }));
        f.doubleClick("userRules", 0);
        QCOMPARE(db.look.getUserRules(id).first().accessValue, 2);
        QCOMPARE(db.look.getUserRules(id).first().expr, QString("Пуск М1"));
        // Choosing "да" brings it into the rights.
        modals.answer(fill<UserExUserRuleDlg>([](UserExUserRuleDlg *d) { d->allowedChoice()->setCurrentIndex(1); }));
        f.doubleClick("userRules", 0);
        QCOMPARE(db.look.getUserRules(id).first().accessValue, 1);
        QCOMPARE(f.rows("userRules"), QStringList({"1|Пуск М1|*|да"}));
    }

    void deletingAUserRuleAsksFirst()
    {
        OPEN_USEREX_DB(db);
        const int id = db.addUser("Иванов", "x");
        db.look.addUserRule(id, 1, "Пуск*", "*", 1);
        AdminFrame f(db);
        f.refresh();
        f.selectUser("Иванов");
        ModalScript modals;
        // No current row: nothing to ask.
        f.press("delUserRule");
        QCOMPARE(modals.seen().size(), 0);
        f.selectRow("userRules", 0);
        modals.answer(no);
        f.press("delUserRule");
        QCOMPARE(modals.seen().last().text, QString("Удалить правило 'Пуск*?'"));
        QCOMPARE(db.look.getUserRules(id).size(), 1);
        modals.answer(yes);
        f.press("delUserRule");
        QCOMPARE(db.look.getUserRules(id).size(), 0);
    }

    // -- groups

    void groupsAreAddedEditedAndDeleted()
    {
        OPEN_USEREX_DB(db);
        const int shift = db.addGroup("Смена");
        AdminFrame f(db);
        f.refresh();
        ModalScript modals;
        modals.answer(fill<UserExGroupDlg>([](UserExGroupDlg *d) {
            d->nameEdit()->setText("Мастера");
            d->parentChoice()->setCurrentIndex(d->parentChoice()->findText("Смена"));
        }));
        f.press("addGroup");
        const int masters = db.groupId("Мастера");
        QVERIFY(masters >= 0);
        // Unlike the users, the groups are not listed by name: "Мастера" would come before
        // "Смена", but the group added last stands last.
        QCOMPARE(f.texts("groups"), QStringList({"Смена", "Мастера"}));
        QCOMPARE(f.list("groups")->currentItem()->text(), QString("Мастера"));
        // The parent choice: no parent, then every group, the shown one included.
        QComboBox *parent = f.find<QComboBox>("parentGroup");
        QCOMPARE(parent->count(), 3);
        QCOMPARE(parent->currentText(), QString("Смена"));

        // Unchanged: nothing to write.
        modals.answer(1);
        f.press("saveGroup");
        QCOMPARE(modals.seen().last().text, QString("Информация о группе не изменилась. Сохранение не требуется."));
        // Entry 0 is "no parent", which is stored as a parent id of 0, as the loop below reads it
        // back.
        parent->setCurrentIndex(0);
        f.edit("groupName")->setText("Мастера смены");
        f.press("saveGroup");
        // Found by its id, because the name is one of the things that were changed.
        for (const WemRulesGroup &group : db.look.getGroups()) {
            if (group.id == masters) {
                QCOMPARE(group.name, QString("Мастера смены"));
                QCOMPARE(group.parentId, 0);
            }
        }
        QCOMPARE(f.list("groups")->currentItem()->text(), QString("Мастера смены"));

        modals.answer(no);
        f.press("delGroup");
        QCOMPARE(modals.seen().last().text, QString("Удалить группу 'Мастера смены?'"));
        QCOMPARE(db.look.getGroups().size(), 2);
        // The renamed group lost its parent above, so deleting "Смена" removes a group with no
        // children and the other one is left.
        f.selectGroup("Смена");
        modals.answer(yes);
        f.press("delGroup");
        QCOMPARE(db.look.getGroups().size(), 1);
        QCOMPARE(db.groupId("Смена"), -1);
        QCOMPARE(f.texts("groups"), QStringList({"Мастера смены"}));
        Q_UNUSED(shift)
    }

    void groupRulesAreAddedEditedAndDeleted()
    {
        OPEN_USEREX_DB(db);
        const int group = db.addGroup("Смена");
        AdminFrame f(db);
        f.refresh();
        ModalScript modals;
        // No group chosen: the group page's buttons do nothing.
        f.press("addGroupRule");
        f.press("saveGroup");
        f.press("delGroup");
        QCOMPARE(modals.seen().size(), 0);

        f.selectGroup("Смена");
        modals.answer(fill<UserExUserRuleDlg>([](UserExUserRuleDlg *d) {
            d->setOrder(2);
            d->setExpression("*");
            d->setAllowed(1);
        }));
        f.press("addGroupRule");
        QCOMPARE(modals.seen().last().className, QString("UserExUserRuleDlg"));
        // A group's rule has three columns: order, expression and permission. The same dialog is
        // used as for a user's rule, but no places are shown here.
        QCOMPARE(f.rows("groupRules"), QStringList({"2|*|да"}));
        modals.answer(fill<UserExUserRuleDlg>([](UserExUserRuleDlg *d) { d->setAllowed(0); }));
        f.doubleClick("groupRules", 0);
        const WemRuleRecordList rules = db.look.getGroupRules(group);
        QCOMPARE(rules.size(), 1);
        QCOMPARE(rules.first().ord, 2);
        QCOMPARE(rules.first().access, false);
        f.selectRow("groupRules", 0);
        modals.answer(yes);
        f.press("delGroupRule");
        QCOMPARE(modals.seen().last().title, QString("WEM - Удаление правила группы"));
        QVERIFY(db.look.getGroupRules(group).isEmpty());
    }

    void cardConfirmationsAreAddedEditedAndDeleted()
    {
        OPEN_USEREX_DB(db);
        AdminFrame f(db);
        f.refresh();
        ModalScript modals;
        modals.answer(fill<UserExUserRuleDlg>([](UserExUserRuleDlg *d) {
            d->setExpression("Пользователи~*");
            d->setPlaces("Пульт 1");
        }));
        f.press("addCardRule");
        // A confirmation has just an expression and places. It comes from the same rule dialog,
        // whose order and permission do not appear in this table.
        QCOMPARE(f.rows("cardRules"), QStringList({"Пользователи~*|Пульт 1"}));
        modals.answer(fill<UserExUserRuleDlg>([](UserExUserRuleDlg *d) { d->setPlaces("*"); }));
        f.doubleClick("cardRules", 0);
        const WemCardConfirmList confirmations = db.look.getCardConfirmList();
        QCOMPARE(confirmations.size(), 1);
        QCOMPARE(confirmations.first().places, QString("*"));
        QCOMPARE(confirmations.first().expr, QString("Пользователи~*"));
        f.selectRow("cardRules", 0);
        modals.answer(yes);
        f.press("delCardRule");
        QCOMPARE(modals.seen().last().text, QString("Удалить правило 'Пользователи~*?'"));
        QVERIFY(db.look.getCardConfirmList().isEmpty());
    }

    // -- things going wrong

    void aDialogStillOpenWhenTheFrameEmptiesWritesNothing()
    {
        OPEN_USEREX_DB(db);
        AdminFrame f(db);
        f.refresh();
        bool disabled = false;
        ModalScript modals;
        // The frame is emptied from inside the open dialog, as a refresh of the station could do.
        // The dialog is disabled by that but still ends as accepted, so the frame itself must
        // check its state again after the dialog closes.
        modals.answer(fill<UserExUserInfo>([&](UserExUserInfo *d) {
            d->loginEdit()->setText("Петров");
            f.frame.refresh(false);
            disabled = !d->isEnabled();
        }));
        f.press("addUser");
        QVERIFY(disabled);
        QVERIFY(db.look.getUsers(QString(), true).isEmpty());
        QVERIFY(f.texts("users").isEmpty());

        // A question answered after the frame emptied deletes nothing either.
        db.addUser("Иванов", "x");
        // A refresh after refresh(false) reads the users again, so the one added past the frame is
        // listed and can be selected.
        f.refresh();
        f.selectUser("Иванов");
        modals.answer([&](QDialog *) {
            f.frame.refresh(false);
            // The answer is still "yes": the deletion has to be stopped by the frame having
            // emptied, not by the answer.
            return yes;
        });
        f.press("delUser");
        QVERIFY(db.userId("Иванов") >= 0);
    }

    // The store's server falls silent after the frame has filled, as the operator clicks
    // on a user, saves the user's page, adds or deletes a user, or opens the card log, or
    // once the card log is open, as it is emptied or a card is presented to it. The
    // screen goes on meanwhile, busy: another action is refused. After the time a server
    // has to answer, the operator reads which database does not answer, and what was
    // entered stays: the page keeps its fields, the new user's dialog opens again with
    // them, the user to delete is still listed.
    void aSilentDatabaseNeverHoldsTheScreenAndKeepsTheEdit_data()
    {
        QTest::addColumn<QString>("action");
        // The classes of the windows in the order they must open. The second row of kinds for
        // "delete" is the question followed by the message, both of the same class; for "add" the
        // dialog comes back after the message.
        QTest::addColumn<QStringList>("windows");
        QTest::newRow("click on a user") << "select" << QStringList{"VisMessageDialog"};
        QTest::newRow("save") << "save" << QStringList{"VisMessageDialog"};
        QTest::newRow("add") << "add" << QStringList{"UserExUserInfo", "VisMessageDialog", "UserExUserInfo"};
        QTest::newRow("delete") << "delete" << QStringList{"VisMessageDialog", "VisMessageDialog"};
        QTest::newRow("card log") << "cardLog" << QStringList{"UserExCardLogDlg", "VisMessageDialog"};
        QTest::newRow("card log emptied")
            << "clearCardLog" << QStringList{"UserExCardLogDlg", "VisMessageDialog", "VisMessageDialog"};
        QTest::newRow("card presented to the log")
            << "presentCard" << QStringList{"UserExCardLogDlg", "VisMessageDialog"};
    }
    void aSilentDatabaseNeverHoldsTheScreenAndKeepsTheEdit()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, windows);
        // The test puts a proxy between the store and its server. An embedded database has no
        // network connection that could fall silent.
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        OPEN_USEREX_DB(db);
        db.addUser("Иванов", "x", "Пульт 1");
        db.addUser("Петров", "x");
        // The port is taken from a host of the form "name/port": "localhost/3050" would give 3050.
        // Only the store under the frame is led through the proxy, so db.look still reads the
        // database while the proxy is stalled.
        auto proxy = std::make_unique<StallingProxy>(quint16(db.db.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        // Kept apart from the proxy, because the proxy may already be closed when the message with
        // this host is compared.
        const QString host = proxy->firebirdHost();
        db.store.setHost(host);
        AdminFrame f(db);
        f.refresh();
        QVERIFY(f.frame.isWorking());
        if (action != "select")
            f.selectUser(action == "delete" ? "Петров" : "Иванов");
        ModalScript modals;
        QString reopenedLogin;
        QString cardLogNotice;
        if (action == "add") {
            modals.answer(newUser("Сидоров", "s-1", "Сидоров С. С.", "Весовая"));
            modals.answer(1);
            // The answer to the dialog that opens for another try: it notes the login found there
            // and then cancels, so that nothing is submitted a second time.
            modals.answer([&](QDialog *d) {
                if (auto *dialog = qobject_cast<UserExUserInfo *>(d))
                    reopenedLogin = dialog->login();
                return int(QDialog::Rejected);
            });
        } else if (action == "delete") {
            modals.answer(yes).answer(1);
        } else if (action == "cardLog") {
            modals.answer([&](QDialog *d) {
                auto *log = qobject_cast<UserExCardLogDlg *>(d);
                if (!log)
                    return int(QDialog::Rejected);
                // Its log does not come: the dialog goes on meanwhile, and then says why.
                wemtest::advanceUntil([log] { return !log->isBusy(); }, 60000);
                cardLogNotice = log->noticeLabel()->text();
                return int(QDialog::Rejected);
            });
            modals.answer(1);
        } else if (action == "clearCardLog" || action == "presentCard") {
            modals.answer([&](QDialog *d) {
                auto *log = qobject_cast<UserExCardLogDlg *>(d);
                if (!log)
                    return int(QDialog::Rejected);
                // The log came while the server still answered.
                wemtest::waitUntil([log] { return !log->isBusy(); });
                proxy->stall();
                if (action == "presentCard") {
                    // One poll passes with no card, the next one finds "ab12". The dialog then
                    // ends by itself, and its own result is returned.
                    WemClock::advance(UserExCardLogDlg::pollIntervalMs);
                    f.reader.presentCard("ab12");
                    WemClock::advance(UserExCardLogDlg::pollIntervalMs);
                    return log->result();
                }
                log->clearButton()->click();
                wemtest::advanceUntil([log] { return !log->isBusy(); }, 60000);
                cardLogNotice = log->noticeLabel()->text();
                return int(QDialog::Rejected);
            });
            // The question opens from the click inside the log's answer, while that answer is
            // still running, so "yes" stands next in the queue. The 1 for the message comes last.
            if (action == "clearCardLog")
                modals.answer(yes);
            modals.answer(1);
        } else {
            modals.answer(1);
        }
        if (action == "save") {
            f.edit("fullName")->setText("Иванов И. И.");
            f.edit("places")->setText("Весовая");
        }
        // For these two actions the proxy is stalled from inside the dialog, once its log has
        // come. For the others it is stalled before the click.
        const bool inTheCardLog = action == "clearCardLog" || action == "presentCard";
        if (!inTheCardLog)
            proxy->stall();
        bool busyMeanwhile = false;
        bool tabsTookInput = true;
        QString noticeMeanwhile;
        const qint64 stall = StallMeter::longestStallOf(
            [&] {
                if (action == "select")
                    f.list("users")->setCurrentItem(f.list("users")->findItems("Петров", Qt::MatchExactly).value(0));
                else if (action == "save")
                    f.find<QPushButton>("saveUser")->click();
                else if (action == "add")
                    f.find<QPushButton>("addUser")->click();
                else if (action == "delete")
                    f.find<QPushButton>("delUser")->click();
                else
                    f.find<QPushButton>("addCard")->click();
                // Taken right after the click and before any answer, which is why press() and
                // selectUser() are not used: they would wait until the frame is no longer busy.
                // The values are only stored here, since a failing QVERIFY would leave just the
                // lambda.
                busyMeanwhile = f.frame.isBusy();
                tabsTookInput = f.frame.tabs()->isEnabled();
                noticeMeanwhile = f.frame.noticeLabel()->text();
                // A second action while the first waits is refused: no dialog opens.
                QMetaObject::invokeMethod(&f.frame, "addUser");
                // The test clock is moved on until the frame gives up, for at most 60 seconds of
                // its time, so the wait for the server's time limit does not take that long in
                // reality.
                wemtest::advanceUntil([&] { return !f.frame.isBusy(); }, 60000);
            },
            [&] { proxy.reset(); }, 20000);
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        QVERIFY(busyMeanwhile);
        QVERIFY(!tabsTookInput);
        QCOMPARE(noticeMeanwhile, UserExAdminWdg::busyText());
        // This also covers the second action: had the frame accepted it, one more user dialog
        // would be in the list.
        QCOMPARE(classesSeen(modals), windows);
        QVERIFY(f.frame.isWorking());
        QVERIFY(f.frame.tabs()->isEnabled());

        // Which database does not answer, where the operator reads it.
        const QString silent = QStringLiteral("База пользователей \"%1\" на сервере \"%2\" не отвечает")
                                   .arg(db.db.path(), host);
        // The other windows are searched as well, because the message is not always the last one:
        // with "add" the dialog opens again after it.
        QString told;
        for (const ModalScript::Seen &seen : modals.seen()) {
            if (seen.text.contains(silent))
                told = seen.text;
        }
        QVERIFY2(!told.isEmpty(), qPrintable(modals.seen().last().text));
        QVERIFY2(f.frame.noticeLabel()->text().contains(silent), qPrintable(f.frame.noticeLabel()->text()));
        // Said in full, without widening the frame past the screen.
        const QSize opensWith = screenfit::defaultSize(&f.frame);
        QVERIFY2(screenfit::fits(&f.frame),
                 qPrintable(QStringLiteral("%1 x %2").arg(opensWith.width()).arg(opensWith.height())));
        QCOMPARE(screenfit::cutCaptions(&f.frame), QStringList());
        const bool write = action == "save" || action == "add" || action == "delete" || action == "presentCard";
        // After a write with no answer nobody knows whether it was carried out, so the message
        // must say that it is not confirmed. For the other three actions that sentence must be
        // absent.
        QCOMPARE(told.contains(UserExAdminWdg::notConfirmedText()), write);

        // Nothing the operator entered is lost.
        if (action == "select") {
            // No user is shown for one not read: a click reads it again.
            QCOMPARE(f.currentUser(), QString());
            QCOMPARE(f.edit("login")->text(), QString());
        } else if (action == "save") {
            QCOMPARE(f.currentUser(), QString("Иванов"));
            QCOMPARE(f.edit("login")->text(), QString("Иванов"));
            QCOMPARE(f.edit("fullName")->text(), QString("Иванов И. И."));
            QCOMPARE(f.edit("places")->text(), QString("Весовая"));
        } else if (action == "add") {
            // The dialog that opened again held the login typed into the first one, so the
            // operator does not have to enter the user anew.
            QCOMPARE(reopenedLogin, QString("Сидоров"));
        } else if (action == "delete") {
            QVERIFY(f.texts("users").contains("Петров"));
        } else if (action == "presentCard") {
            // The card not bound stays unbound: the operator presents it again.
            QCOMPARE(f.currentUser(), QString("Иванов"));
            QVERIFY(db.look.getUserCardList(db.userId("Иванов")).isEmpty());
        } else {
            // The dialog itself named the silent database before it closed, in addition to the
            // message and the frame's notice.
            QVERIFY2(cardLogNotice.contains(silent), qPrintable(cardLogNotice));
        }

        // Its connections closed, the server's workers let go.
        proxy.reset();
        db.store.disconnectUserDb();
        // Waits up to 10 seconds for the worker threads to end, because the fixture and its
        // database go at the end of the test and no worker may still be using them.
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // A window closed while its work is out is left alone when the answer comes, and the
    // store goes on with the work handed over after it.
    void aWindowClosedWhileTheStoreWorksIsLeftAlone_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("frame") << "frame";
        QTest::newRow("card log") << "card log";
    }
    void aWindowClosedWhileTheStoreWorksIsLeftAlone()
    {
        QFETCH(QString, window);
        OPEN_USEREX_DB(db);
        db.addUser("Иванов", "x");
        db.look.logCardNumber("AA11", WemClock::now(), QString());
        if (window == "frame") {
            auto frame = std::make_unique<UserExAdminWdg>();
            frame->setServices(&db.store, nullptr);
            frame->refresh(true);
            QVERIFY(wemtest::waitUntil([&] { return frame->isWorking(); }));
            frame->findChild<QListWidget *>("users")->setCurrentRow(0);
            // Shows that the read of the user is still out. Without it the frame could be
            // destroyed after the answer, and the test would not try what it is for.
            QVERIFY(frame->isBusy());
        } else {
            // There is no frame here to connect the store, so the test does it before the dialog
            // asks for the log.
            QVERIFY(db.store.connectUserDb());
            auto dialog = std::make_unique<UserExCardLogDlg>();
            dialog->setServices(&db.store, nullptr);
            QVERIFY(dialog->isBusy());
        }
        QObject caller;
        bool answered = false;
        // The caller lives to the end of the test, so this answer can be delivered, unlike those
        // to the destroyed window. The job's result arrives as ok, and both flags are needed: the
        // store has answered and the user was found.
        db.store.submit(
            &caller, [](IWemUserEx &userStore) { return userStore.getUsers(QString(), true).contains("Иванов"); },
            [&](bool wasAnswered, bool ok, const QString &) { answered = wasAnswered && ok; });
        QVERIFY(wemtest::waitUntil([&] { return answered; }));
    }

    // The store's answer to an action may come while a step of the controller lets events
    // through; the window it opens (a refusal, a store that did not answer) opens after the
    // step, and the refreshes go on while the operator reads it.
    void anAnswerComingInsideARefreshIsToldOutsideIt_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QStringList>("windows");
        // Refused writes are told once and the dialog does not return. Only the store that did not
        // answer brings the record's dialog back.
        QTest::newRow("a refused write") << false << "База пользователей не приняла изменение: оно не сохранено."
                                         << QStringList({"UserExUserInfo", "VisMessageDialog"});
        // The record's dialog opens again for another try.
        QTest::newRow("a silent store") << true
                                        << QString(FakeUserExStore().silentText + '\n'
                                                   + UserExAdminWdg::notConfirmedText())
                                        << QStringList({"UserExUserInfo", "VisMessageDialog", "UserExUserInfo"});
    }
    void anAnswerComingInsideARefreshIsToldOutsideIt()
    {
        QFETCH(bool, silent);
        QFETCH(QString, told);
        QFETCH(QStringList, windows);
        FallingSilentUserExStore store;
        UserExAdminWdg frame;
        frame.setServices(&store, nullptr);
        frame.refresh(true);
        // Both conditions are needed: the frame works and no read is out. The two switches below
        // would otherwise hit the filling instead of the new user.
        QVERIFY(wemtest::waitUntil([&] { return frame.isWorking() && !frame.isBusy(); }));
        store.writesSucceed = false;
        store.silent = silent;

        ProcessController controller;
        WindowAnsweredAtARefresh watch(controller);
        QVERIFY(watch.startWorking());
        ModalScript modals;
        // The message is answered by the watch, which keeps it open while it counts the refreshes
        // and then returns the given result.
        modals.answer(newUser("Иванов", "x")).answer(watch.window(QDialog::Accepted));
        // With three windows expected this queues one rejection, for the dialog that opens again.
        // With two it queues none.
        for (int more = 2; more < windows.size(); ++more)
            modals.answer(QDialog::Rejected);
        frame.findChild<QPushButton *>("addUser")->click();
        // The answer waits in the event loop for the step's state text.
        WindowAnsweredAtARefresh::tick();
        // An idle frame is not enough: the message opens after the step, so the script must also
        // have used up its answers.
        QVERIFY(wemtest::waitUntil([&] { return !frame.isBusy() && modals.pending() == 0; }));
        QCOMPARE(classesSeen(modals), windows);
        QCOMPARE(modals.seen().at(1).text, told);
        // The message must not open while the controller is inside a step, because a modal window
        // there would hold up that step until the operator answered. The count below shows that
        // the refreshes went on instead.
        QVERIFY(!watch.openedInTick);
        QCOMPARE(watch.refreshesWhileOpen, 3);
        controller.stop();
    }

    void theStoreLostWhileFilledIsTold()
    {
        OPEN_USEREX_DB(db);
        db.addUser("Иванов", "x");
        AdminFrame f(db);
        f.refresh();
        f.selectUser("Иванов");
        // The connection is closed under the filled frame, which is not told. It still shows the
        // user and accepts the edit, and only the save finds out.
        db.store.disconnectUserDb();
        f.edit("fullName")->setText("Иванов И.");
        ModalScript modals;
        modals.answer(1);
        f.press("saveUser");
        QCOMPARE(modals.seen().last().text, QString("База пользователей не приняла изменение: оно не сохранено."));
        // The reload finds nothing: reads of a closed store are empty.
        QVERIFY(f.texts("users").isEmpty());
        QString name, descr, psw, places;
        // Read past the closed store: the full name is still empty, so the message that the change
        // was not saved holds true.
        db.look.getUserInfo(db.userId("Иванов"), name, descr, psw, places);
        QCOMPARE(descr, QString());
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included below, after the declaration.
WEM_TEST_MAIN(TestUserExAdminWdg)
#include "tst_userexadminwdg.moc"
