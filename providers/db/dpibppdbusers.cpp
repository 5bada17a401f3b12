// Users, passwords and privileges of DpIBPPDB, kept in the message database.

#include "providers/db/dpibppdb.h"

#include "core/classlogger.h"
#include "core/passwordcheck.h"
#include "core/passwordhash.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fbattempts.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/stationdblogin.h"
#include "providers/db/userstatements.h"

#include <QPointer>

#include <memory>

namespace {

// Reads users and privileges, checks and replaces passwords and edits rights in the message
// database. Most methods pass a guard and then run an attempt, a lambda with the SQL, through
// runQuery or runAside; attempts for runAside keep copies or shared results because they may
// outlast the call. The password check works on an attachment of its own and may replace a plain
// password by its hash. New passwords go through hashOfNewPassword before anything is written, and
// since the provider may be gone after such a wait, a QPointer is tested before members are used
// again.
const QString senderGetUsers = QStringLiteral("DpIBPPDB::getUsers");
const QString senderPasswordCorrect = QStringLiteral("DpIBPPDB::isUserPasswordCorrect");
const QString senderGetUserPrivileges = QStringLiteral("DpIBPPDB::getUserPrivileges");
const QString senderAddUser = QStringLiteral("DpIBPPDB::addUser");
const QString senderRemUser = QStringLiteral("DpIBPPDB::remUser");
const QString senderSetUserPsw = QStringLiteral("DpIBPPDB::setUserPsw");
const QString senderGetUserId = QStringLiteral("virtual int DpIBPPDB::getUserId(QString)");
const QString senderCreatePrivileges = QStringLiteral("DpIBPPDB::createUserPriveleges");
const QString senderGetAllPrivileges = QStringLiteral("DpIBPPDB::getAllPrivileges");
const QString senderGetPrivById = QStringLiteral("DpIBPPDB::getPrivById");
const QString senderAddPrivilege = QStringLiteral("DpIBPPDB::addPrivelege");
const QString senderSetPrivileges = QStringLiteral("DpIBPPDB::setUserPriveleges");
const QString senderResetPrivileges = QStringLiteral("DpIBPPDB::resetUserPriveleges");

// The reads of getUsers and getUserPrivileges, for the GUI thread and for the login's
// worker alike: what they read goes to the shared result.
FbAttempts::Attempt usersRead(std::shared_ptr<QMap<QString, int>> users)
{
    // The lambda shares ownership of the map, so it stays valid if the caller has stopped waiting.
    // The map is assigned as a whole, so a repeated attempt does not mix with an earlier one.
    return [users](IBPP::Statement &statement) {
        *users = UserSql::readUsers(statement);
        return true;
    };
}

FbAttempts::Attempt privilegesRead(int id, std::shared_ptr<QList<WemUser::Privilege>> rights)
{
    return [id, rights](IBPP::Statement &statement) {
        *rights = UserSql::readPrivileges(statement, id);
        return true;
    };
}

} // namespace

bool DpIBPPDB::isUserStoreActive()
{
    // The cast picks the message store's isActive(): users live in the message database, so one is
    // active exactly when the other is.
    return static_cast<IWemMessageStore *>(this)->isActive();
}

void DpIBPPDB::noOperation()
{
}

QMap<QString, int> DpIBPPDB::getUsers()
{
    // An empty map is returned for a refused call and a failed read as well as for a table without
    // users.
    auto users = std::make_shared<QMap<QString, int>>();
    if (!guard(Db::Messages, senderGetUsers))
        return *users;
    runQuery(Db::Messages, senderGetUsers, QueryOptions(), usersRead(users), [users] { users->clear(); });
    return *users;
}

QMap<QString, int> DpIBPPDB::getLoginUsers()
{
    auto users = std::make_shared<QMap<QString, int>>();
    // After a failure a new map is returned and not the shared one, because the worker may still
    // be writing to that.
    if (!guard(Db::Messages, senderGetUsers) || !runAside(senderGetUsers, QueryOptions(), usersRead(users)))
        return QMap<QString, int>();
    return *users;
}

