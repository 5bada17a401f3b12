#pragma once

#include "core/wemdataprovider.h"
#include "users/iwemuserex.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// The extended user store in memory. Tests script users, groups, memberships, rules,
// card codes and card-confirmation entries; the effective rule lists that
// getUserPrivileges answers are scripted separately with setPrivileges (this fake does
// not derive them from the groups and rules). Nothing answers before connectUserDb has
// succeeded; connectSucceeds = false makes it fail, writesSucceed = false every write.
class FakeUserExStore : public WemDataProvider, public IWemUserEx
{
    Q_OBJECT
    Q_INTERFACES(IWemUserEx)
public:
    struct User
    {
        int id = 0;
        QString name;
        QString descr;
        QString password;
        QString places;
        bool deleted = false;
        WemUserCardList cards;
    };
    // A stored rule row: access is kept as the number it was given (2 and above take
    // no part in the effective rights, yet show as true in the editors' records).
    struct Rule
    {
        int id = 0;
        int ownerId = 0;
        int ord = 0;
        QString expr;
        QString places;
        int access = 0;
    };

    explicit FakeUserExStore(QObject *parent = nullptr);

    // Adds a user with its place list and card codes (kept as given). Returns the id.
    int addScriptedUser(int id, const QString &name, const QString &password, const QString &places = QString(),
                        const WemUserCardList &cards = {});
    // Null when no user has the id.
    User *user(int id);
    // What getUserPrivileges answers for the user at every place, unless setPrivilegesAt
    // scripted that place.
    void setPrivileges(int userId, const QList<WemAccessRuleList> &lists);
    void setPrivilegesAt(int userId, const QString &place, const QList<WemAccessRuleList> &lists);
    // Appends a card-confirmation entry (read by getCardConfirmList and getCardRules).
    void addScriptedCardConfirm(const QString &places, const QString &expr);

    bool isConnected() const { return m_connected; }

    bool connectSucceeds = true;
    bool writesSucceed = true;
    QList<User> users;
    WemRulesGroupList groups;
    // Memberships; the group name is taken from groups when read.
    WemUserGroupList memberships;
    QList<Rule> userRules;
    QList<Rule> groupRules;
    QList<Rule> cardRules;
    WemCardLogRecordList cardLog;
    // What was asked, in order: the operation's name and the ids, names or place it
    // concerned ("connectUserDb", "getUsers Весовая 0", "getUserPrivileges 5 Весовая",
    // "logCardNumber Весовая"); passwords and card codes are left out.
    QStringList calls;
    QString lastPassword;
    QString lastCardCode;
    // Operations by name ("connectUserDb", "isUserPasswordCorrect", "getUserPrivileges",
    // "getUserIdByCardCode") that get no answer, as from a server fallen silent: each
    // answers its failure value, and noAnswerText says silentText until one of them
    // answers again.
    QStringList silentOperations;
    QString silentText = QStringLiteral("База пользователей не отвечает. Сервер \"карты\" не ответил за 4 с.");
    QString noAnswerText() override { return m_noAnswer; }

    bool connectUserDb() override;
    void disconnectUserDb() override;
    bool isUserPasswordCorrect(const QString &name, const QString &password) override;
    void getUserPrivileges(int userId, const QString &place, QList<WemAccessRuleList> &lists) override;
    QMap<QString, int> getUsers(const QString &place, bool all) override;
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

private:
    bool canWrite() const { return m_connected && writesSucceed; }
    static WemRuleRecord toRecord(const Rule &rule);
    static WemRuleRecordList rulesOf(const QList<Rule> &rules, int ownerId);
    static Rule *ruleById(QList<Rule> &rules, int id);
    static int nextRuleId(const QList<Rule> &rules);
    // Whether the operation gets no answer, kept for noAnswerText.
    bool fallsSilent(const QString &operation);

    bool m_connected = false;
    QString m_noAnswer;
    QMap<int, QList<WemAccessRuleList>> m_privileges;
    QMap<QPair<int, QString>, QList<WemAccessRuleList>> m_privilegesAt;
};
