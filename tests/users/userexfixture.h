/*
 * Gives a test a scratch Firebird database with two stores pointed at it, and counts what the
 * store under test is asked to do. Building a UserExDb configures both stores but connects only
 * the seeding one, so the test decides when and how the other connects. Direct calls are counted
 * in the overrides of CountingUserExStore. Work passed to submit is counted by wrapping the store
 * the job receives in a UserExReadCounter, whose total is added once the job's answer comes back.
 * A test that waits for the screens should wait until jobsOut is back to 0 before it looks at the
 * rows or at userReads.
 */
#pragma once

// A fresh extended user store for the administration tests: the store under test, which
// counts its connections and user reads, and a second store on the same database through
// which a test seeds rows and reads back what was written, as another station would.

#include "tests/support/fbtestdb.h"

#include "users/dpfbuserex.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

// Hands every operation on to another store, counting its reads of the users.
class UserExReadCounter : public IWemUserEx
{
public:
    // Keeps references to both arguments, so the store and the counter must outlive this object.
    // In submit it lives just for the length of one job.
    UserExReadCounter(IWemUserEx &to, std::atomic<int> &userReads)
        : m_to(to)
        , m_userReads(userReads)
    {
    }

    bool connectUserDb() override { return m_to.connectUserDb(); }
    void disconnectUserDb() override { m_to.disconnectUserDb(); }
    bool isUserPasswordCorrect(const QString &name, const QString &password) override
    {
        return m_to.isUserPasswordCorrect(name, password);
    }
    void getUserPrivileges(int userId, const QString &place, QList<WemAccessRuleList> &lists) override
    {
        m_to.getUserPrivileges(userId, place, lists);
    }
    QMap<QString, int> getUsers(const QString &place, bool all) override
    {
        // Counted before the call is passed on, so a read that fails or finds nobody still counts.
        // The counter is atomic because the job may run on another thread than the one that reads
        // the total.
        ++m_userReads;
        return m_to.getUsers(place, all);
    }
    int addUserInfo(const QString &name, const QString &descr, const QString &psw, const QString &places) override
    {
        return m_to.addUserInfo(name, descr, psw, places);
    }
    bool getUserInfo(int id, QString &name, QString &descr, QString &psw, QString &places) override
    {
        return m_to.getUserInfo(id, name, descr, psw, places);
    }
    bool updateUserInfo(int id, const QString &name, const QString &descr, const QString &psw,
                        const QString &places) override
    {
        return m_to.updateUserInfo(id, name, descr, psw, places);
    }
    bool deleteUserInfo(int id) override { return m_to.deleteUserInfo(id); }
    int getUserIdByCardCode(const QString &code, QString &name) override
    {
        return m_to.getUserIdByCardCode(code, name);
    }
    WemUserCardList getUserCardList(int userId) override { return m_to.getUserCardList(userId); }
    bool addUserCard(int userId, const QString &code) override { return m_to.addUserCard(userId, code); }
    bool delUserCard(int userId, const QString &code) override { return m_to.delUserCard(userId, code); }
    WemCardConfirmList getCardConfirmList() override { return m_to.getCardConfirmList(); }
    WemCardLogRecordList getCardLogList() override { return m_to.getCardLogList(); }
    bool clearCardLogList() override { return m_to.clearCardLogList(); }
    bool bindCardLogCode(const QString &code) override { return m_to.bindCardLogCode(code); }
    bool logCardNumber(const QString &code, const QDateTime &time, const QString &place) override
    {
        return m_to.logCardNumber(code, time, place);
    }
    WemUserGroupList getUserGroups(int userId) override { return m_to.getUserGroups(userId); }
    bool addUserGroup(int userId, int groupId, const QString &places) override
    {
        return m_to.addUserGroup(userId, groupId, places);
    }
    bool updateUserGroup(int id, int userId, int groupId, const QString &places) override
    {
        return m_to.updateUserGroup(id, userId, groupId, places);
    }
    bool delUserGroup(int id) override { return m_to.delUserGroup(id); }
    WemRulesGroupList getGroups() override { return m_to.getGroups(); }
    bool addGroup(const QString &name, int parentId) override { return m_to.addGroup(name, parentId); }
    bool updateGroup(int id, const QString &name, int parentId) override { return m_to.updateGroup(id, name, parentId); }
    bool delGroup(int id) override { return m_to.delGroup(id); }
    WemRuleRecordList getUserRules(int userId) override { return m_to.getUserRules(userId); }
    bool addUserRule(int userId, int ord, const QString &expr, const QString &places, int access) override
    {
        return m_to.addUserRule(userId, ord, expr, places, access);
    }
    bool updateUserRule(int id, int userId, int ord, const QString &expr, const QString &places, int access) override
    {
        return m_to.updateUserRule(id, userId, ord, expr, places, access);
    }
    bool delUserRule(int id) override { return m_to.delUserRule(id); }
    WemRuleRecordList getGroupRules(int groupId) override { return m_to.getGroupRules(groupId); }
    bool addGroupRule(int groupId, int ord, const QString &expr, int access) override
    {
        return m_to.addGroupRule(groupId, ord, expr, access);
    }
    bool updateGroupRule(int id, int groupId, int ord, const QString &expr, int access) override
    {
        return m_to.updateGroupRule(id, groupId, ord, expr, access);
    }
    bool delGroupRule(int id) override { return m_to.delGroupRule(id); }
    WemRuleRecordList getCardRules() override { return m_to.getCardRules(); }
    bool addCardRule(const QString &expr, const QString &places) override { return m_to.addCardRule(expr, places); }
    bool updateCardRule(int id, const QString &expr, const QString &places) override
    {
        return m_to.updateCardRule(id, expr, places);
    }
    bool delCardRule(int id) override { return m_to.delCardRule(id); }

private:
    IWemUserEx &m_to;
    std::atomic<int> &m_userReads;
};