// True only for a match. Of the false results, a check that could not be made also sets
// queryFault, the fault text and m_usersNoAnswer; a wrong password clears them.
bool DpIBPPDB::isUserPasswordCorrect(int id, const QString &password)
{
    if (!guard(Db::Messages, senderPasswordCorrect))
        return false;
    // The look-up, the check and a plain password's replacement run on a worker over an
    // attachment of their own (PasswordCheck): the provider's stays with the GUI thread.
    struct Row
    {
        // Filled by the fetch and used after it: the column width by the upgrade, the read flag by
        // this method to tell a failed query from a finished one.
        int columnBytes = 0;
        bool read = false;
    };
    auto row = std::make_shared<Row>();
    // One handle for fetch and upgrade: the fetch connects it, and the upgrade writes over the
    // same connection.
    auto attachment = std::make_shared<IBPP::Database>(databaseHandle(Db::Messages));
    PasswordCheck::Fetch fetch = [row, attachment, id](QString &stored) {
        bool found = false;
        try {
            attachment->connect();
        } catch (const IBPP::Exception &e) {
            logError(queryFailureText(Db::Messages, e.message()), senderPasswordCorrect);
            // The read flag is still false here, so the caller below reports a failed query and
            // not a wrong password.
            return false;
        }
        row->read = FbAttempts::run(
            *attachment, IBPP::AccessMode::Read, 3,
            [&](IBPP::Statement &statement) {
                // Each attempt starts over, so a row found before a broken attempt does not count.
                found = false;
                stored.clear();
                statement.prepare(QStringLiteral("SELECT PSW FROM USERS WHERE IDUSER = ?"));
                statement.set(1, id);
                statement.execute();
                // Kept for the upgrade, which must know whether the hash fits the column.
                row->columnBytes = statement.columnSize(1);
                while (statement.fetch()) {
                    found = true;
                    stored.clear();
                    statement.get(1, stored);
                }
                return true;
            },
            [](const QString &message) {
                logError(queryFailureText(Db::Messages, message), senderPasswordCorrect);
            });
        // Both are needed: the query ran to its end, and it found the user.
        return row->read && found;
    };
    // The fetch already holds its own copy, so moving the handle takes nothing from it. It leaves
    // this method without a share, and the attachment then lives only as long as the two
    // callbacks.
    PasswordCheck::Upgrade upgrade = [row, attachment = std::move(attachment), id](const QString &plain) {
        replacePlainPassword(*attachment, id, plain, PasswordHash::hash(plain), row->columnBytes);
    };
    // Neither callback captures the provider, so they can finish without it. After the wait it may
    // be gone, and the pointer tells before a member is touched.
    const QPointer<DpIBPPDB> self(this);
    const PasswordCheck::Outcome outcome =
        PasswordCheck::wait(password, std::move(fetch), std::move(upgrade), connectTimeoutMs);
    if (!self)
        return false;
    // A check that could not be made is a failed query: the state line names it.
    if (outcome == PasswordCheck::Outcome::Unchecked || !row->read) {
        // Only the missing answer is logged here; the fetch logs its own connection and query
        // failures.
        if (outcome == PasswordCheck::Outcome::Unchecked)
            logError(queryFailureText(Db::Messages, FbAttacher::noAnswerText(m_host)), senderPasswordCorrect);
        m_usersNoAnswer = DbFaults::usersNotAnswered(outcome == PasswordCheck::Outcome::Unchecked
                                                         ? FbAttacher::noAnswerText(m_host)
                                                         : DbFaults::requestFailed(m_host));
        queryFault = true;
        setFault(queryFailureText(Db::Messages, QString()), senderPasswordCorrect);
        return false;
    }
    m_usersNoAnswer.clear();
    // A wrong password is a proper answer from the database, so it ends an earlier fault just as a
    // match does.
    queryFault = false;
    return outcome == PasswordCheck::Outcome::Match;
}

// A plain password left by an older database is replaced by its hash at its first good
// check. Whatever happens here, the check itself has succeeded. A good check of a plain
// value means it equals the password given.
void DpIBPPDB::upgradePlainPassword(int id, const QString &password, int columnBytes)
{
    // Hashing may end with the provider gone, so the pointer is tested before messagesDb, a
    // member, is used.
    const QPointer<DpIBPPDB> self(this);
    const QString hashed = hashOfNewPassword(password);
    // No hash came: the plain value stays, as it does when the column is too narrow.
    if (self && !hashed.isEmpty())
        replacePlainPassword(messagesDb, id, password, hashed, columnBytes);
}

