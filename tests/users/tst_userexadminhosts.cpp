// The two hosts of the user administration frame on a running station: the visual on a
// screen and the panel of the administration dialog, with a real extended user store, a
// real controller on the test clock and the extended login. Who may administer users
// (asked once per login, after the tick, with the card where the store wants one), how
// the frames fill and empty, a user added through the frame logging in with the rights
// its rules give, and the store's settings panel. Runs embedded and, as
// users/userexadminhosts@server, through a Firebird server.
//
// With WEM_SCREENSHOT_DIR set, the three tabs of a filled frame and the card dialog are
// saved there as pictures.

#include "tests/app/stationstore.h"
#include "tests/support/fakeprocessclient.h"
#include "tests/support/modalscript.h"
#include "tests/support/refreshprobe.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"
#include "tests/users/userexfixture.h"

#include "admin/visadmindialog.h"
#include "admin/visadminsettingseditor.h"
#include "app/cardconfirmdialog.h"
#include "core/classlogger.h"
#include "core/classregistry.h"
#include "core/dataprovidersgroup.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"
#include "providers/db/stationdblogin.h"
#include "users/userexadmingate.h"
#include "users/userexadminwdg.h"
#include "users/userexcardlogdlg.h"
#include "users/userexusergroupdlg.h"
#include "users/userexuserinfo.h"
#include "users/userexuserruledlg.h"
#include "users/visaefbuserex.h"
#include "users/visaefbuserexwdg.h"
#include "users/visaeuserex.h"
#include "users/visuserexadmin.h"
#include "visual/viseditorsgroup.h"
#include "visual/vistabpage.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include <memory>

namespace {

// Lists read from the frame are compared with adminName ahead of operatorName. That is both the
// order seedRights() adds them in and their alphabetical order, so a renamed user should keep
// both.
const QString adminName = QStringLiteral("Администратор");
const QString adminPassword = QStringLiteral("admin-1");
const QString operatorName = QStringLiteral("Оператор");
const QString operatorPassword = QStringLiteral("op-1");

// The store's connect answers from the attach's worker, a moment after the refresh that
// asked for it: whether the frame has filled by then.
bool filled(UserExAdminWdg *frame)
{
    // This only waits. The connect is asked for by a refresh, so callers advance the test clock
    // first and then check the returned flag.
    return wemtest::waitUntil([frame] { return frame->isWorking(); });
}

// The store's answers to the work an action of the frame handed over.
bool settled(UserExAdminWdg *frame)
{
    // A click on one of the frame's buttons returns before the store has answered, so a step that
    // relies on the new list contents or selection has to wait here first.
    return wemtest::waitUntil([frame] { return !frame->isBusy(); });
}

// Reads what the frame shows, not what the database holds, so an empty result means an emptied
// list even while the users still exist. The list is found by its object name, which the frame has
// to keep.
QStringList usersIn(UserExAdminWdg *frame)
{
    QStringList names;
    auto *list = frame->findChild<QListWidget *>("users");
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// The result of the save is ignored, so a picture that cannot be written does not fail a test. The
// folder must already exist, because QPixmap::save() creates none.
void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("WEM_SCREENSHOT_DIR");
    if (!dir.isEmpty() && widget)
        widget->grab().save(QDir(dir).filePath(name));
}

// A running station whose extended user store is a real database, with the frame on a
// screen and as a page of the administration dialog beside the store's settings page.
struct AdminStation
{
    // Members are destroyed in reverse order, so db outlives the station and the store that was
    // configured from it. The raw pointers below are handed to the component tree in the
    // constructor and are not deleted here.
    UserExDb db;
    Station station;
    CountingUserExStore *store = new CountingUserExStore;
    VisUserExAdmin *visual = new VisUserExAdmin;
    VisAdminSettingsEditor *settings = new VisAdminSettingsEditor;
    VisAEUserEx *panel = new VisAEUserEx;
    VisAEFbUserEx *fbPanel = new VisAEFbUserEx;
    RefreshProbe *probe = new RefreshProbe(2);

