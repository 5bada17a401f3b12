/*
 * Runs the SQL of the user store in two layers. The UserSql functions prepare, bind and execute on
 * a statement whose transaction the caller has started, and let driver exceptions pass. The
 * UserStatements methods hand them as lambdas to one helper, which opens the transaction, commits
 * or rolls back, and turns a driver exception into false and a text in m_lastError.
 */
#include "providers/db/userstatements.h"

#include "core/passwordhash.h"
#include "core/wemuser.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"

#include <functional>

namespace {

// Runs the work in a transaction of its own; false, rolled back, on a driver failure.
bool userStatementsRun(const IBPP::Database &db, bool write, QString &error,
                       const std::function<void(IBPP::Statement &)> &work)
{
    // Declared outside the try block so that the handler can reach it for the rollback; it is
    // still null when creating the real transaction threw.
    IBPP::Transaction transaction;
    try {
        // NoWait makes a lock conflict fail at once instead of blocking the thread. The record
        // version mode reads the last committed version of a row that another transaction is
        // changing.
        transaction = IBPP::Transaction(db, write ? IBPP::AccessMode::Write : IBPP::AccessMode::Read,
                                        IBPP::Isolation::ReadCommittedRecordVersion, IBPP::LockResolution::NoWait);
        transaction.start();
        IBPP::Statement statement(db, transaction);
        // The work has to fetch all its rows before it returns, because the commit that follows
        // ends the transaction they are read in.
        work(statement);
        transaction.commit();
        error.clear();
        return true;
    } catch (const IBPP::Exception &e) {
        error = e.message();
        // A second failure during the rollback is swallowed, so the caller still gets the text of
        // the first one.
        try {
            if (!transaction.isNull())
                transaction.rollback();
        } catch (const IBPP::Exception &) {
        }
        return false;
    }
}

} // namespace

QMap<QString, int> UserSql::readUsers(IBPP::Statement &statement)
{
    QMap<QString, int> users;
    statement.execute(QStringLiteral("SELECT IDUSER, NAME FROM USERS"));
    while (statement.fetch()) {
        int id = 0;
        QString name;
        statement.get(1, id);
        statement.get(2, name);
        // The map is keyed by name, so of two rows with the same name the one fetched later keeps
        // its id.
        users.insert(name, id);
    }
    return users;
}

QList<WemUser::Privilege> UserSql::readPrivileges(IBPP::Statement &statement, int id)
{
    QList<WemUser::Privilege> rights;
    statement.prepare(QStringLiteral("SELECT IDPREV FROM USERPREV WHERE IDUSER = ?"));
    // Parameters and result columns are both counted from 1, in the order they stand in the SQL
    // text.
    statement.set(1, id);
    statement.execute();
    while (statement.fetch()) {
        int right = 0;
        statement.get(1, right);
        rights.append(WemUser::Privilege(right));
    }
    return rights;
}

void UserSql::insertUser(IBPP::Statement &statement, const QString &name, const QString &hashed, const QString &info)
{
    statement.prepare(QStringLiteral("INSERT INTO USERS (NAME, PSW, INFO) VALUES (?, ?, ?)"));
    statement.set(1, name);
    statement.set(2, hashed);
    statement.set(3, info);
    statement.execute();
}

void UserSql::deleteUser(IBPP::Statement &statement, int id)
{
    statement.prepare(QStringLiteral("DELETE FROM USERS WHERE (IDUSER = ?)"));
    statement.set(1, id);
    statement.execute();
}

void UserSql::updatePassword(IBPP::Statement &statement, int id, const QString &hashed)
{
    statement.prepare(QStringLiteral("UPDATE USERS SET PSW = ? WHERE (IDUSER = ?)"));
    statement.set(1, hashed);
    statement.set(2, id);
    statement.execute();
}

void UserSql::insertPrivilege(IBPP::Statement &statement, int id, const QString &name, const QString &info)
{
    statement.prepare(QStringLiteral("INSERT INTO PREVILEGS (IDPREV, NAME, INFO) VALUES (?, ?, ?)"));
    statement.set(1, id);
    statement.set(2, name);
    statement.set(3, info);
    statement.execute();
}

QMap<QString, int> UserSql::readAllPrivileges(IBPP::Statement &statement)
{
    QMap<QString, int> privileges;
    statement.execute(QStringLiteral("SELECT IDPREV, NAME FROM PREVILEGS"));
    while (statement.fetch()) {
        int id = 0;
        QString name;
        statement.get(1, id);
        statement.get(2, name);
        privileges.insert(name, id);
    }
    return privileges;
}

QString UserSql::readPrivilegeName(IBPP::Statement &statement, int id)
{
    QString name;
    statement.prepare(QStringLiteral("SELECT NAME, INFO FROM PREVILEGS WHERE IDPREV = ?"));
    statement.set(1, id);
    statement.execute();
    while (statement.fetch()) {
        // Should several rows match, the last one wins; clearing first keeps nothing of the row
        // before.
        name.clear();
        statement.get(1, name);
    }
    return name;
}