// The database is a parameter, so the same code serves the provider's attachment and the one of
// the password check.
void DpIBPPDB::replacePlainPassword(const IBPP::Database &database, int id, const QString &password,
                                    const QString &hashed, int columnBytes)
{
    // The hash is ASCII: one byte per character in WIN1251.
    if (columnBytes < hashed.size()) {
        logWarning(QStringLiteral("Поле USERS.PSW (%1 байт) слишком узкое для хэша пароля: пароль пользователя %2 "
                                  "остаётся незашифрованным. Расширьте поле до %3 символов.")
                       .arg(columnBytes)
                       .arg(id)
                       .arg(PasswordHash::maxHashLength),
                   senderPasswordCorrect);
        // With a column of 20 bytes and a hash of 60 characters, 20 < 60 holds and the plain value
        // stays; a column of just 60 bytes would be enough.
        return;
    }
    // Without a connection the plain value simply stays. The null test comes first, so connected()
    // is not asked of an empty handle.
    if (database.isNull() || !database.connected())
        return;
    const bool stored = FbAttempts::run(
        database, IBPP::AccessMode::Write, 3,
        [&](IBPP::Statement &statement) {
            // Only while it still holds the plain value that was checked: a password set in
            // the meantime stands.
            statement.prepare(QStringLiteral("UPDATE USERS SET PSW = ? WHERE IDUSER = ? AND PSW = ?"));
            // New hash, user, then the old plain value. If the password was changed meanwhile, the
            // update matches no row, which still counts as success and is not logged.
            statement.set(1, hashed);
            statement.set(2, id);
            statement.set(3, password);
            statement.execute();
            return true;
        },
        [](const QString &message) {
            logError(queryFailureText(Db::Messages, message), senderPasswordCorrect);
        });
    // A warning is enough: the plain value is still there, so the next good check can try again.
    if (!stored)
        logWarning(QStringLiteral("Пароль пользователя %1 не удалось заменить хэшем.").arg(id), senderPasswordCorrect);
}

QList<WemUser::Privilege> DpIBPPDB::getUserPrivileges(int id)
{
    auto rights = std::make_shared<QList<WemUser::Privilege>>();
    if (!guard(Db::Messages, senderGetUserPrivileges))
        return *rights;
    // After a failure the list is emptied, so the caller gets no rights and not a part of them.
    runQuery(Db::Messages, senderGetUserPrivileges, QueryOptions(), privilegesRead(id, rights),
             [rights] { rights->clear(); });
    return *rights;
}

QList<WemUser::Privilege> DpIBPPDB::getLoginPrivileges(int id)
{
    auto rights = std::make_shared<QList<WemUser::Privilege>>();
    // As in getLoginUsers, a failed read gives a new list, since the worker may still hold the
    // shared one.
    if (!guard(Db::Messages, senderGetUserPrivileges)
        || !runAside(senderGetUserPrivileges, QueryOptions(), privilegesRead(id, rights)))
        return QList<WemUser::Privilege>();
    return *rights;
}

// An empty result means that nothing may be written. addUser and setUserPsw turn it into a
// failure; only a hash that did not come is logged here.
QString DpIBPPDB::hashOfNewPassword(const QString &password)
{
    // Nothing is written while the database is not attached: no hash is made for it.
    if (!isConnected(Db::Messages))
        return QString();
    const QString hashed = PasswordCheck::hashOf(password);
    // Nor when no hash came: an empty PSW would be a user without a password.
    if (hashed.isEmpty())
        logError(queryFailureText(Db::Messages, QStringLiteral("хэш пароля не получен, пароль не записан")),
                 QStringLiteral("DpIBPPDB::hashOfNewPassword"));
    return hashed;
}

// The common path of the writes that run on the provider's attachment. Its callers capture by
// reference, which relies on the attempt being over when runQuery returns; an attempt for runAside
// must not do that.
bool DpIBPPDB::runUserWrite(const QString &operation, const Attempt &attempt)
{
    if (!guard(Db::Messages, operation))
        return false;
    QueryOptions options;
    options.access = IBPP::AccessMode::Write;
    return runQuery(Db::Messages, operation, options, attempt);
}

bool DpIBPPDB::addUser(const QString &name, const QString &password, const QString &info)
{
    if (name.isEmpty())
        return false;
    const QPointer<DpIBPPDB> self(this);
    const QString hashed = hashOfNewPassword(password);
    // The guard comes after the hashing because the connection may have changed during the wait.
    if (!self || !guard(Db::Messages, senderAddUser))
        return false;
    if (hashed.isEmpty()) {
        // No query ran that could record the fault, so it is set by hand.
        queryFault = true;
        setFault(queryFailureText(Db::Messages, QString()), senderAddUser);
        return false;
    }
    QueryOptions options;
    options.access = IBPP::AccessMode::Write;
    // Everything is captured by value for the worker, and it gets the hash, not the password.
    return runAside(senderAddUser, options, [name, hashed, info](IBPP::Statement &statement) {
        UserSql::insertUser(statement, name, hashed, info);
        return true;
    });
}

bool DpIBPPDB::remUser(int id)
{
    return runUserWrite(senderRemUser, [&](IBPP::Statement &statement) {
        UserSql::deleteUser(statement, id);
        return true;
    });
}

