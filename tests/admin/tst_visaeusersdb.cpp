// The users page on a real message database through DpIBPPDB: what the page grants,
// withdraws, adds and removes is what the database holds afterwards.
#include "tests/support/fbtestdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/userspagedriver.h"
#include "tests/support/wemtest.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaeusers.h"
#include "admin/visaeuserswdg.h"
#include "app/visualproject.h"
#include "core/wemuser.h"
#include "providers/db/dpibppdb.h"
#include "visual/viseditorsgroup.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

namespace {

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
        provider->setParent(&project);
        project.setUserInfoProvider(WemLink(provider));
        project.user()->setClassic("Админ", 99, {WemUser::USERS});
    }
    ~Site()
    {
        page.reset();
        provider->close();
    }
    bool attach()
    {
        if (!messages.isValid() || !tags.isValid())
            return false;
        provider->setHost(messages.host());
        provider->setDbMessages(messages.path());
        provider->setDbTags(tags.path());
        provider->open();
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
        QCOMPARE(site.boxes().size(), site.provider->getAllPrivileges().size());

        ModalScript modals;
        modals.answer(UsersPageDriver::fillDialog("Борисов", "first-pass"));
        site.button("+")->click();
        QVERIFY(site.userNames().contains("Борисов"));
        const int id = site.provider->getUsers().value("Борисов", -1);
        QVERIFY(id > 0);

        site.select("Борисов");
        site.boxes().at(0)->setChecked(true);
        site.boxes().at(1)->setChecked(true);
        site.button("Принять")->click();
        QCOMPARE(site.provider->getUserPrivileges(id).size(), 2);
        site.boxes().at(0)->setChecked(false);
        site.button("Принять")->click();
        const QList<WemUser::Privilege> left = site.provider->getUserPrivileges(id);
        QCOMPARE(left.size(), 1);
        QCOMPARE(site.provider->getPrivById(int(left.first())), site.boxes().at(1)->text());

        modals.answer(UsersPageDriver::fillDialog(QString(), "second-pass"));
        site.wdg()->updateUserInDB(site.indexOf("Борисов"));
        QVERIFY(site.provider->isUserPasswordCorrect(id, "second-pass"));
        QVERIFY(!site.provider->isUserPasswordCorrect(id, "first-pass"));

        site.select("Борисов");
        modals.answer(2);
        site.button("-")->click();
        QVERIFY(!site.provider->getUsers().contains("Борисов"));
        QVERIFY(!site.userNames().contains("Борисов"));
    }
};

WEM_TEST_MAIN(TstVisAEUsersDb)
#include "tst_visaeusersdb.moc"
