#pragma once

// A fresh extended user store for the administration tests: the store under test, which
// counts its connections and user reads, and a second store on the same database through
// which a test seeds rows and reads back what was written, as another station would.

#include "tests/support/fbtestdb.h"

#include "users/dpfbuserex.h"

#include <QMap>
#include <QString>

class CountingUserExStore : public DpFBUserEx
{
public:
    int connects = 0;
    int userReads = 0;

    bool connectUserDb() override
    {
        ++connects;
        return DpFBUserEx::connectUserDb();
    }
    void connectUserDbLater(QObject *context, std::function<void(bool connected)> done) override
    {
        ++connects;
        DpFBUserEx::connectUserDbLater(context, std::move(done));
    }
    QMap<QString, int> getUsers(const QString &place, bool all) override
    {
        ++userReads;
        return DpFBUserEx::getUsers(place, all);
    }
};

struct UserExDb
{
    FbTestDb db{{FbTestDb::userExSchema()}, QStringLiteral("userex.fdb")};
    CountingUserExStore store;
    DpFBUserEx look;

    UserExDb()
    {
        configure(store);
        configure(look);
        if (db.isValid())
            look.connectUserDb();
    }
    ~UserExDb()
    {
        store.disconnectUserDb();
        look.disconnectUserDb();
    }
    void configure(DpFBUserEx &target) const
    {
        target.setHost(db.host());
        target.setDbName(db.path());
        target.setUserName(db.user());
        target.setPassword(db.password());
    }
    bool isValid() const { return db.isValid(); }
    QString errorText() const { return db.errorText(); }

    // Seeds, through the second store; the ids of what was added.
    int addUser(const QString &name, const QString &password, const QString &places = QStringLiteral("*"))
    {
        look.addUserInfo(name, QString(), password, places);
        return look.getUsers(QString(), true).value(name, -1);
    }
    int addGroup(const QString &name, int parentId = 0)
    {
        look.addGroup(name, parentId);
        return groupId(name);
    }
    int groupId(const QString &name)
    {
        for (const WemRulesGroup &group : look.getGroups()) {
            if (group.name == name)
                return group.id;
        }
        return -1;
    }
    int userId(const QString &name) { return look.getUsers(QString(), true).value(name, -1); }
};

#define OPEN_USEREX_DB(fixture)                                                \
    UserExDb fixture;                                                          \
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorText()))