class CountingUserExStore : public DpFBUserEx
{
public:
    // Attempts to connect, immediate or deferred, whether or not they succeed.
    int connects = 0;
    // Reads of the users, plain or in the screens' work (counted once it has answered).
    int userReads = 0;
    // The screens' jobs handed over and not answered yet: a job has committed what it
    // wrote once it has answered.
    int jobsOut = 0;

    bool connectUserDb() override
    {
        ++connects;
        return DpFBUserEx::connectUserDb();
    }
    void connectUserDbLater(QObject *context, std::function<void(bool connected)> done) override
    {
        // Counted when the connection is asked for, not when done is called, so a test can see a
        // request that is still under way.
        ++connects;
        DpFBUserEx::connectUserDbLater(context, std::move(done));
    }
    QMap<QString, int> getUsers(const QString &place, bool all) override
    {
        ++userReads;
        return DpFBUserEx::getUsers(place, all);
    }
    void submit(QObject *context, Job job, Done done) override
    {
        // Both lambdas below hold this counter through the shared pointer, since they may run
        // after submit has returned and its locals are gone.
        auto reads = std::make_shared<std::atomic<int>>(0);
        // The answer can arrive after the store has been destroyed. The QPointer is null by then,
        // which tells the answer lambda to leave the members alone.
        const QPointer<QObject> self(this);
        // Raised before the job is handed over, so an answer that comes back inside the call
        // brings it from 1 to 0 and not from 0 to -1.
        ++jobsOut;
        DpFBUserEx::submit(
            context,
            [job, reads](IWemUserEx &store) {
                // The job gets the wrapper in place of the store, so its calls to getUsers land in
                // reads. The members of this object are not touched here, as this may not be their
                // thread.
                UserExReadCounter counting(store, *reads);
                return job(counting);
            },
            [this, self, reads, done](bool answered, bool ok, const QString &error) {
                if (self) {
                    // Both totals are brought up to date before done runs, so a callback sees them
                    // settled. With userReads at 1 and jobsOut at 1, a job that read the users
                    // twice leaves 3 and 0.
                    userReads += reads->load();
                    --jobsOut;
                }
                // An empty callback is allowed. A given one is called even when the store has
                // gone, so the caller still gets its answer.
                if (done)
                    done(answered, ok, error);
            });
    }
};

struct UserExDb
{
    // Declared before the stores on purpose: members are destroyed in reverse order, so the
    // database outlives both, and the constructor body can already ask it for its path and login.
    FbTestDb db{{FbTestDb::userExSchema()}, QStringLiteral("userex.fdb")};
    CountingUserExStore store;
    DpFBUserEx look;

    UserExDb()
    {
        // Both stores are configured even if the database could not be made, but then look is not
        // connected. The test finds that out through isValid. The store under test stays
        // unconnected, so connects starts at 0.
        configure(store);
        configure(look);
        if (db.isValid())
            look.connectUserDb();
    }
    ~UserExDb()
    {
        // Runs before any member is destroyed, so both stores let go of the database while it
        // still exists.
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
        // The result of the insert is not looked at. A failed insert shows as -1, because the name
        // is then missing from the list, unless a user of that name was there before. Reading
        // through look keeps store.userReads unchanged.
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
        // Takes the first group with this name, so a test that needs ids should give its groups
        // different names. An unknown name gives -1.
        for (const WemRulesGroup &group : look.getGroups()) {
            if (group.name == name)
                return group.id;
        }
        return -1;
    }
    int userId(const QString &name) { return look.getUsers(QString(), true).value(name, -1); }
};

// Declares the fixture in the test function itself, so it lives until that function ends. QVERIFY2
// returns from the function on failure, so the macro fits only functions returning void, and being
// two statements it cannot be the body of an if without braces.
#define OPEN_USEREX_DB(fixture)                                                \
    UserExDb fixture;                                                          \
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorText()))
