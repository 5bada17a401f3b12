#pragma once

// A running project with the stores a login needs: a message database that answers for
// its users and rights (IWemUser) and for its journal and work places
// (IWemMessageStore), an extended user store and a card reader, all in memory. Shared
// by the login and rights-check tests.

#include "app/visualproject.h"
#include "app/wemproject.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemuser.h"
#include "providers/db/iwemuser.h"
#include "tests/support/fakecardreader.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/fakeuserexstore.h"
#include "tests/support/fakeuserstore.h"
#include "tests/support/wemtest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>

// The message database: journal and work places from FakeMessageStore, users and rights
// forwarded to a FakeUserStore.
class StationStore : public FakeMessageStore, public IWemUser
{
    Q_OBJECT
    Q_INTERFACES(IWemMessageStore IWemProcessServer IWemUser)
public:
    FakeUserStore users;

    bool isUserStoreActive() override { return users.isUserStoreActive(); }
    void noOperation() override { users.noOperation(); }
    QMap<QString, int> getUsers() override { return users.getUsers(); }
    bool isUserPasswordCorrect(int id, const QString &password) override
    {
        return users.isUserPasswordCorrect(id, password);
    }
    QList<WemUser::Privilege> getUserPrivileges(int id) override { return users.getUserPrivileges(id); }
    bool addUser(const QString &name, const QString &password, const QString &info) override
    {
        return users.addUser(name, password, info);
    }
    bool remUser(int id) override { return users.remUser(id); }
    bool setUserPsw(int id, const QString &password) override { return users.setUserPsw(id, password); }
    int getUserId(const QString &name) override { return users.getUserId(name); }
    bool createUserPriveleges() override { return users.createUserPriveleges(); }
    QMap<QString, int> getAllPrivileges() override { return users.getAllPrivileges(); }
    QString getPrivById(int id) override { return users.getPrivById(id); }
    bool setUserPriveleges(int id, const QList<int> &rights) override { return users.setUserPriveleges(id, rights); }
    bool resetUserPriveleges(int id, const QList<int> &rights) override
    {
        return users.resetUserPriveleges(id, rights);
    }
    // What the provider says of a work place look-up it did not answer (placesFail).
    QString placesNoAnswer;
    QString noAnswerText() override { return placesNoAnswer.isEmpty() ? users.noAnswerText() : placesNoAnswer; }
};

inline void deletePostedObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Fills the login dialog (name, password) and answers it.
inline std::function<int(QDialog *)> typeLogin(const QString &name, const QString &password,
                                               int result = QDialog::Accepted)
{
    return [=](QDialog *d) {
        auto *users = d->findChild<QComboBox *>();
        users->setCurrentIndex(users->findText(name));
        d->findChild<QLineEdit *>()->setText(password);
        return result;
    };
}

// The project root "NewProject" with the screens "Screens", their settings file, and the
// stores linked the way a project file links them.
struct Station
{
    QPointer<WemProject> root = new WemProject;
    VisualProject *screens = new VisualProject;
    StationStore messages;
    FakeUserExStore userEx;
    FakeCardReader reader;
    QString ini;

    explicit Station(const QVariantMap &iniValues = QVariantMap())
        : ini(QDir(wemtest::workDir()).filePath(QStringLiteral("station.project.ini")))
    {
        root->setFileName(QDir(wemtest::workDir()).filePath(QStringLiteral("station.xml")));
        screens->setObjectName(QStringLiteral("Screens"));
        root->addChild(screens);
        QFile::remove(ini);
        QSettings settings(ini, QSettings::IniFormat);
        for (auto it = iniValues.constBegin(); it != iniValues.constEnd(); ++it)
            settings.setValue(QStringLiteral("NewProject_Screens/") + it.key(), it.value());
        settings.sync();
        screens->setPlace(QStringLiteral("Весовая"));
        screens->setUserInfoProvider(&messages);
        screens->setUserEx(&userEx);
        screens->setCardReader(&reader);
        messages.places.insert(QStringLiteral("Весовая"), 7);
        messages.nextPlaceId = 8;
    }
    ~Station()
    {
        if (root && root->controller()->isRunning())
            root->workStop();
        delete root;
        deletePostedObjects();
    }
    void start() { root->start(nullptr); }
    ProcessController *controller() const { return root->controller(); }
    WemUser *user() const { return screens->user(); }
    // login, then the controller's ticks until it reports every server connected and
    // the login that follows has run.
    void loginNow()
    {
        const QPointer<VisualProject> project(screens);
        screens->login();
        // The state texts of the connection steps move the clock on a little, so the
        // login that follows the third tick runs just after it.
        WemClock::advance(3500);
        // A store of a real database connects on a worker, in real time while the test
        // clock stands; the login goes on when it has answered.
        wemtest::waitUntil([&] { return !project || !project->isLoginRunning(); });
    }
    QStringList journalKinds() const
    {
        QStringList kinds;
        for (const FakeMessageStore::SavedText &t : messages.savedTexts)
            kinds << t.messageText;
        return kinds;
    }
};