    // Builds the whole project tree but does not start it. Each test seeds its users and rules
    // first and then calls station.start() itself.
    AdminStation()
    {
        auto *providers = new DataProvidersGroup;
        // The object names are not decoration: "Providers" and "Users" become part of the settings
        // group NewProject_Providers_Users, which theSettingsPageSavesUnderTheStoresFullName()
        // reads back from the ini file.
        providers->setObjectName("Providers");
        station.root->addChild(providers);
        store->setObjectName("Users");
        db.configure(*store);
        providers->addChild(store);
        station.root->addChild(probe);
        // The same store serves the login and the frame, so a user written through the frame can
        // log in afterwards without anything being copied.
        station.screens->setUserEx(store);
        station.screens->setUseUserEx(true);
        visual->setUserEx(store);
        // The visual gets the station's own reader, so a card a test presents there reaches the
        // confirmation dialog.
        visual->setCardReader(&station.reader);
        station.screens->addChild(visual);
        auto *editors = new VisEditorsGroup;
        station.screens->addChild(editors);
        editors->addChild(settings);
        panel->setTitle("Пользователи");
        // This panel goes in before the database panel. The administrator test takes the dialog's
        // page 0 as the user frame, so swapping the two would break it.
        settings->addChild(panel);
        fbPanel->setUserExDB(store);
        settings->addChild(fbPanel);
    }
    bool isValid() const { return db.isValid(); }

    // The administrators may administer users, the operators everything else.
    int seedRights()
    {
        const int operators = db.addGroup("Операторы");
        db.look.addGroupRule(operators, 1, "*", 1);
        db.look.addGroupRule(operators, 2, "Пользователи~*", 0);
        const int admins = db.addGroup("Администраторы");
        db.look.addGroupRule(admins, 1, "Пользователи~*", 1);
        const int admin = db.addUser(adminName, adminPassword);
        db.look.addUserGroup(admin, admins, QString());
        db.look.addUserGroup(db.addUser(operatorName, operatorPassword), operators, QString());
        return admin;
    }

    // The answer is queued before loginNow() because the login dialog opens inside that call and
    // has to find its script waiting.
    void login(ModalScript &modals, const QString &name, const QString &password)
    {
        modals.answer(typeLogin(name, password));
        station.loginNow();
    }
    UserExAdminWdg *frame() const { return visual->frame(); }
};

// A macro rather than a function: QVERIFY2 leaves only the function it stands in, so inside a
// helper the test would go on with an unusable database. It also declares the station in the
// test's own scope.
#define OPEN_ADMIN_STATION(s)                                                          \
    AdminStation s;                                                                    \
    QVERIFY2(s.isValid(), qPrintable(s.db.errorText()))

WemAccessRuleList allowRule(const QString &expr)
{
    WemAccessRule rule;
    rule.expr = expr;
    rule.allowed = true;
    return {rule};
}

} // namespace