bool DpIBPPDB::setUserPsw(int id, const QString &password)
{
    const QPointer<DpIBPPDB> self(this);
    const QString hashed = hashOfNewPassword(password);
    // Asked before the hash is looked at: without a connection the hash is empty too, and the call
    // should then end as a refusal and not as a hash fault.
    if (!self || !guard(Db::Messages, senderSetUserPsw))
        return false;
    if (hashed.isEmpty()) {
        queryFault = true;
        setFault(queryFailureText(Db::Messages, QString()), senderSetUserPsw);
        return false;
    }
    return runUserWrite(senderSetUserPsw, [&](IBPP::Statement &statement) {
        UserSql::updatePassword(statement, id, hashed);
        return true;
    });
}

// Returns -1 for an unknown name, a refused call and a failed read alike.
int DpIBPPDB::getUserId(const QString &name)
{
    if (!guard(Db::Messages, senderGetUserId))
        return -1;
    // Cleared in advance, so a fault left by an earlier query is not taken for one of this
    // look-up.
    queryFault = false;
    auto id = std::make_shared<int>(-1);
    QueryOptions options;
    options.attempts = 1;
    options.recordsFault = false;
    const bool read = runAside(senderGetUserId, options, [name, id](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("SELECT IDUSER FROM USERS WHERE NAME = ?"));
        statement.set(1, name);
        statement.execute();
        *id = -1;
        // Only the first row is used; without one the id stays at the -1 set just before.
        if (statement.fetch())
            statement.get(1, *id);
        statement.close();
        return true;
    });
    // The shared id is read only after success, because otherwise the worker may still be writing
    // to it.
    return read ? *id : -1;
}

// Adds the privileges that are missing and leaves those with a name as they are, so it can be
// called again on a filled table.
bool DpIBPPDB::createUserPriveleges()
{
    if (!guard(Db::Messages, senderCreatePrivileges))
        return false;
    const QStringList &entries = userRightsList();
    for (int i = 0; i < entries.size(); ++i) {
        // The id is the position in the list plus one: the first entry is privilege 1. An entry
        // put in the middle would shift the later ids away from rows already stored, so new ones
        // belong at the end.
        const int id = i + 1;
        if (!getPrivById(id).isEmpty())
            continue;
        const QString &entry = entries.at(i);
        // Splits at the first semicolon: "Print;Print reports" has it at 5 and gives the name
        // "Print" and the info "Print reports". Without a semicolon the whole entry serves as
        // both.
        const int separator = entry.indexOf(QLatin1Char(';'));
        const QString name = separator < 0 ? entry : entry.left(separator);
        const QString info = separator < 0 ? entry : entry.mid(separator + 1);
        // Stops at the first failure. Each privilege is a write of its own, so those added before
        // stay, and the next call passes over them.
        if (!addPrivelege(id, name, info))
            return false;
    }
    return true;
}

bool DpIBPPDB::addPrivelege(int id, const QString &name, const QString &info)
{
    return runUserWrite(senderAddPrivilege, [&](IBPP::Statement &statement) {
        UserSql::insertPrivilege(statement, id, name, info);
        return true;
    });
}

QMap<QString, int> DpIBPPDB::getAllPrivileges()
{
    QMap<QString, int> privileges;
    if (!guard(Db::Messages, senderGetAllPrivileges))
        return privileges;
    runQuery(
        Db::Messages, senderGetAllPrivileges, QueryOptions(),
        [&](IBPP::Statement &statement) {
            // Captured by reference, which works because runQuery is done with the lambda before
            // the map is returned.
            privileges = UserSql::readAllPrivileges(statement);
            return true;
        },
        [&] { privileges.clear(); });
    return privileges;
}

// An empty name stands for a missing privilege, and createUserPriveleges uses it as its test for
// one; a refused or failed read gives the same.
QString DpIBPPDB::getPrivById(int id)
{
    QString name;
    if (!guard(Db::Messages, senderGetPrivById))
        return name;
    runQuery(
        Db::Messages, senderGetPrivById, QueryOptions(),
        [&](IBPP::Statement &statement) {
            name = UserSql::readPrivilegeName(statement, id);
            return true;
        },
        [&] { name.clear(); });
    return name;
}

bool DpIBPPDB::setUserPriveleges(int id, const QList<int> &rights)
{
    // The whole list goes into one attempt, so a repeat starts again from its first entry.
    // Removing rights is a separate write, resetUserPriveleges.
    return runUserWrite(senderSetPrivileges, [&](IBPP::Statement &statement) {
        UserSql::insertRights(statement, id, rights);
        return true;
    });
}

bool DpIBPPDB::resetUserPriveleges(int id, const QList<int> &rights)
{
    // The counterpart of setUserPriveleges: it passes on the rights to take away, not the ones to
    // keep.
    return runUserWrite(senderResetPrivileges, [&](IBPP::Statement &statement) {
        UserSql::deleteRights(statement, id, rights);
        return true;
    });
}
