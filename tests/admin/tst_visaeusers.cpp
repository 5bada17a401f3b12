/*
 * Drives the users page through its own widgets over a scripted user store and checks both what
 * the page shows and what the store was asked to do. A test usually opens the page from a Site,
 * queues the answers to coming windows in a ModalScript, clicks or calls a slot, and waits with
 * settle() before looking at the result. Answers have to be queued before the action that opens
 * the window. The store's list of calls is shared by setup and test, so it is cleared just before
 * the step whose calls are to be judged. Some tests close the page, take the store away or attach
 * a silent database while work is under way.
 */
#include "tests/support/wemtest.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaeusers.h"
#include "admin/visaeuserswdg.h"
#include "app/visualproject.h"
#include "core/processcontroller.h"
#include "core/wemuser.h"
#include "providers/db/fbattacher.h"
#include "tests/support/fakeuserstore.h"
#include "tests/support/clockdrive.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/silentserver.h"
#include "tests/support/userspagedriver.h"
#include "tests/support/windowansweredatarefresh.h"
#include "visual/viseditorsgroup.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>

namespace {

// Names its privileges in capitals when asked by id, as a store whose two lookups spell
// them differently.
class ShoutingUserStore : public FakeUserStore
{
public:
    // The privileges map keeps its own spelling and only this lookup is in capitals, so an exact
    // comparison of the two would miss any right that has a small letter in its name.
    QString getPrivById(int id) override { return FakeUserStore::getPrivById(id).toUpper(); }
    // A store that answers but refuses every change (a lock, a constraint).
    bool refuseChanges = false;
    // A refusal stops before the base call, so the user stays in the list.
    bool remUser(int id) override { return !refuseChanges && FakeUserStore::remUser(id); }
    // The hook runs before the refusal is decided, so a refused write and an accepted one both
    // pass through the wait.
    bool setUserPsw(int id, const QString &password) override
    {
        if (duringWrite)
            duringWrite();
        return !refuseChanges && FakeUserStore::setUserPsw(id, password);
    }
    // refuseChanges is not asked here: an addition goes through even while the other two changes
    // are refused.
    bool addUser(const QString &name, const QString &password, const QString &info) override
    {
        // Calling an empty std::function throws, so the hook is run only when a test has set one.
        if (duringWrite)
            duringWrite();
        return FakeUserStore::addUser(name, password, info);
    }
    // What happens while a write waits for its password's hash, the event loop turning.
    std::function<void()> duringWrite;
    // Where the store is attached, for the page's work off the GUI thread; null while it
    // is not.
    IBPP::Database handle;
    IBPP::Database userStoreHandle() override { return handle; }
};

// A project with a user store, its administration component and the users panel; the
// administrator "Админ" (id 2, users right) is logged in unless the test says otherwise.
struct Site : UsersPageDriver
{
    // Members go in reverse order: the store before the project, and the page, held by the base,
    // after both.
    VisualProject project;
    ShoutingUserStore store;
    VisAEUsers *panel = new VisAEUsers;

    Site()
    {
        // The users below are added out of order both by name and by id, so a page that merely
        // kept the store's order would fail the sorting test. Their positions matter too:
        // removal() renames the one at index 2, "supervisor".
        store.setObjectName("Users");
        auto *group = new VisEditorsGroup;
        project.addChild(group);
        auto *editor = new VisAdminSettingsEditor;
        group->addChild(editor);
        editor->addChild(panel);
        project.setUserInfoProvider(WemLink(&store));
        store.addScriptedUser("Сидоров", 5, "s", {1, 3});
        store.addScriptedUser("Админ", 2, "a", {7});
        store.addScriptedUser("supervisor", 1, "x");
        store.addScriptedUser("Алексеев", 4, "b");
        // Fills the rights list before any page opens; tests that need a shorter one clear it
        // again.
        store.createUserPriveleges();
        logIn({WemUser::USERS});
    }
    // Sets the project's current user directly, with no password asked. These rights are separate
    // from the ones scripted for the same user in the store.
    void logIn(const QList<int> &rights) { project.user()->setClassic("Админ", 2, rights); }
    VisAEUsersWdg *open() { return openFrom(panel); }
    // Reads the map and not getPrivById(), so the name comes in the spelling of the map; an
    // unknown id gives an empty string.
    QString rightName(int id) const { return store.privileges.value(id); }
};

} // namespace

