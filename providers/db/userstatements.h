#pragma once

#include "core/wemuser.h"
#include "providers/db/fb/database.h"

#include <QList>
#include <QMap>
#include <QString>

namespace IBPP {
class Statement;
}

// The statements of the user store on a statement of a running transaction, one piece of
// code for DpIBPPDB and UserStatements alike. Driver failures are thrown; passwords come
// already hashed.
namespace UserSql {
QMap<QString, int> readUsers(IBPP::Statement &statement);
QList<WemUser::Privilege> readPrivileges(IBPP::Statement &statement, int id);
void insertUser(IBPP::Statement &statement, const QString &name, const QString &hashed, const QString &info);
void deleteUser(IBPP::Statement &statement, int id);
void updatePassword(IBPP::Statement &statement, int id, const QString &hashed);
void insertPrivilege(IBPP::Statement &statement, int id, const QString &name, const QString &info);
QMap<QString, int> readAllPrivileges(IBPP::Statement &statement);
// Empty when no privilege has the id.
QString readPrivilegeName(IBPP::Statement &statement, int id);
void insertRights(IBPP::Statement &statement, int id, const QList<int> &rights);
void deleteRights(IBPP::Statement &statement, int id, const QList<int> &rights);
} // namespace UserSql

// The statements of the user store (USERS, PREVILEGS, USERPREV of the message database)
// on an attached handle, for a screen's work on a worker thread: the same statements the
// providers run for IWemUser on the GUI thread. Each runs in a transaction of its own and
// answers the failure value of IWemUser (false, an empty text, list or map) when the
// database refused it; it logs nothing, being off the GUI thread, and throws nothing.
class UserStatements
{
public:
    explicit UserStatements(const IBPP::Database &database);

    QMap<QString, int> getUsers();
    QList<WemUser::Privilege> getUserPrivileges(int id);
    // The password is stored as its hash.
    bool addUser(const QString &name, const QString &password, const QString &info);
    bool remUser(int id);
    bool setUserPsw(int id, const QString &password);
    // Makes sure every entry of the user rights list exists under its right number.
    bool createUserPriveleges();
    QMap<QString, int> getAllPrivileges();
    QString getPrivById(int id);
    bool setUserPriveleges(int id, const QList<int> &rights);
    bool resetUserPriveleges(int id, const QList<int> &rights);

    // The driver's text of the last failure; empty when none failed.
    QString lastError() const { return m_lastError; }

private:
    IBPP::Database m_db;
    QString m_lastError;
};