class TestUserExAdminHosts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        // The store connects with the station's login when it has none of its own, so the login
        // file has to exist before the first test opens a connection.
        QVERIFY(FbTestDb::writeStationLogin());
        QVERIFY(QDir().mkpath("logs"));
        initClassLogger("./logs/");
        // createComponent() finds classes by name, so they have to be registered before
        // hostsAreCreatedByNameAndPlacedWhereTheyBelong() runs.
        registerComponentClasses();
    }

    // Set before each test, so that a station built in it gets its refreshes from
    // WemClock::advance() and not from real time passing.
    void init() { WemClock::useTestClock(); }
    void cleanup() { deletePostedObjects(); }

    // -- the components

    void hostsAreCreatedByNameAndPlacedWhereTheyBelong()
    {
        // The temporary unique_ptr owns the created component and deletes it at the end of the
        // check. A null result fails with the class name as the message.
        for (const char *name : {"VisUserExAdmin", "VisAEUserEx", "VisAEFbUserEx"})
            QVERIFY2(std::unique_ptr<Component>(createComponent(name)), name);
        VisAdminSettingsEditor editor;
        VisTabPage page;
        Component other;
        VisUserExAdmin visual;
        VisAEUserEx panel;
        VisAEFbUserEx fbPanel;
        QVERIFY(visual.canBeChildOf(&page, 1));
        QVERIFY(!visual.canBeChildOf(&editor, 1));
        QVERIFY(!visual.canBeChildOf(&other, 1));
        // The casts give both pointers one type, without which the braced list could not be
        // deduced for the loop.
        for (VisAEPanel *p : {static_cast<VisAEPanel *>(&panel), static_cast<VisAEPanel *>(&fbPanel)}) {
            QVERIFY(p->canBeChildOf(&editor, 1));
            QVERIFY(!p->canBeChildOf(&page, 1));
            QVERIFY(p->title().isEmpty());
        }
        // The frame exists as soon as the visual does, before any screen has taken it in, so tests
        // can reach it through frame() without a start.
        QVERIFY(!visual.frame()->parent());
        QCOMPARE(visual.widget(), visual.frame());
    }

    void theVisualKeepsItsPlaceInTheFrameAndCopiesIt()
    {
        VisUserExAdmin source;
        // The visual's position and size live in the frame's geometry: (12, 34) and 900 x 560 set
        // as properties come back as one QRect from the widget, and copyContentTo() carries the
        // same rectangle over.
        source.setProperty("pos", QPoint(12, 34));
        source.setProperty("size", QSize(900, 560));
        QCOMPARE(source.frame()->geometry(), QRect(12, 34, 900, 560));
        QCOMPARE(source.property("size").toSize(), QSize(900, 560));
        VisUserExAdmin target;
        source.copyContentTo(&target);
        QCOMPARE(target.frame()->geometry(), QRect(12, 34, 900, 560));
        // Only onto its own kind.
        VisTabPage page;
        // No check follows. The call only has to return normally for a target that has no frame to
        // copy into.
        source.copyContentTo(&page);
    }

    void aPanelWithoutAProjectGivesAnEmptyInertFrame()
    {
        VisAdminSettingsEditor editor;
        auto *panel = new VisAEUserEx;
        editor.addChild(panel);
        // The missing project is the root of all that follows: the frame gets no store, start()
        // makes no gate, and a refresh has to pass through without either.
        QVERIFY(!panel->findVisualProject());
        std::unique_ptr<QWidget> page(panel->createWidget());
        auto *frame = qobject_cast<UserExAdminWdg *>(page.get());
        QVERIFY(frame);
        QVERIFY(!frame->hasStore());
        ProcessController controller;
        panel->start(&controller);
        QVERIFY(!panel->gate());
        emit panel->refresh(true);
        QVERIFY(!frame->isWorking());
        // The notice gives a reason to a user who is refused. Here nobody was asked, so not even a
        // reason is shown.
        QVERIFY(frame->noticeLabel()->isHidden());
    }

    // -- the rights check and the working state

    void theAdministratorFillsBothHostsAndLogoutEmptiesThem()
    {
        OPEN_ADMIN_STATION(s);
        s.seedRights();
        s.station.start();
        QVERIFY(!s.frame()->isWorking());
        ModalScript modals;
        s.login(modals, adminName, adminPassword);
        QCOMPARE(s.station.user()->name, adminName);
        // Logging in does not fill the frame by itself. The rights are asked for after a refresh,
        // so the clock has to move before filled() can succeed.
        WemClock::advance(1000);
        QVERIFY(filled(s.frame()));
        QVERIFY(s.frame()->noticeLabel()->isHidden());
        QCOMPARE(usersIn(s.frame()), QStringList({adminName, operatorName}));

        // More refreshes neither reconnect nor reload.
        const int connects = s.store->connects;
        // Both counts are taken once the frame is full, so the first connect and the first read
        // are already in them and any later change would come from the extra refreshes.
        const int reads = s.store->userReads;
        WemClock::advance(3000);
        QCOMPARE(s.store->connects, connects);
        QCOMPARE(s.store->userReads, reads);

        // The page of the administration dialog fills at the next refresh.
        bool emptyAtFirst = false;
        QStringList onPage;
        // This runs inside showEditor(), while the dialog is open. The findings are stored in
        // locals and checked afterwards, because QVERIFY returns without a value and cannot be
        // used in a lambda that returns an int.
        modals.answer([&](QDialog *d) {
            auto *dialog = qobject_cast<VisAdminDialog *>(d);
            auto *page = dialog ? qobject_cast<UserExAdminWdg *>(dialog->pages()->widget(0)) : nullptr;
            if (!page)
                return int(QDialog::Rejected);
            emptyAtFirst = !page->isWorking();
            WemClock::advance(1000);
            filled(page);
            onPage = usersIn(page);
            return int(QDialog::Rejected);
        });
        s.settings->showEditor();
        QVERIFY(emptyAtFirst);
        QCOMPARE(onPage, QStringList({adminName, operatorName}));

        // Logout empties the frame at once.
        s.station.screens->logout();
        // The clock is not advanced between the logout and this check, so the frame has to be
        // emptied by the logout itself. The two seconds further down show that later refreshes do
        // not fill it again.
        QVERIFY(!s.frame()->isWorking());
        QVERIFY(usersIn(s.frame()).isEmpty());
        QCOMPARE(s.frame()->noticeLabel()->text(), UserExAdminGate::noUserText());
        WemClock::advance(2000);
        QVERIFY(!s.frame()->isWorking());
    }

    void theOperatorSeesAnEmptyFrameWithoutAnyWindow()
    {
        OPEN_ADMIN_STATION(s);
        s.seedRights();
        s.station.start();
        ModalScript modals;
        s.login(modals, operatorName, operatorPassword);
        QCOMPARE(s.station.user()->name, operatorName);
        // Three seconds leave room for repeated refreshes, so a window that opened on any of them
        // would show up in the count below.
        WemClock::advance(3000);
        // The login dialog was the only window.
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY(!s.frame()->isWorking());
        QVERIFY(usersIn(s.frame()).isEmpty());
        QCOMPARE(s.frame()->noticeLabel()->text(), UserExAdminGate::noRightText());
        QVERIFY(!s.frame()->noticeLabel()->isHidden());
        // Its actions are inert.
        s.frame()->findChild<QPushButton *>("addUser")->click();
        QCOMPARE(modals.seen().size(), 1);
        // Still the two seeded users: the click neither opened the user dialog nor wrote to the
        // store.
        QCOMPARE(s.db.look.getUsers(QString(), true).size(), 2);
    }

    void theCardIsAskedOnceAfterTheTick()
    {
        OPEN_ADMIN_STATION(s);
        const int admin = s.seedRights();
        s.db.look.addUserCard(admin, "AD01");
        // The first mask is the operation, the second the work place. With "*" as the place the
        // card is wanted at this station too, unlike the "Пульт 2" rule in the test of the added
        // user.
        s.db.look.addCardRule("Пользователи~*", "*");
        s.station.start();
        // Both starting values are failing ones, so the test cannot pass if the card dialog never
        // appears or another dialog takes its place.
        int refreshesDuringTheWait = -1;
        bool openedInTick = true;
        ModalScript modals;
        modals.answer(typeLogin(adminName, adminPassword));
        modals.answer([&](QDialog *d) {
            if (!qobject_cast<CardConfirmDialog *>(d))
                return int(QDialog::Rejected);
            openedInTick = ProcessController::isAnyTickUnderWay();
            d->show();
            // The controller goes on refreshing: the wait is not inside its tick.
            const int before = s.probe->refreshCount;
            WemClock::advance(2000);
            refreshesDuringTheWait = s.probe->refreshCount - before;
            // The card is stored as "AD01" and presented as "ad01", so the match must not depend
            // on case. The dialog polls the reader, hence one poll interval on the clock before
            // its result is read.
            s.station.reader.presentCard("ad01");
            WemClock::advance(CardConfirmDialog::pollIntervalMs);
            // An accepted card closes the dialog, which hides it and sets its result. If it is
            // still visible, the card was not taken and the answer is a rejection.
            return d->isVisible() ? int(QDialog::Rejected) : d->result();
        });
        s.station.loginNow();
        WemClock::advance(2000);
        QCOMPARE(modals.pending(), 0);
        QVERIFY(!openedInTick);
        QVERIFY(refreshesDuringTheWait >= 1);
        QVERIFY(filled(s.frame()));
        // Both hosts share the answer: no second card for the page.
        modals.answer(int(QDialog::Rejected));
        s.settings->showEditor();
        WemClock::advance(3000);
        // Three windows in all: the login, one card confirmation and the administration dialog. A
        // second card question for the dialog's page would make it four.
        QCOMPARE(modals.seen().size(), 3);
        QCOMPARE(modals.seen().last().className, QString("VisAdminDialog"));
    }

    void aCancelledCardKeepsTheFrameEmpty()
    {
        OPEN_ADMIN_STATION(s);
        s.seedRights();
        s.db.look.addCardRule("Пользователи~*", "*");
        s.station.start();
        ModalScript modals;
        modals.answer(typeLogin(adminName, adminPassword));
        modals.answer(int(QDialog::Rejected));
        s.station.loginNow();
        // The refusal has to hold for the whole login. Three more seconds of refreshes must not
        // bring the card dialog back, so the count stays at two.
        WemClock::advance(3000);
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().last().className, QString("CardConfirmDialog"));
        QVERIFY(!s.frame()->isWorking());
        // This user does have the right, so the notice names the missing card and not the missing
        // right.
        QCOMPARE(s.frame()->noticeLabel()->text(), UserExAdminGate::noCardText());
    }

    void theFrameEmptiesWhenTheControllerStopsWorking()
    {
        // A user granted by hand, and a client that decides whether the station works.
        VisualProject screens;
        auto *visual = new VisUserExAdmin;
        screens.addChild(visual);
        UserExDb db;
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        db.addUser("Иванов", "x");
        visual->setUserEx(&db.store);
        ProcessController controller;
        controller.setUp(QString(), QString(), nullptr);
        FakeProcessClient client;
        controller.addClient(&client);
        visual->start(&controller);
        controller.start();
        // The rights are put straight into the project's user, so no login dialog opens and only
        // the controller's state decides whether the frame fills.
        screens.user()->setExtended("Иванов", 3, "Пульт", {allowRule("Пользователи~*")}, {}, {});
        WemClock::advance(1000);
        QVERIFY(!visual->frame()->isWorking());
        client.active = true;
        // The controller may need more than one tick to reach the working state. The limit of five
        // turns a controller that never gets there into a failed comparison instead of an endless
        // loop.
        int ticks = 0;
        while (controller.state() != ProcessController::Working && ticks < 5) {
            WemClock::advance(1000);
            ++ticks;
        }
        QCOMPARE(controller.state(), int(ProcessController::Working));
        // The refresh that reached the working state filled the frame.
        QVERIFY(filled(visual->frame()));
        QCOMPARE(usersIn(visual->frame()), QStringList({"Иванов"}));
        // The user stays logged in and keeps the right, so only the controller leaving the working
        // state can empty the frame here.
        client.active = false;
        WemClock::advance(1000);
        QVERIFY(controller.state() != ProcessController::Working);
        QVERIFY(!visual->frame()->isWorking());
        QVERIFY(usersIn(visual->frame()).isEmpty());
        controller.stop();
        // The visual belongs to screens, which was declared first and is destroyed last, after the
        // controller and db. It is therefore taken out of work by hand while both still exist.
        visual->workStop();
    }

    void aDialogStillOpenAtLogoutWritesNothing()
    {
        OPEN_ADMIN_STATION(s);
        s.seedRights();
        s.station.start();
        ModalScript modals;
        s.login(modals, adminName, adminPassword);
        WemClock::advance(1000);
        QVERIFY(filled(s.frame()));
        modals.answer([&](QDialog *d) {
            qobject_cast<UserExUserInfo *>(d)->loginEdit()->setText("Новиков");
            // The logout comes while the user dialog is open and the dialog is then accepted. The
            // frame has to look at its state again after the dialog closes, not only before
            // opening it.
            s.station.screens->logout();
            return int(QDialog::Accepted);
        });
        s.frame()->findChild<QPushButton *>("addUser")->click();
        QCOMPARE(s.db.userId("Новиков"), -1);
        QVERIFY(!s.frame()->isWorking());
    }

    void twoOpeningsOfTheDialogGiveTwoFrames()
    {
        OPEN_ADMIN_STATION(s);
        s.seedRights();
        s.station.start();
        ModalScript modals;
        s.login(modals, adminName, adminPassword);
        // Each call gives a separate frame owned by the caller. Both are made before the clock
        // moves, so the same refresh has to serve the two of them.
        std::unique_ptr<QWidget> first(s.panel->createWidget());
        std::unique_ptr<QWidget> second(s.panel->createWidget());
        WemClock::advance(1000);
        QVERIFY(filled(qobject_cast<UserExAdminWdg *>(first.get())));
        QVERIFY(filled(qobject_cast<UserExAdminWdg *>(second.get())));
        QCOMPARE(usersIn(qobject_cast<UserExAdminWdg *>(first.get())), QStringList({adminName, operatorName}));
        // Deleting one page must leave the other working, and the logout below must reach the
        // survivor without touching the deleted one.
        first.reset();
        auto *frame = qobject_cast<UserExAdminWdg *>(second.get());
        QVERIFY(frame->isWorking());
        s.station.screens->logout();
        QVERIFY(!frame->isWorking());
    }

    // -- a new user through the frame

    void aUserAddedThroughTheFrameLogsInWithItsRules()
    {
        OPEN_ADMIN_STATION(s);
        s.seedRights();
        // Another work place's: no card asked here.
        s.db.look.addCardRule("Пуск*", "Пульт 2");
        s.station.start();
        ModalScript modals;
        s.login(modals, adminName, adminPassword);
        WemClock::advance(1000);
        UserExAdminWdg *frame = s.frame();
        QVERIFY(filled(frame));
        modals.answer([](QDialog *d) {
            auto *dialog = qobject_cast<UserExUserInfo *>(d);
            dialog->loginEdit()->setText("Новиков");
            dialog->passwordEdit()->setText("n-1");
            dialog->placesEdit()->setText("Вес*");
            return int(QDialog::Accepted);
        });
        frame->findChild<QPushButton *>("addUser")->click();
        QVERIFY(settled(frame));
        // The added user becomes the current one. The group and rule dialogs that follow rely on
        // this, since they add to the selected user.
        QCOMPARE(frame->findChild<QListWidget *>("users")->currentItem()->text(), QString("Новиков"));
        modals.answer([](QDialog *d) {
            qobject_cast<UserExUserGroupDlg *>(d)->setGroupName("Операторы");
            return int(QDialog::Accepted);
        });
        frame->findChild<QPushButton *>("addUserGroup")->click();
        QVERIFY(settled(frame));
        // A denial of the user's own with order 5, against the operators' general "*" with order
        // 1. It is what the check of "Отчёты~Печать" at the end depends on.
        modals.answer([](QDialog *d) {
            auto *dialog = qobject_cast<UserExUserRuleDlg *>(d);
            dialog->setOrder(5);
            dialog->setExpression("Отчёты~*");
            dialog->setPlaces("*");
            dialog->setAllowed(0);
            return int(QDialog::Accepted);
        });
        frame->findChild<QPushButton *>("addUserRule")->click();
        QVERIFY(settled(frame));
        // As a project would place it: at the size it asks for.
        frame->resize(frame->sizeHint());
        s.frame()->tabs()->setCurrentIndex(0);
        saveScreenshot(frame, "userex-users.png");
        s.frame()->tabs()->setCurrentIndex(1);
        // Choosing a group hands work to the store, so the picture is taken only after settled().
        frame->findChild<QListWidget *>("groups")->setCurrentRow(0);
        QVERIFY(settled(frame));
        saveScreenshot(frame, "userex-groups.png");
        s.frame()->tabs()->setCurrentIndex(2);
        saveScreenshot(frame, "userex-cardrules.png");
        s.frame()->tabs()->setCurrentIndex(0);
        modals.answer([](QDialog *d) {
            auto *cardLog = qobject_cast<UserExCardLogDlg *>(d);
            // The log is read in the background, so the dialog has to finish before it is
            // photographed. qFail() records the failure but does not leave the lambda, hence the
            // explicit return.
            if (!cardLog || !wemtest::waitUntil([cardLog] { return !cardLog->isBusy(); })) {
                QTest::qFail("the card log did not come", __FILE__, __LINE__);
                return int(QDialog::Rejected);
            }
            d->show();
            saveScreenshot(d, "userex-cardlog.png");
            return int(QDialog::Rejected);
        });
        // The entry is written before the click that opens the dialog, so the log has a row to
        // show. Its time is two minutes back on the test clock.
        s.db.look.logCardNumber("04A1B2C3", WemClock::now().addSecs(-120), "Весовая");
        frame->findChild<QPushButton *>("addCard")->click();
        QVERIFY(settled(frame));

        s.station.screens->logout();
        WemClock::advance(3000);
        // This login reads the user back from the store, so it proves that the name, password,
        // group and rule all arrived there.
        s.login(modals, "Новиков", "n-1");
        QCOMPARE(s.station.user()->name, QString("Новиков"));
        WemUser *user = s.station.user();
        // "Пуск М1" matches only the operators' "*" and is allowed. "Отчёты~Печать" matches that
        // too, but the user's own denial prevails. User administration is refused by the
        // operators' second rule.
        QVERIFY(user->isPermitted(WemUser::NOT_CHECK, "Пуск М1"));
        QVERIFY(!user->isPermitted(WemUser::NOT_CHECK, "Отчёты~Печать"));
        QVERIFY(!user->isPermitted(WemUser::USERS, UserExAdminGate::operationName()));
        WemClock::advance(2000);
        QVERIFY(!s.frame()->isWorking());
    }

    // -- the store's settings page

    void theSettingsPageSavesUnderTheStoresFullName()
    {
        OPEN_ADMIN_STATION(s);
        s.station.start();
        std::unique_ptr<QWidget> widget(s.fbPanel->createWidget());
        auto *page = qobject_cast<VisAEFbUserExWdg *>(widget.get());
        QVERIFY(page);
        QCOMPARE(page->hostEdit()->text(), s.db.db.host());
        QCOMPARE(page->databaseEdit()->text(), s.db.db.path());
        QVERIFY(screenfit::fits(page));
        QCOMPARE(screenfit::cutCaptions(page), QStringList());
        page->hostEdit()->setText("server-2");
        page->databaseEdit()->setText("/data/users.fdb");
        ModalScript modals;
        page->saveButton()->click();
        // A successful save is silent, so any window here would mean an error message.
        QCOMPARE(modals.seen().size(), 0);
        QCOMPARE(s.store->host(), QString("server-2"));
        // Reading the file through a separate QSettings shows that the values were really written
        // and not merely set on the running store.
        QSettings ini(s.station.ini, QSettings::IniFormat);
        QCOMPARE(ini.value("NewProject_Providers_Users/Host").toString(), QString("server-2"));
        QCOMPARE(ini.value("NewProject_Providers_Users/Database").toString(), QString("/data/users.fdb"));
    }

    void aSaveThatCannotReachTheSettingsChangesNothing()
    {
        // The project does not run: the store has no settings to write to.
        DataProvidersGroup providers;
        auto *store = new DpFBUserEx;
        providers.addChild(store);
        store->setHost("a");
        VisAdminSettingsEditor editor;
        auto *panel = new VisAEFbUserEx;
        editor.addChild(panel);
        panel->setUserExDB(store);
        std::unique_ptr<QWidget> widget(panel->createWidget());
        auto *page = qobject_cast<VisAEFbUserExWdg *>(widget.get());
        page->hostEdit()->setText("b");
        ModalScript modals;
        modals.answer(1);
        page->saveButton()->click();
        QCOMPARE(modals.seen().last().text, QString("Проект не запущен: настройки базы пользователей не сохранены."));
        // The store keeps the old host when nothing could be saved, so it never runs with an
        // address the settings do not hold.
        QCOMPARE(store->host(), QString("a"));

        // A settings file that cannot be written.
        QFile blocker(QDir(wemtest::workDir()).filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ProcessController controller;
        controller.setUp(blocker.fileName() + "/x.project.ini", blocker.fileName() + "/admin.ini", nullptr);
        // Once started, the store does have settings to write to, so the save gets past the first
        // refusal and fails at the file itself, with a different message.
        store->start(&controller);
        modals.answer(1);
        page->saveButton()->click();
        QCOMPARE(modals.seen().last().text,
                 QString("Не удалось записать настройки базы пользователей в файл настроек проекта."));
        QCOMPARE(store->host(), QString("a"));
    }

    void aPageWithoutAStoreShowsEmptyFieldsAndSavesNothing()
    {
        VisAEFbUserEx panel;
        std::unique_ptr<QWidget> widget(panel.createWidget());
        auto *page = qobject_cast<VisAEFbUserExWdg *>(widget.get());
        QVERIFY(page->hostEdit()->text().isEmpty() && page->databaseEdit()->text().isEmpty());
        ModalScript modals;
        page->saveButton()->click();
        // Without a store the button does nothing at all, not even a message, unlike a save that
        // was tried and failed.
        QCOMPARE(modals.seen().size(), 0);
    }

    void theStoreTakesTheStationsLoginWhenTheProjectHasNone()
    {
        UserExDb db;
        QVERIFY2(db.isValid(), qPrintable(db.errorText()));
        // Only the host and the database are set, so the connect below has to take the user name
        // and password from the station's login.
        DpFBUserEx store;
        store.setHost(db.db.host());
        store.setDbName(db.db.path());
        QVERIFY(store.connectUserDb());
        store.disconnectUserDb();
        if (!FbTestDb::serverRun())
            return;
        // Through a server the station's login is really checked.
        const StationDbLogin good = StationDbLogin::read();
        {
            // The inner block ends the life of the QSettings object, whose destructor writes the
            // changed password to the file before the store reads it.
            QSettings ini(StationDbLogin::fileName(), QSettings::IniFormat);
            ini.setValue("Firebird/Password", good.password + "x");
        }
        // The outcomes are kept and checked only after the login file has been restored. A QVERIFY
        // failing here would leave the test at once, with the wrong password still on disk.
        const bool withWrongPassword = store.connectUserDb();
        store.setUserName(good.user);
        store.setPassword(good.password);
        // The station's file still holds the wrong password at this point, so a successful connect
        // shows that the store's own login takes precedence.
        const bool withOwnLogin = store.connectUserDb();
        store.disconnectUserDb();
        QVERIFY(FbTestDb::writeStationLogin());
        QVERIFY(!withWrongPassword);
        QVERIFY(withOwnLogin);
    }
};

WEM_TEST_MAIN(TestUserExAdminHosts)
#include "tst_userexadminhosts.moc"
