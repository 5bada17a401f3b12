// The users page on a real message database through DpIBPPDB: what the page grants,
// withdraws, adds and removes is what the database holds afterwards.
#include "tests/support/clockdrive.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/userspagedriver.h"
#include "tests/support/wemtest.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaeusers.h"
#include "admin/visaeuserswdg.h"
#include "app/visualproject.h"
#include "core/wemuser.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/fbattacher.h"
#include "visual/viseditorsgroup.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

namespace {

// The databases are declared first and so are destroyed last, after the project and the provider
// that uses them.
struct Site : UsersPageDriver
{
    FbTestDb messages{{FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb")};
    FbTestDb tags{{FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb")};
    VisualProject project;
    DpIBPPDB *provider = new DpIBPPDB;
    VisAEUsers *panel = new VisAEUsers;

    Site()
    {
        auto *group = new VisEditorsGroup;
        project.addChild(group);
        auto *editor = new VisAdminSettingsEditor;
        group->addChild(editor);
        editor->addChild(panel);
        // The project owns the provider from here on and deletes it, so Site has no delete of its
        // own.
        provider->setParent(&project);
        project.setUserInfoProvider(WemLink(provider));
        // The administrator exists only in the project: he is set directly, with no login through
        // the database, and the tests never look for him in the users table.
        project.user()->setClassic("Админ", 99, {WemUser::USERS});
    }
    ~Site()
    {
        // The page goes first, while the provider and the project it works with still exist; only
        // then is the connection closed.
        page.reset();
        provider->close();
    }
    // Without a host the provider goes straight to the test server; the silent-server test passes
    // the relay's host instead. False means that a database could not be made or that the attach
    // failed.
    bool attach(const QString &host = QString())
    {
        if (!messages.isValid() || !tags.isValid())
            return false;
        provider->setHost(host.isEmpty() ? messages.host() : host);
        provider->setDbMessages(messages.path());
        provider->setDbTags(tags.path());
        provider->open();
        // The wait ends when the provider opens or when it goes offline, so a failed attach does
        // not use up the whole time. The second isOpen() tells the two endings apart.
        return wemtest::waitUntil([&] { return provider->isOpen() || !provider->isOnline(); }) && provider->isOpen();
    }
    VisAEUsersWdg *show() { return openFrom(panel); }
};

} // namespace

class TstVisAEUsersDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        // A database without a schema, made only to learn whether one can be created and which
        // login it uses. That login is written down before the first test attaches.
        FbTestDb probe({});
        QVERIFY2(probe.isValid(), qPrintable(probe.errorText()));
        FbTestDb::writeStationLogin(probe.user(), probe.password());
    }

    void administersUsersAndPrivilegesInTheDatabase()
    {
        Site site;
        QVERIFY2(site.attach(), qPrintable(site.messages.errorText() + site.provider->faultText()));
        site.show();
        // A fresh database gets its privileges from the rights list.
        QVERIFY(site.boxes().size() > 18);
        // The boxes are compared with what the database returns, so the rights were really stored
        // and not just shown.
        QCOMPARE(site.boxes().size(), site.provider->getAllPrivileges().size());

        ModalScript modals;
        modals.answer(UsersPageDriver::fillDialog("Борисов", "first-pass"));
        site.button("+")->click();
        QVERIFY(site.settle());
        QVERIFY(site.userNames().contains("Борисов"));
        // A missing name gives -1, which fails the next check instead of passing as an id.
        const int id = site.provider->getUsers().value("Борисов", -1);
        QVERIFY(id > 0);

        site.select("Борисов");
        site.boxes().at(0)->setChecked(true);
        site.boxes().at(1)->setChecked(true);
        site.button("Принять")->click();
        QVERIFY(site.settle());
        QCOMPARE(site.provider->getUserPrivileges(id).size(), 2);
        // Two rights were stored; withdrawing the first must leave one, and its name must be the
        // text of the second box. That rules out a page that withdraws the wrong right or all of
        // them.
        site.boxes().at(0)->setChecked(false);
        site.button("Принять")->click();
        QVERIFY(site.settle());
        const QList<WemUser::Privilege> left = site.provider->getUserPrivileges(id);
        QCOMPARE(left.size(), 1);
        QCOMPARE(site.provider->getPrivById(int(left.first())), site.boxes().at(1)->text());

        modals.answer(UsersPageDriver::fillDialog(QString(), "second-pass"));
        site.wdg()->updateUserInDB(site.indexOf("Борисов"));
        QVERIFY(site.settle());
        QVERIFY(site.provider->isUserPasswordCorrect(id, "second-pass"));
        // Both passwords are tried: the new one alone would not show that the old one stopped
        // working.
        QVERIFY(!site.provider->isUserPasswordCorrect(id, "first-pass"));
        // The field left empty on an edit keeps the password.
        modals.answer(UsersPageDriver::fillDialog(QString(), QString()));
        site.wdg()->updateUserInDB(site.indexOf("Борисов"));
        QVERIFY(site.settle());
        QVERIFY(site.provider->isUserPasswordCorrect(id, "second-pass"));

        site.select("Борисов");
        modals.answer(2);
        site.button("-")->click();
        QVERIFY(site.settle());
        QVERIFY(!site.provider->getUsers().contains("Борисов"));
        QVERIFY(!site.userNames().contains("Борисов"));
    }

    // The database falls silent after the store attached and the page read it (a relay
    // stops passing anything): refreshing, choosing a user and changing a password never
    // hold the screen, the administrator reads that the database does not answer, and the
    // page keeps what it showed.
    void aServerFallingSilentAfterTheAttachNeverHoldsThePage()
    {
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        Site site;
        // The host has the form server/port, and the part after the slash is the port:
        // "server/3050" gives 3050. The relay listens on a port of its own and passes the traffic
        // on to this one.
        auto proxy = std::make_unique<StallingProxy>(quint16(site.messages.host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        QVERIFY2(site.attach(proxy->firebirdHost()), qPrintable(site.messages.errorText() + site.provider->faultText()));
        // Added through the provider before the page opens, so the page reads this user while the
        // database still answers.
        QVERIFY(site.provider->addUser("Борисов", "first-pass", QString()));
        site.show();
        QVERIFY(site.userNames().contains("Борисов"));
        const int boxes = site.boxes().size();
        QVERIFY(boxes > 18);

        StallingProxyRescue rescue(proxy);
        proxy->stall();
        ModalScript modals;
        // One answer for the refresh and one for choosing a user; the password change queues its
        // own two further down.
        modals.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
        // Started after the attach and the first reading, so only the time the screen is held with
        // the database silent is measured.
        StallMeter meter;
        site.button("Обнов.")->click();
        QVERIFY(wemtest::advanceUntil([&] { return modals.seen().size() == 1; }, FbAttacher::connectTimeoutMs * 2));
        // Asked after the worker was given up on: answered at once.
        site.users()->setCurrentCell(site.userNames().indexOf("Борисов"), 0);
        site.wdg()->showUserRules(site.indexOf("Борисов"));
        QVERIFY(wemtest::advanceUntil([&] { return modals.seen().size() == 2; }, FbAttacher::connectTimeoutMs * 2));
        modals.answer(UsersPageDriver::fillDialog(QString(), "second-pass")).answer(QMessageBox::Ok);
        site.wdg()->updateUserInDB(site.indexOf("Борисов"));
        QVERIFY(wemtest::advanceUntil([&] { return modals.seen().size() == 4; }, FbAttacher::connectTimeoutMs * 2));
        // Lets the event loop turn once more before the longest hold is read.
        QCoreApplication::processEvents();
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        meter.stop();
        // The windows in order are the refresh, the choice of a user, the password form and the
        // failed password change. Index 2 is the form, which has no such message, so it is left
        // out.
        for (int i : {0, 1, 3})
            QVERIFY2(modals.seen().at(i).text.contains(QStringLiteral("База пользователей не отвечает")),
                     qPrintable(modals.seen().at(i).text));
        QVERIFY(site.userNames().contains("Борисов"));
        QCOMPARE(site.boxes().size(), boxes);
        // Nobody's privileges shown: nothing may be accepted.
        QCOMPARE(site.wdg()->selectedUserId(), -1);
    }
};

WEM_TEST_MAIN(TstVisAEUsersDb)
#include "tst_visaeusersdb.moc"