// Qt Test runs the private slots in turn, and a slot ending in _data only supplies the rows for
// the slot it is named after. Every test builds its own Site, so no user, right or recorded call
// is carried over to the next.
class TstVisAEUsers : public QObject
{
    Q_OBJECT

private slots:
    void usersInNameOrderAndAllPrivileges()
    {
        Site site;
        site.open();
        QStringList sorted{"Админ", "Алексеев", "Сидоров", "supervisor"};
        // QString compares by character code, so Latin comes before Cyrillic and the expected
        // order is supervisor, Админ, Алексеев, Сидоров. The page must sort the same way; a
        // locale-aware order could differ.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(site.userNames(), sorted);
        QCOMPARE(site.boxes().size(), site.store.privileges.size());
        // Nobody is chosen yet, so no right is ticked and there is nothing to accept.
        QVERIFY(site.ticked().isEmpty());
        QVERIFY(!site.button("Принять")->isEnabled());
        QVERIFY(screenfit::fits(site.page.get()));
        const QStringList cut = screenfit::cutCaptions(site.page.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(10))));
        // The user form is already a child of the page although no button was pressed, so its
        // layout can be measured without running it.
        auto *dialog = site.page->findChild<QDialog *>();
        QVERIFY(dialog);
        QVERIFY(screenfit::fits(dialog));
        QCOMPARE(screenfit::cutCaptions(dialog), QStringList());
    }

    // A table short of the rights list is filled from it when the page opens.
    void privilegesCreatedWhenFew_data()
    {
        QTest::addColumn<int>("present");
        QTest::addColumn<bool>("created");
        QTest::newRow("empty") << 0 << true;
        // These two rows hold the limit from both sides: with 18 rights present the page has the
        // list created, with 19 it leaves the table as it is.
        QTest::newRow("18") << 18 << true;
        QTest::newRow("19") << 19 << false;
    }

    void privilegesCreatedWhenFew()
    {
        QFETCH(int, present);
        QFETCH(bool, created);
        Site site;
        site.store.privileges.clear();
        // Two digits with a leading zero, so 7 becomes "P07" and name order equals id order.
        for (int i = 1; i <= present; ++i)
            site.store.privileges.insert(i, QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
        // The constructor has already called createUserPriveleges(); if that entry stayed, the row
        // with 19 would look as if the page had made the call.
        site.store.calls.clear();
        site.open();
        QCOMPARE(site.store.calls.contains("createUserPriveleges"), created);
        QCOMPARE(site.boxes().size(), site.store.privileges.size());
    }

    void clickTicksTheUsersPrivilegesIgnoringCase()
    {
        Site site;
        site.open();
        site.select("Сидоров");
        QCOMPARE(site.wdg()->selectedUserId(), 5);
        // Сидоров holds rights 1 and 3. The store names them in capitals by id while these names
        // come from the map, so the ticks match only if the page ignores case.
        QStringList expected{site.rightName(1), site.rightName(3)};
        QStringList ticked = site.ticked();
        expected.sort();
        ticked.sort();
        QCOMPARE(ticked, expected);
        // Ticking the boxes while a user is loaded must not count as an edit; only the change made
        // on the next line enables the button.
        QVERIFY(!site.button("Принять")->isEnabled());
        site.box(site.rightName(2))->setChecked(true);
        QVERIFY(site.button("Принять")->isEnabled());
        QVERIFY(site.button("Отмена")->isEnabled());
        // Cancelling goes back to the stored rights: box 2, never accepted, loses its tick and the
        // button is disabled again.
        site.button("Отмена")->click();
        QVERIFY(site.settle());
        QVERIFY(!site.box(site.rightName(2))->isChecked());
        QVERIFY(!site.button("Принять")->isEnabled());
    }

    void acceptGrantsThenWithdraws()
    {
        Site site;
        site.open();
        site.select("Сидоров");
        // Сидоров starts with {1, 3}; granting 2 and withdrawing 1 in one go must leave {2, 3}.
        // Right 3 is untouched and shows that unchanged boxes are not lost.
        site.box(site.rightName(2))->setChecked(true);
        site.box(site.rightName(1))->setChecked(false);
        site.store.calls.clear();
        site.button("Принять")->click();
        QVERIFY(site.settle());
        // indexOf() compares whole entries, so this does not find the "resetUserPriveleges 5" that
        // contains the same words.
        const int grant = site.store.calls.indexOf("setUserPriveleges 5");
        const int withdraw = site.store.calls.indexOf("resetUserPriveleges 5");
        QVERIFY(grant >= 0);
        // An absent call gives -1, so this one check proves both that the withdrawal was made and
        // that it came after the grant.
        QVERIFY(withdraw > grant);
        QList<int> rights = site.store.user(5)->rights;
        std::sort(rights.begin(), rights.end());
        QCOMPARE(rights, (QList<int>{2, 3}));
        QVERIFY(!site.button("Принять")->isEnabled());
        QVERIFY(site.box(site.rightName(2))->isChecked());
    }

    // A name the store does not list selects nobody: nothing is written for id 0.
    void aNameNotInTheListSelectsNobody()
    {
        Site site;
        site.open();
        site.wdg()->loadUserRules("Чужой");
        QVERIFY(site.settle());
        // Id 0 stands for nobody here; the scripted users have ids 1, 2, 4 and 5.
        QCOMPARE(site.wdg()->selectedUserId(), 0);
        // Leaves a ticked box, so that accepting would have something to write if the page did not
        // check who is selected.
        site.boxes().first()->setChecked(true);
        site.store.calls.clear();
        site.wdg()->acptRule();
        QVERIFY(site.settle());
        // The filter looks for a part of the entry, so it catches granting and withdrawing alike.
        QVERIFY(site.store.calls.filter("UserPriveleges").isEmpty());
    }

    void addUserWithPasswordAndInformation()
    {
        Site site;
        site.open();
        ModalScript modals;
        bool passwordEmpty = false;
        // Besides filling the form, the script reports through passwordEmpty whether the password
        // field was empty when the form appeared.
        modals.answer(UsersPageDriver::fillDialog("Борисов", "secret-1", "смена А", &passwordEmpty));
        site.button("+")->click();
        QVERIFY(site.settle());
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(passwordEmpty);
        // The new user is the last in the store's list. The reference is read only before the
        // second addition below, which may move the list's storage.
        const FakeUserStore::User &added = site.store.users.last();
        QCOMPARE(added.name, QStringLiteral("Борисов"));
        QCOMPARE(added.password, QStringLiteral("secret-1"));
        QCOMPARE(added.info, QStringLiteral("смена А"));
        QStringList names = site.userNames();
        QVERIFY(names.contains("Борисов"));
        // The new name has to take its sorted place at once and not stay at the end, so the shown
        // list is compared with a sorted copy of itself.
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(names, sorted);
        // The password typed last time is gone at the next opening.
        modals.answer(UsersPageDriver::fillDialog("Вторый", "p", "", &passwordEmpty));
        // Set back to false after the first round, so the final check can pass only if the second
        // form reported an empty field.
        passwordEmpty = false;
        site.button("+")->click();
        QVERIFY(site.settle());
        QVERIFY(passwordEmpty);
    }

    void anEmptyNameAddsNobody()
    {
        Site site;
        site.open();
        ModalScript modals;
        // Three spaces count as no name: the page has to trim before it decides.
        modals.answer(UsersPageDriver::fillDialog("   ", "p", "i"));
        site.store.calls.clear();
        site.button("+")->click();
        QVERIFY(site.settle());
        QVERIFY(site.store.calls.filter("addUser").isEmpty());
    }

    void doubleClickChangesOnlyThePassword()
    {
        Site site;
        site.open();
        ModalScript modals;
        QString shownName;
        // Reads the name field before the form is filled in, so shownName holds what the page put
        // there for the chosen user.
        modals.answer([&](QDialog *dialog) {
            shownName = dialog->findChildren<QLineEdit *>().value(0)->text();
            return UsersPageDriver::fillDialog(QString(), "new-pass", "ignored")(dialog);
        });
        site.store.calls.clear();
        // Calls the slot with the row's index instead of simulating a double click in the table.
        site.wdg()->updateUserInDB(site.indexOf("Сидоров"));
        QVERIFY(site.settle());
        QCOMPARE(shownName, QStringLiteral("Сидоров"));
        QVERIFY(site.store.calls.contains("setUserPsw 5"));
        QVERIFY(site.store.calls.filter("addUser").isEmpty());
        QCOMPARE(site.store.user(5)->password, QStringLiteral("new-pass"));
    }

    // An edit with the password field left empty keeps the password; a new user may still
    // start with an empty one.
    void anEmptyPasswordFieldKeepsThePasswordOnlyOnAnEdit_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expectedCalls");
        QTest::addColumn<QString>("stored");
        QTest::newRow("edit, a password typed") << true << "new-pass" << QStringList{"setUserPsw 5"} << "new-pass";
        // "s" is the password scripted for Сидоров in Site, so this row expects it unchanged and
        // no write at all.
        QTest::newRow("edit, the field left empty") << true << "" << QStringList{} << "s";
        QTest::newRow("new user, the field left empty") << false << "" << QStringList{"addUser Борисов"} << "";
    }
    void anEmptyPasswordFieldKeepsThePasswordOnlyOnAnEdit()
    {
        QFETCH(bool, edit);
        QFETCH(QString, typed);
        QFETCH(QStringList, expectedCalls);
        QFETCH(QString, stored);
        Site site;
        site.open();
        ModalScript modals;
        modals.answer(UsersPageDriver::fillDialog(edit ? QString() : QStringLiteral("Борисов"), typed));
        site.store.calls.clear();
        if (edit)
            site.wdg()->updateUserInDB(site.indexOf("Сидоров"));
        else
            site.button("+")->click();
        QVERIFY(site.settle());
        QCOMPARE(modals.seen().size(), 1);
        // Both kinds of write are collected, so a row also fails when the page takes the wrong
        // path, such as adding a user on an edit.
        QStringList writes = site.store.calls.filter("setUserPsw") + site.store.calls.filter("addUser");
        QCOMPARE(writes, expectedCalls);
        const FakeUserStore::User *user = edit ? site.store.user(5) : &site.store.users.last();
        QCOMPARE(user->name, edit ? QStringLiteral("Сидоров") : QStringLiteral("Борисов"));
        QCOMPARE(user->password, stored);
        // The queued answer was used up, so the form really opened, also in the row that writes
        // nothing.
        QVERIFY(modals.pending() == 0);
    }

    // A store's write waits for its password's hash with the event loop turning, so the
    // page may be closed before the write answers; the write is still made, and what
    // follows it leaves the gone page alone.
    void aPageClosedDuringAPasswordWriteIsLeftAlone_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("refused");
        QTest::newRow("edit") << true << false;
        QTest::newRow("edit, refused") << true << true;
        // There is no refused row for a new user, because the store's addUser() does not look at
        // refuseChanges.
        QTest::newRow("new user") << false << false;
    }
    void aPageClosedDuringAPasswordWriteIsLeftAlone()
    {
        QFETCH(bool, edit);
        QFETCH(bool, refused);
        Site site;
        site.open();
        site.store.refuseChanges = refused;
        ModalScript modals;
        modals.answer(UsersPageDriver::fillDialog(edit ? QString() : QStringLiteral("Борисов"), "new-pass"));
        // Becomes null by itself when the widget is deleted, which lets the test see the closing
        // without touching the page again.
        QPointer<VisAEUsersWdg> page(site.wdg());
        // Destroys the page from inside the store's write, so the code that called the write
        // returns into a page that no longer exists.
        site.store.duringWrite = [&] { site.page.reset(); };
        if (edit)
            site.wdg()->updateUserInDB(site.indexOf("Сидоров"));
        else
            site.button("+")->click();
        QVERIFY(wemtest::waitUntil([&] { return page.isNull(); }));
        // Lets whatever the page left queued run now, while the Site still exists. settle() is not
        // used, since the page it would wait for is gone.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Only the form was shown. A refusal is normally told in a second window, but with the
        // page closed nobody is told.
        QCOMPARE(modals.seen().size(), 1);
        if (edit)
            QCOMPARE(site.store.user(5)->password, refused ? QStringLiteral("s") : QStringLiteral("new-pass"));
        else
            QCOMPARE(site.store.users.last().name, QStringLiteral("Борисов"));
    }

    // Removal asks first; "supervisor" in any case stays without a question, and the
    // logged-in user cannot remove himself.
    void removal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("modals");
        QTest::addColumn<bool>("removed");
        // The answer column goes to the script as it stands: 2 removes the user and 3 keeps him.
        // The supervisor row opens no window, so its 0 is never used.
        QTest::newRow("yes") << "Алексеев" << 2 << 1 << true;
        QTest::newRow("no") << "Алексеев" << 3 << 1 << false;
        QTest::newRow("supervisor") << "supervisor" << 0 << 0 << false;
        QTest::newRow("himself") << "Админ" << 1 << 1 << false;
    }

    void removal()
    {
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(int, modals);
        QFETCH(bool, removed);
        Site site;
        // Renames "supervisor", third in the list, before the page reads it, so the protection is
        // tried with a spelling that differs in case.
        site.store.users[2].name = "SuperVisor";
        site.open();
        ModalScript script;
        if (modals)
            script.answer(answer);
        site.select(name == "supervisor" ? QStringLiteral("SuperVisor") : name);
        // Taken before the click, since after a removal the selection can no longer tell whom to
        // look up.
        const int id = site.wdg()->selectedUserId();
        site.button("-")->click();
        QVERIFY(site.settle());
        QCOMPARE(script.seen().size(), modals);
        QCOMPARE(site.store.user(id) == nullptr, removed);
        // For supervisor this expects false although the user stays: the list shows "SuperVisor",
        // and the small-letter name is not found in it. That he stays is proved by the line above.
        QCOMPARE(site.userNames().contains(name), !removed && name != "supervisor");
    }

    // A change the store refuses is told, not logged as done.
    void aRefusedChangeIsTold()
    {
        Site site;
        site.open();
        site.store.refuseChanges = true;
        ModalScript modals;
        // The first answer agrees to the removal, the second closes the window that tells of the
        // refusal.
        modals.answer(2).answer(QMessageBox::Ok);
        site.select("Алексеев");
        site.button("-")->click();
        QVERIFY(site.settle());
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY(modals.seen().at(1).text.contains(QStringLiteral("Пользователь Алексеев не удалён.")));
        QVERIFY(site.userNames().contains("Алексеев"));

        modals.answer(UsersPageDriver::fillDialog(QString(), "new-pass", QString())).answer(QMessageBox::Ok);
        site.wdg()->updateUserInDB(site.indexOf("Сидоров"));
        QVERIFY(site.settle());
        // Two windows from the removal and two from the password change, the form and the message;
        // the message is therefore at index 3.
        QCOMPARE(modals.seen().size(), 4);
        QVERIFY(modals.seen().at(3).text.contains(QStringLiteral("Пароль пользователя не изменён.")));
    }

    // The store's answer to a removal may come while a step of the controller lets events
    // through; the window it opens (the store refused it, or it was gone before the work
    // ran) opens after the step, and the refreshes go on while the administrator reads it.
    void anAnswerComingInsideARefreshIsToldOutsideIt_data()
    {
        QTest::addColumn<bool>("storeGone");
        QTest::addColumn<QString>("told");
        QTest::newRow("refused") << false << "Пользователь Алексеев не удалён.";
        QTest::newRow("store gone") << true << VisAEUsersWdg::notAnsweredText("Хранилище пользователей закрыто.");
    }
    void anAnswerComingInsideARefreshIsToldOutsideIt()
    {
        QFETCH(bool, storeGone);
        QFETCH(QString, told);
        Site site;
        site.open();
        // Holds for both rows, so the user is still in the store at the end whether the removal
        // was refused or never reached the store.
        site.store.refuseChanges = true;
        site.select("Алексеев");
        ProcessController controller;
        WindowAnsweredAtARefresh watch(controller);
        QVERIFY(watch.startWorking());

        ModalScript modals;
        modals.answer(2).answer(watch.window(QMessageBox::Ok));
        site.button("-")->click();
        // The click has only asked for the removal; taking the store away before the event loop
        // turns means the work finds none when it runs.
        if (storeGone)
            site.wdg()->setStore(nullptr, &site.project);
        // The answer waits in the event loop for the step's state text.
        WindowAnsweredAtARefresh::tick();
        QVERIFY(wemtest::waitUntil([&] { return modals.pending() == 0; }));
        QCOMPARE(modals.seen().size(), 2);
        QVERIFY2(modals.seen().at(1).text.contains(told), qPrintable(modals.seen().at(1).text));
        // A window opened inside the step would keep the controller from finishing it, so both are
        // checked: the window came after the step, and three refreshes ran while it was open.
        QVERIFY(!watch.openedInTick);
        QCOMPARE(watch.refreshesWhileOpen, 3);
        QVERIFY(site.store.user(4) != nullptr);
        controller.stop();
    }

    // The store attaches after the page asked for its work and before the work runs: the
    // work goes over the store's handle, off the GUI thread, and not to the store's own
    // calls, which would wait here on its database. That database has fallen silent: the
    // administrator reads so, and the page keeps what it showed.
    void aStoreAttachedBeforeTheWorkRunsIsAskedOffTheGuiThread()
    {
        SilentServer silent;
        QVERIFY(silent.isListening());
        Site site;
        site.open();
        const QStringList shown = site.userNames();
        const int boxes = site.boxes().size();
        // Setup and opening have used the store's own calls; from here on a single entry means the
        // work went the wrong way.
        site.store.calls.clear();
        ModalScript modals;
        modals.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
        site.button("Обнов.")->click();
        // Set after the click on purpose: the page asked for its work while the handle was null,
        // and the work must look at the handle when it runs, not when it was asked for.
        site.store.handle = IBPP::Database(QStringLiteral("127.0.0.1/%1").arg(silent.port()), QStringLiteral("users.fdb"),
                                           QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        // Waits for the page to give up on the silent server, with twice the connect timeout as
        // the limit.
        QVERIFY(wemtest::advanceUntil([&] { return !site.wdg()->isBusy(); }, FbAttacher::connectTimeoutMs * 2));
        QVERIFY2(site.store.calls.isEmpty(), qPrintable(site.store.calls.join(QLatin1Char('|'))));
        QVERIFY(wemtest::advanceUntil([&] { return modals.seen().size() >= 1; }, FbAttacher::connectTimeoutMs));
        // Two answers are queued but one window is enough; however many came, each must say that
        // the database does not answer.
        for (const auto &seen : modals.seen())
            QVERIFY2(seen.text.contains(QStringLiteral("База пользователей не отвечает")), qPrintable(seen.text));
        QCOMPARE(site.userNames(), shown);
        QCOMPARE(site.boxes().size(), boxes);
    }

    // Without the users right, or with nobody logged in, the page shows but does nothing.
    void inertWithoutTheUsersRight_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("no right") << true;
        QTest::newRow("nobody") << false;
    }

    void inertWithoutTheUsersRight()
    {
        QFETCH(bool, loggedIn);
        Site site;
        // The two ways to have no permission: a user whose rights lack the users right, and a
        // project user of kind 0, nobody logged in.
        if (loggedIn)
            site.project.user()->setClassic("Сидоров", 5, {1, 3});
        else
            site.project.user()->kind = 0;
        site.open();
        QVERIFY(!site.wdg()->isPermitted());
        QVERIFY(!site.users()->isEnabled());
        QVERIFY(!site.button("+")->isEnabled());
        QVERIFY(!site.button("-")->isEnabled());
        QVERIFY(!site.button("Обнов.")->isEnabled());
        ModalScript modals;
        // The slots are called directly, past the disabled buttons, so the page's own check is
        // tested and not just the look of the buttons. No answer is queued, because no window may
        // open.
        site.wdg()->addUser();
        QVERIFY(site.settle());
        site.select("Алексеев");
        site.wdg()->remUser();
        QVERIFY(site.settle());
        site.boxes().first()->setChecked(true);
        site.store.calls.clear();
        site.wdg()->acptRule();
        QVERIFY(site.settle());
        QVERIFY(modals.seen().isEmpty());
        QVERIFY(site.store.calls.filter("UserPriveleges").isEmpty());
        QVERIFY(site.store.calls.filter("remUser").isEmpty());
    }

    void closedOrMissingStoreLeavesThePageEmpty()
    {
        Site site;
        // A store that is present but not active must be treated like no store: no rows and no
        // boxes.
        site.store.active = false;
        site.open();
        QCOMPARE(site.users()->rowCount(), 0);
        QVERIFY(site.boxes().isEmpty());
        // An empty link leaves the project without a store, and the page is opened anew to read
        // that state. Accepting on such a page must simply come to an end.
        site.project.setUserInfoProvider(WemLink());
        site.open();
        QCOMPARE(site.users()->rowCount(), 0);
        site.wdg()->acptRule();
        QVERIFY(site.settle());
    }
};

// The moc file has to be included after this, because the class with Q_OBJECT is declared in this
// source file and not in a header.
WEM_TEST_MAIN(TstVisAEUsers)
#include "tst_visaeusers.moc"