namespace {

// One prepared statement serves the whole list: each pass binds both parameters again and
// executes. An exception stops the loop, and the rollback in the caller's transaction then also
// undoes the rights handled before it. An empty list executes nothing.
void userSqlRights(IBPP::Statement &statement, const QString &sql, int id, const QList<int> &rights)
{
    statement.prepare(sql);
    for (int right : rights) {
        statement.set(1, id);
        statement.set(2, right);
        statement.execute();
    }
}

} // namespace

void UserSql::insertRights(IBPP::Statement &statement, int id, const QList<int> &rights)
{
    // The INSERT names no columns, so it depends on the column order of USERPREV: the user id
    // first, then the right.
    userSqlRights(statement, QStringLiteral("INSERT INTO USERPREV VALUES (?, ?)"), id, rights);
}

void UserSql::deleteRights(IBPP::Statement &statement, int id, const QList<int> &rights)
{
    userSqlRights(statement, QStringLiteral("DELETE FROM USERPREV WHERE (IDUSER = ?) AND (IDPREV = ?)"), id, rights);
}

UserStatements::UserStatements(const IBPP::Database &database)
    : m_db(database)
{
}

QMap<QString, int> UserStatements::getUsers()
{
    QMap<QString, int> users;
    // The lambda fills the local map by reference. Clearing it on failure matters when the error
    // comes after some rows were read or at the commit, since a partial map would look like a
    // complete one.
    if (!userStatementsRun(m_db, false, m_lastError,
                           [&](IBPP::Statement &statement) { users = UserSql::readUsers(statement); }))
        users.clear();
    return users;
}

QList<WemUser::Privilege> UserStatements::getUserPrivileges(int id)
{
    QList<WemUser::Privilege> rights;
    if (!userStatementsRun(m_db, false, m_lastError,
                           [&](IBPP::Statement &statement) { rights = UserSql::readPrivileges(statement, id); }))
        rights.clear();
    return rights;
}

bool UserStatements::addUser(const QString &name, const QString &password, const QString &info)
{
    // Refused before any hashing or database work, so m_lastError keeps the text it had.
    if (name.isEmpty())
        return false;
    // Hashing comes before the run, which keeps its time out of the open write transaction.
    const QString hashed = PasswordHash::hash(password);
    return userStatementsRun(m_db, true, m_lastError,
                             [&](IBPP::Statement &statement) { UserSql::insertUser(statement, name, hashed, info); });
}

bool UserStatements::remUser(int id)
{
    return userStatementsRun(m_db, true, m_lastError,
                             [&](IBPP::Statement &statement) { UserSql::deleteUser(statement, id); });
}

bool UserStatements::setUserPsw(int id, const QString &password)
{
    const QString hashed = PasswordHash::hash(password);
    return userStatementsRun(m_db, true, m_lastError,
                             [&](IBPP::Statement &statement) { UserSql::updatePassword(statement, id, hashed); });
}

bool UserStatements::createUserPriveleges()
{
    // Each lookup and each insert has its own transaction, so entries added before a failure stay,
    // and a later call skips them and carries on.
    const QStringList &entries = userRightsList();
    for (int i = 0; i < entries.size(); ++i) {
        // The id follows from the position: entry 0 is right 1. An existing id is skipped whatever
        // its name, so new entries belong at the end of the list; one put in the middle would
        // shift the numbers of all those after it.
        const int id = i + 1;
        if (!getPrivById(id).isEmpty())
            continue;
        const QString &entry = entries.at(i);
        // Only the first semicolon separates: "Print;May print" gives the name "Print" and the
        // info "May print". An entry without one serves as both name and info.
        const int separator = entry.indexOf(QLatin1Char(';'));
        const QString name = separator < 0 ? entry : entry.left(separator);
        const QString info = separator < 0 ? entry : entry.mid(separator + 1);
        if (!userStatementsRun(m_db, true, m_lastError, [&](IBPP::Statement &statement) {
                UserSql::insertPrivilege(statement, id, name, info);
            }))
            return false;
    }
    return true;
}

QMap<QString, int> UserStatements::getAllPrivileges()
{
    QMap<QString, int> privileges;
    if (!userStatementsRun(m_db, false, m_lastError,
                           [&](IBPP::Statement &statement) { privileges = UserSql::readAllPrivileges(statement); }))
        privileges.clear();
    return privileges;
}

// An unknown id and a failed read both give an empty text; lastError() tells them apart, being
// empty after a successful read.
QString UserStatements::getPrivById(int id)
{
    QString name;
    if (!userStatementsRun(m_db, false, m_lastError,
                           [&](IBPP::Statement &statement) { name = UserSql::readPrivilegeName(statement, id); }))
        name.clear();
    return name;
}

bool UserStatements::setUserPriveleges(int id, const QList<int> &rights)
{
    // Only adds to the rights the user holds; it does not take away those missing from the list.
    // One transaction covers the list, so either all of it is stored or nothing.
    return userStatementsRun(m_db, true, m_lastError,
                             [&](IBPP::Statement &statement) { UserSql::insertRights(statement, id, rights); });
}

bool UserStatements::resetUserPriveleges(int id, const QList<int> &rights)
{
    // Removes just the listed rights, again all or none; rights that are not in the list stay.
    return userStatementsRun(m_db, true, m_lastError,
                             [&](IBPP::Statement &statement) { UserSql::deleteRights(statement, id, rights); });
}
