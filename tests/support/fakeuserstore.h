#pragma once

#include "core/wemdataprovider.h"
#include "providers/db/iwemuser.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The users and numbered rights of a message database, in memory. Tests script users
// with addScriptedUser, switch the store off with active = false (every operation then
// answers its failure value, and noAnswerText says notOpenedText) and read back what was
// asked in calls.
class FakeUserStore : public WemDataProvider, public IWemUser
{
    Q_OBJECT
    Q_INTERFACES(IWemUser)
public:
    struct User
    {
        int id = 0;
        QString name;
        QString password;
        QString info;
        QList<int> rights;
    };

    explicit FakeUserStore(QObject *parent = nullptr);

    // Adds a user; the rights are answered by getUserPrivileges as given, in order,
    // out-of-range numbers included. Returns the id.
    int addScriptedUser(const QString &name, int id, const QString &password, const QList<int> &rights = {});
    // Null when no user has the id.
    User *user(int id);

    // The database answers; false makes every operation fail.
    bool active = true;
    // False makes getUserId answer -1 for every name, as a store that cannot look names up.
    bool canLookUpIds = true;
    // Users in the order they were added (the later of two equal names wins in getUsers).
    QList<User> users;
    // Privilege id to name, as createUserPriveleges fills it.
    QMap<int, QString> privileges;
    // What was asked, in order: the operation's name, then the id or name it concerned
    // ("getUsers", "isUserPasswordCorrect 3", "getUserId Иванов"); passwords are left out.
    QStringList calls;
    // The password of the last isUserPasswordCorrect.
    QString lastPassword;
    // Operations by name ("getUsers", "isUserPasswordCorrect", "getUserPrivileges",
    // "getUserId", "addUser") that get no answer, as from a server fallen silent: each
    // answers its failure value, and noAnswerText says silentText until one of them
    // answers again.
    QStringList silentOperations;
    QString silentText = QStringLiteral("База пользователей не отвечает. Сервер \"тест\" не ответил за 4 с.");
    // Why the store is not active, as a provider whose message database did not open says it.
    QString notOpenedText = QStringLiteral("База сообщений не открыта: /var/lib/wem/WEMMES.FDB\n"
                                           "I/O error during \"open\" operation: No such file or directory");

    bool isUserStoreActive() override;
    void noOperation() override;
    QMap<QString, int> getUsers() override;
    bool isUserPasswordCorrect(int id, const QString &password) override;
    QList<WemUser::Privilege> getUserPrivileges(int id) override;
    bool addUser(const QString &name, const QString &password, const QString &info) override;
    bool remUser(int id) override;
    bool setUserPsw(int id, const QString &password) override;
    int getUserId(const QString &name) override;
    bool createUserPriveleges() override;
    QMap<QString, int> getAllPrivileges() override;
    QString getPrivById(int id) override;
    bool setUserPriveleges(int id, const QList<int> &rights) override;
    bool resetUserPriveleges(int id, const QList<int> &rights) override;
    QString noAnswerText() override { return active || !m_noAnswer.isEmpty() ? m_noAnswer : notOpenedText; }

private:
    // Whether the operation gets no answer, kept for noAnswerText.
    bool fallsSilent(const QString &operation);

    QString m_noAnswer;
};
