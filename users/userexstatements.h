#pragma once

#include "providers/db/fb/database.h"
#include "users/iwemuserex.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>

namespace IBPP {
class Statement;
class Transaction;
} // namespace IBPP

// The statements of the extended user store on one attachment, for whichever thread holds
// it: the store's own on the GUI thread, or a worker's own for the screens' work
// (DpFBUserEx::submit). One piece of code for both.
//
// Every operation runs in a transaction of its own (read committed, no waiting on locks,
// read-only when it only reads) and answers as IWemUserEx says. It reports nothing itself,
// since it may run off the GUI thread: each operation leaves its outcome, which the store
// then reports on the GUI thread (takeOutcomes), failures under the operation's name as
// the store's log has always named it.
class UserExStatements : public IWemUserEx
{
public:
    enum class Access { Read, Write };
    // What an operation does when the attachment is not connected: fails unreported, fails
    // reported, or tries all the same (the transaction then cannot start).
    enum class WhenClosed { Quiet, Report, Try };

    struct Outcome
    {
        bool ok = false;
        // The operation, as the store's log names it.
        QString source;
        // What the log says of a failure.
        QString failure;
        // A card code the failure may quote; the report masks it.
        QString cardCode;
    };

    // The attachment given, connected or not; a null one makes every operation fail at
    // once, asking nobody.
    explicit UserExStatements(const IBPP::Database &database);

    // The outcomes of the operations since the last take, in the order they ran.
    QList<Outcome> takeOutcomes();

    // The attachment is the caller's: there is nothing to build or to let go.
    bool connectUserDb() override { return isConnected(); }
    void disconnectUserDb() override {}
    // Reads and checks here; a plain password that matches is replaced by its hash.
    bool isUserPasswordCorrect(const QString &name, const QString &password) override;
    void getUserPrivileges(int userId, const QString &place, QList<WemAccessRuleList> &lists) override;
    QMap<QString, int> getUsers(const QString &place, bool all) override;
    // The hash of the password is made here, on the caller's thread.
    int addUserInfo(const QString &name, const QString &descr, const QString &psw, const QString &places) override;
    bool getUserInfo(int id, QString &name, QString &descr, QString &psw, QString &places) override;
    bool updateUserInfo(int id, const QString &name, const QString &descr, const QString &psw,
                        const QString &places) override;
    bool deleteUserInfo(int id) override;
    int getUserIdByCardCode(const QString &code, QString &name) override;
    WemUserCardList getUserCardList(int userId) override;
    bool addUserCard(int userId, const QString &code) override;
    bool delUserCard(int userId, const QString &code) override;
    WemCardConfirmList getCardConfirmList() override;
    WemCardLogRecordList getCardLogList() override;
    bool clearCardLogList() override;
    bool bindCardLogCode(const QString &code) override;
    bool logCardNumber(const QString &code, const QDateTime &time, const QString &place) override;
    WemUserGroupList getUserGroups(int userId) override;
    bool addUserGroup(int userId, int groupId, const QString &places) override;
    bool updateUserGroup(int id, int userId, int groupId, const QString &places) override;
    bool delUserGroup(int id) override;
    WemRulesGroupList getGroups() override;
    bool addGroup(const QString &name, int parentId) override;
    bool updateGroup(int id, const QString &name, int parentId) override;
    bool delGroup(int id) override;
    WemRuleRecordList getUserRules(int userId) override;
    bool addUserRule(int userId, int ord, const QString &expr, const QString &places, int access) override;
    bool updateUserRule(int id, int userId, int ord, const QString &expr, const QString &places,
                        int access) override;
    bool delUserRule(int id) override;
    WemRuleRecordList getGroupRules(int groupId) override;
    bool addGroupRule(int groupId, int ord, const QString &expr, int access) override;
    bool updateGroupRule(int id, int groupId, int ord, const QString &expr, int access) override;
    bool delGroupRule(int id) override;
    WemRuleRecordList getCardRules() override;
    bool addCardRule(const QString &expr, const QString &places) override;
    bool updateCardRule(int id, const QString &expr, const QString &places) override;
    bool delCardRule(int id) override;

    // The writes of a new password with its hash made beforehand (hashed, empty when the
    // attachment is not connected): the store makes it off the GUI thread. An empty hash
    // where one is stored fails the write: nothing is written.
    int addUserInfoHashed(const QString &name, const QString &descr, const QString &psw, const QString &hashed,
                          const QString &places);
    bool updateUserInfoHashed(int id, const QString &name, const QString &descr, const QString &psw,
                              const QString &hashed, const QString &places);

    // -- The pieces the store's login reads run on their own worker.

    // Every failure report of the store ends with this; log filters look for it as it stands.
    static QString connectionName();
    static QString driverMessage(const QString &engineMessage);
    // The senders of the reads the login shares with the screens, as the log has always
    // named them.
    static QString usersSender();
    static QString logCardNumberSender();
    static QString cardOwnerSender();
    // Card codes are compared upper-cased everywhere: the login, the store and the rights check.
    static QString cardCodeKey(const QString &code);

    // One operation in a transaction of its own on the handle given, on whichever thread
    // has it: false, rolled back, with the driver's message, when the driver threw.
    static bool runIn(const IBPP::Database &database, bool write, const std::function<void(IBPP::Statement &)> &body,
                      QString &failure);

    // The bodies below run inside runIn; a driver failure throws.

    // How many groups the chain of parents of a membership's group may hold, the group
    // itself included. A plant's groups stand a few deep; a longer chain is a damaged
    // table, and the rights read refuses it, naming the group, rather than read it for
    // minutes.
    static constexpr int maxGroupChain = 1000;

    // The rule lists of getUserPrivileges. Each read names itself in `step` (the
    // failure's sender) before it runs.
    static void readRuleLists(IBPP::Statement &statement, int userId, const QString &place,
                              QList<WemAccessRuleList> &lists, QString &step);
    static QMap<QString, int> usersOf(IBPP::Statement &statement, const QString &place, bool all);
    struct CardOwner
    {
        int id = -1;
        QString name;
    };
    static CardOwner cardOwnerOf(IBPP::Statement &statement, const QString &code);
    static void logCard(IBPP::Statement &statement, const QString &code, const QDateTime &time,
                        const QString &place);
    static WemUserCardList cardListOf(IBPP::Statement &statement, int userId);
    static WemCardConfirmList cardConfirmListOf(IBPP::Statement &statement);

    // The stored password of the active user of that name (of two, the one fetched last),
    // its id and the width of the password column; false, with the driver's message in
    // failure or none when there is no such user.
    struct PasswordRow
    {
        int userId = -1;
        int columnWidth = 0;
        QString stored;
        QString failure;
    };
    static bool fetchPassword(IBPP::Database &database, const QString &name, PasswordRow &row);
    // Replaces a plain password that matched by its hash, while the row still holds it; a
    // column too narrow for a hash keeps it, with a warning in the log.
    static void replacePlainPassword(IBPP::Database &database, int userId, const QString &password,
                                     int columnWidth);

private:
    bool isConnected() const;
    // Runs one operation and leaves its outcome: the connected test, a transaction of its
    // own, the body (prepare, bind, execute, fetch), commit.
    bool run(Access access, WhenClosed whenClosed, const QString &source,
             const std::function<void(IBPP::Statement &)> &body, const QString &cardCode = QString());
    void fail(const QString &source, const QString &failure, const QString &cardCode = QString());

    IBPP::Database m_database;
    QList<Outcome> m_outcomes;
};
