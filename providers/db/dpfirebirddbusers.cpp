// Users, passwords and privileges of DpFirebirdDB, kept in the message database.

#include "providers/db/dpfirebirddb.h"

#include "core/classlogger.h"
#include "core/passwordhash.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/plainpasswordupgrade.h"
#include "providers/db/stationdblogin.h"

#include <QPair>
#include <QPointer>
#include <QSqlQuery>
#include <QVariant>

#include <memory>

namespace {

const QString dpFirebirdDBUsersConnectionText =
    QStringLiteral(" невозможно установить соединение c \n базой сообщений");
const QString dpFirebirdDBPasswordSender = QStringLiteral("DpFirebirdDB::isUserPasswordCorrect");

// A read of two columns, an id and a name, into a map by name, on the worker.
QtSqlWorker::Work dpFirebirdDBNamesRead(const QString &sql, std::shared_ptr<QMap<QString, int>> names)
{
    // The lambda's own share of the map keeps it alive even when the asking method has returned
    // without an answer. Two rows of one name leave one entry with the later row's id: (3, A) and
    // then (7, A) gives A = 7.
    return [sql, names](QtSqlWorker::Session &session) {
        QSqlQuery query(session.database());
        if (!session.run(query, sql))
            return QVariant(false);
        while (session.next(query))
            names->insert(query.value(1).toString(), query.value(0).toInt());
        // The loop ends at the last row and at a broken read alike; only readFailed tells them
        // apart. The names read so far are dropped, so that a part of the table does not pass for
        // the whole.
        if (session.readFailed(query)) {
            names->clear();
            return QVariant(false);
        }
        return QVariant(true);
    };
}

// One statement with its values, on the worker.
QtSqlWorker::Work dpFirebirdDBWrite(const QString &sql, const QVariantList &values)
{
    // SQL and values are captured by copy, because the work runs on another thread. The answer is
    // what run() reported; the number of rows touched is not looked at, so a DELETE or UPDATE that
    // matches no row is not told apart.
    return [sql, values](QtSqlWorker::Session &session) {
        QSqlQuery query(session.database());
        return QVariant(session.run(query, sql, values));
    };
}

// The name of the privilege with that id, empty when none; false when it could not be read.
bool dpFirebirdDBPrivilegeName(QtSqlWorker::Session &session, int id, QString &name)
{
    name.clear();
    QSqlQuery query(session.database());
    if (!session.run(query, QStringLiteral("SELECT NAME, INFO FROM PREVILEGS WHERE IDPREV = ?"), {id}))
        return false;
    while (session.next(query))
        name = query.value(0).toString();
    if (session.readFailed(query)) {
        name.clear();
        return false;
    }
    return true;
}

} // namespace

bool DpFirebirdDB::isUserStoreActive()
{
    // The cast selects the message store interface's isActive without arguments, not the
    // isActive(Db) that other methods here call.
    return static_cast<IWemMessageStore *>(this)->isActive();
}

void DpFirebirdDB::noOperation()
{
}

// Three sources are asked in order: m_usersNoAnswer, which isUserPasswordCorrect sets and clears,
// then m_messagesNotOpened, then the general text for a closed database. While the message
// database is attached only the first counts, and it may be empty.
QString DpFirebirdDB::noAnswerText()
{
    // The users live in the message database: while it is not attached, why not.
    if (isActive(Db::Messages) || !m_usersNoAnswer.isEmpty())
        return m_usersNoAnswer;
    return m_messagesNotOpened.isEmpty() ? closedText(Db::Messages) : m_messagesNotOpened;
}

// With a connect fault the map is empty at once and nothing is sent to the worker. Otherwise only
// Ran::Done hands out the map and Ran::Failed records a query fault, so an empty map alone does
// not prove that there are no users.
QMap<QString, int> DpFirebirdDB::getUsers()
{
    queryFault = false;
    if (connectFault)
        return QMap<QString, int>();
    auto users = std::make_shared<QMap<QString, int>>();
    const QString sql = QStringLiteral("SELECT IDUSER, NAME FROM USERS");
    const Ran ran = runWaiting(Db::Messages, QStringLiteral("DpFirebirdDB::getUsers"), dpFirebirdDBNamesRead(sql, users));
    if (ran == Ran::Failed)
        setQueryFault(dpFirebirdDBUsersConnectionText);
    return ran == Ran::Done ? *users : QMap<QString, int>();
}

bool DpFirebirdDB::isUserPasswordCorrect(int id, const QString &password)
{
    // The look-up, the check and a plain password's replacement run on a worker over an
    // attachment of our Firebird layer's (PasswordCheck). A failed read, or no answer in
    // time, records nothing and refuses; noAnswerText then says why.
    if (!isActive(Db::Messages))
        return false;
    // One handle serves both halves of the check: the fetch connects it and reads, and the upgrade
    // writes over the same connection afterwards. Shared ownership keeps it alive on the worker if
    // this method stops waiting first.
    auto attachment = checkAttachment();
    auto failure = std::make_shared<QString>();
    PasswordCheck::Fetch fetch = [attachment, id, failure](QString &stored) {
        bool found = false;
        // An unknown id and a failed read both make the fetch return false. They differ in
        // failure, which only the catch fills, and that lets the code after the wait tell a plain
        // refusal from a database that could not be read.
        try {
            attachment->connect();
            IBPP::Transaction transaction(*attachment, IBPP::AccessMode::Read);
            transaction.start();
            IBPP::Statement statement(*attachment, transaction);
            statement.prepare(QStringLiteral("SELECT PSW FROM USERS WHERE IDUSER = ?"));
            statement.set(1, id);
            statement.execute();
            while (statement.fetch()) {
                found = true;
                stored.clear();
                statement.get(1, stored);
            }
            transaction.commit();
        } catch (const IBPP::Exception &e) {
            *failure = e.message();
            return false;
        }
        return found;
    };
    // The provider can be destroyed before wait() returns. The pointer is null then, so no member
    // may be touched after the wait until it has been checked.
    const QPointer<DpFirebirdDB> self(this);
    const PasswordCheck::Outcome outcome = PasswordCheck::wait(
        password, std::move(fetch), plainPasswordUpgrade(std::move(attachment), id), FbAttacher::connectTimeoutMs);
    if (!self)
        return false;
    // No verdict came in time. The reason is kept in m_usersNoAnswer for noAnswerText and also as
    // the query fault. The text in failure is not read on this path, since the fetch may still be
    // writing it.
    if (outcome == PasswordCheck::Outcome::Unchecked) {
        const QString reason = FbAttacher::noAnswerText(m_host);
        m_usersNoAnswer = DbFaults::usersNotAnswered(reason);
        setQueryFault(DbFaults::notAnswered(title(Db::Messages), reason));
        logError(lastError, dpFirebirdDBPasswordSender);
        return false;
    }
    // The fetch has ended: what it left is the worker's no more.
    if (!failure->isEmpty()) {
        m_usersNoAnswer = DbFaults::usersNotAnswered(DbFaults::requestFailed(m_host));
        logError(QStringLiteral("%1\n%2").arg(m_usersNoAnswer, *failure), dpFirebirdDBPasswordSender);
        return false;
    }
    // Reached for a wrong password as well as a right one: the database did answer, so an old
    // reason must not be shown by noAnswerText any longer.
    m_usersNoAnswer.clear();
    return outcome == PasswordCheck::Outcome::Match;
}

// Each call builds a new handle from the provider's host, path and login and leaves it
// unconnected; the fetch or the upgrade connects it later. The worker then needs no member of the
// provider.
std::shared_ptr<IBPP::Database> DpFirebirdDB::checkAttachment() const
{
    const StationDbLogin login = this->login();
    return std::make_shared<IBPP::Database>(m_host, m_messagesPath, login.user, login.password, QString(),
                                            QStringLiteral("WIN1251"));
}

// The returned function captures only the handle and the id, so it can outlive the provider. It
// works in two transactions: a read for the width of the column and then, if the hash fits, the
// write. Firebird errors are logged and not passed on.
PasswordCheck::Upgrade DpFirebirdDB::plainPasswordUpgrade(std::shared_ptr<IBPP::Database> attachment, int id)
{
    return [attachment = std::move(attachment), id](const QString &password) {
        IBPP::Database &database = *attachment;
        try {
            // After the fetch of isUserPasswordCorrect this handle is connected already. After
            // upgradePlainPassword, whose fetch touches no database, the connection is made here.
            if (!database.connected())
                database.connect();
            // Stays 0 when the statement returns no row, and fits() then decides with 0.
            int columnChars = 0;
            {
                IBPP::Transaction transaction(database, IBPP::AccessMode::Read);
                transaction.start();
                IBPP::Statement statement(database, transaction);
                statement.execute(PlainPasswordUpgrade::columnLengthStatement());
                if (statement.fetch())
                    statement.get(1, columnChars);
                transaction.commit();
            }
            const QString hashed = PasswordHash::hash(password);
            // The hash is measured against the column before anything is written. If fits() says
            // no, the plain password stays in the table as it was.
            if (!PlainPasswordUpgrade::fits(columnChars, hashed, id, dpFirebirdDBPasswordSender))
                return;
            IBPP::Transaction transaction(database, IBPP::AccessMode::Write);
            transaction.start();
            IBPP::Statement statement(database, transaction);
            statement.prepare(PlainPasswordUpgrade::updateStatement());
            statement.set(1, hashed);
            statement.set(2, id);
            statement.set(3, password);
            statement.execute();
            transaction.commit();
        } catch (const IBPP::Exception &) {
            PlainPasswordUpgrade::logNotStored(id, dpFirebirdDBPasswordSender);
        }
    };
}

// A plain password left by an older database is replaced by its hash at its first good
// check. Whatever happens here, the check itself has succeeded.
void DpFirebirdDB::upgradePlainPassword(int id, const QString &password)
{
    if (!isActive(Db::Messages))
        return;
    // The second half of a check whose stored value was this plain password.
    PasswordCheck::wait(
        password,
        [password](QString &stored) {
            // Nothing is read: the given password is passed off as the stored one, so it is
            // compared with itself and the database work is left to the upgrade.
            stored = password;
            return true;
        },
        plainPasswordUpgrade(checkAttachment(), id), FbAttacher::connectTimeoutMs);
}

QList<WemUser::Privilege> DpFirebirdDB::getUserPrivileges(int id)
{
    queryFault = false;
    auto rights = std::make_shared<QList<WemUser::Privilege>>();
    const QtSqlWorker::Work read = [id, rights](QtSqlWorker::Session &session) {
        QSqlQuery query(session.database());
        if (!session.run(query, QStringLiteral("SELECT IDPREV FROM USERPREV WHERE IDUSER = ?"), {id}))
            return QVariant(false);
        // IDPREV becomes the enum value as it is, so the ids in the table and the numbers of
        // WemUser::Privilege have to agree.
        while (session.next(query))
            rights->append(WemUser::Privilege(query.value(0).toInt()));
        if (session.readFailed(query)) {
            rights->clear();
            return QVariant(false);
        }
        return QVariant(true);
    };
    const Ran ran = runWaiting(Db::Messages, QStringLiteral("DpFirebirdDB::getUserPrivileges"), read);
    if (ran == Ran::Failed)
        setQueryFault(dpFirebirdDBUsersConnectionText);
    return ran == Ran::Done ? *rights : QList<WemUser::Privilege>();
}

QString DpFirebirdDB::hashOfNewPassword(const QString &password)
{
    // Nothing is written while the database is not attached: no hash is made for it.
    if (!isActive(Db::Messages))
        return QString();
    const QString hashed = PasswordCheck::hashOf(password);
    // Nor when no hash came: an empty PSW would be a user without a password.
    if (hashed.isEmpty())
        logError(QStringLiteral("Хэш пароля не получен: пароль не записан."),
                 QStringLiteral("DpFirebirdDB::hashOfNewPassword"));
    return hashed;
}

bool DpFirebirdDB::addUser(const QString &name, const QString &password, const QString &info)
{
    queryFault = false;
    if (name.isEmpty())
        return false;
    // The provider may be gone once the hash has been made, so the members used further down are
    // touched only when self is still alive.
    const QPointer<DpFirebirdDB> self(this);
    const QString hashed = hashOfNewPassword(password);
    if (!self)
        return false;
    const QString sql = QStringLiteral("INSERT INTO USERS (NAME, PSW, INFO) VALUES (?, ?, ?)");
    // No hash, no write (a closed database fails the write all the same).
    const Ran ran = hashed.isEmpty() ? Ran::Failed
                                     : runWaiting(Db::Messages, QStringLiteral("DpFirebirdDB::addUser"),
                                                  dpFirebirdDBWrite(sql, {name, hashed, info}));
    if (ran == Ran::Failed)
        setQueryFault(QStringLiteral(" невозможно добавить пользователя \n база сообщений"));
    return ran == Ran::Done;
}

bool DpFirebirdDB::remUser(int id)
{
    queryFault = false;
    const Ran ran = runWaiting(Db::Messages, QStringLiteral("DpFirebirdDB::remUser"),
                               dpFirebirdDBWrite(QStringLiteral("DELETE FROM USERS WHERE (IDUSER = ?)"), {id}));
    if (ran == Ran::Failed)
        setQueryFault(QStringLiteral(" невозможно удалить пользователя \n база сообщений"));
    return ran == Ran::Done;
}

bool DpFirebirdDB::setUserPsw(int id, const QString &password)
{
    queryFault = false;
    const QPointer<DpFirebirdDB> self(this);
    const QString hashed = hashOfNewPassword(password);
    if (!self)
        return false;
    const QString sql = QStringLiteral("UPDATE USERS SET PSW = ? WHERE (IDUSER = ?)");
    const Ran ran = hashed.isEmpty() ? Ran::Failed
                                     : runWaiting(Db::Messages, QStringLiteral("DpFirebirdDB::setUserPsw"),
                                                  dpFirebirdDBWrite(sql, {hashed, id}));
    if (ran == Ran::Failed)
        setQueryFault(QStringLiteral(" невозможно сменить пароль пользователя \n база сообщений"));
    return ran == Ran::Done;
}

int DpFirebirdDB::getUserId(const QString &name)
{
    // A failed look-up records no fault: it says so through noAnswerText, so that the
    // extended login makes no second mirror user of one name.
    queryFault = false;
    // The -1 stands until a row is found, so an unknown name and a failed look-up give the same
    // number. A caller must not take -1 alone as proof that the name is free.
    auto id = std::make_shared<int>(-1);
    const QtSqlWorker::Work read = [name, id](QtSqlWorker::Session &session) {
        QSqlQuery query(session.database());
        if (!session.run(query, QStringLiteral("SELECT IDUSER FROM USERS WHERE NAME = ?"), {name}))
            return QVariant(false);
        if (session.next(query))
            *id = query.value(0).toInt();
        else if (session.readFailed(query))
            return QVariant(false);
        return QVariant(true);
    };
    const Ran ran = runWaiting(Db::Messages, QStringLiteral("DpFirebirdDB::getUserId"), read);
    return ran == Ran::Done ? *id : -1;
}

bool DpFirebirdDB::createUserPriveleges()
{
    queryFault = false;
    // Every entry as a name and an information text, in the order of the rights list.
    QList<QPair<QString, QString>> entries;
    // An entry is split at its first semicolon only: "Read;May read;all" gives the name "Read" and
    // the text "May read;all". Without a semicolon the whole entry serves as both.
    for (const QString &entry : userRightsList()) {
        const int separator = entry.indexOf(QLatin1Char(';'));
        entries.append({separator < 0 ? entry : entry.left(separator),
                        separator < 0 ? entry : entry.mid(separator + 1)});
    }
    const QtSqlWorker::Work fill = [entries](QtSqlWorker::Session &session) {
        for (int i = 0; i < entries.size(); ++i) {
            // Ids follow the position in the list, starting at 1, and a row that already has a
            // name is left alone. New rights therefore belong at the end: with 1 = A and 2 = B
            // stored, a list changed to A, X, B finds id 2 taken, adds B again as 3 and does not
            // store X.
            const int id = i + 1;
            // A row that cannot be read is added, as a missing one is.
            QString name;
            if (dpFirebirdDBPrivilegeName(session, id, name) && !name.isEmpty())
                continue;
            QSqlQuery query(session.database());
            if (!session.run(query, QStringLiteral("INSERT INTO PREVILEGS (IDPREV, NAME, INFO) VALUES (?, ?, ?)"),
                             {id, entries.at(i).first, entries.at(i).second}))
                return QVariant(false);
        }
        return QVariant(true);
    };
    const Ran ran = runWaiting(Db::Messages, QStringLiteral("DpFirebirdDB::createUserPriveleges"), fill);
    if (ran == Ran::Failed)
        setQueryFault(QStringLiteral(" невозможно добавить привилегию \n база сообщений"));
    return ran == Ran::Done;
}

bool DpFirebirdDB::addPrivelege(int id, const QString &name, const QString &info)
{
    queryFault = false;
    const QString sql = QStringLiteral("INSERT INTO PREVILEGS (IDPREV, NAME, INFO) VALUES (?, ?, ?)");
    const Ran ran = runWaiting(Db::Messages, QStringLiteral("DpFirebirdDB::addPrivelege"),
                               dpFirebirdDBWrite(sql, {id, name, info}));
    if (ran == Ran::Failed)
        setQueryFault(QStringLiteral(" невозможно добавить привилегию \n база сообщений"));
    return ran == Ran::Done;
}

QMap<QString, int> DpFirebirdDB::getAllPrivileges()
{
    queryFault = false;
    auto privileges = std::make_shared<QMap<QString, int>>();
    const QString sql = QStringLiteral("SELECT IDPREV, NAME FROM PREVILEGS");
    const Ran ran =
        runWaiting(Db::Messages, QStringLiteral("DpFirebirdDB::getAllPrivileges"), dpFirebirdDBNamesRead(sql, privileges));
    if (ran == Ran::Failed)
        setQueryFault(dpFirebirdDBUsersConnectionText);
    return ran == Ran::Done ? *privileges : QMap<QString, int>();
}

// An id without a row is no failure: the name is empty and no fault is set. A failed read gives an
// empty name too, but with the query fault set.
QString DpFirebirdDB::getPrivById(int id)
{
    queryFault = false;
    auto name = std::make_shared<QString>();
    const QtSqlWorker::Work read = [id, name](QtSqlWorker::Session &session) {
        return QVariant(dpFirebirdDBPrivilegeName(session, id, *name));
    };
    const Ran ran = runWaiting(Db::Messages, QStringLiteral("DpFirebirdDB::getPrivById"), read);
    if (ran == Ran::Failed)
        setQueryFault(dpFirebirdDBUsersConnectionText);
    return ran == Ran::Done ? *name : QString();
}

// Runs sql once for each right, binding the user's id first and the right second, so a statement
// passed in must have its two placeholders in that order. For user 7 and rights 2 and 5 it runs
// (7, 2) and then (7, 5). An empty list runs no statement and the work reports success.
bool DpFirebirdDB::runRights(const QString &sql, int id, const QList<int> &rights, const QString &failure)
{
    queryFault = false;
    // The rights before a failure stay changed, as the administration panel reads them again.
    const QtSqlWorker::Work write = [sql, id, rights](QtSqlWorker::Session &session) {
        for (int right : rights) {
            QSqlQuery query(session.database());
            if (!session.run(query, sql, {id, right}))
                return QVariant(false);
        }
        return QVariant(true);
    };
    const Ran ran = runWaiting(Db::Messages, QStringLiteral("DpFirebirdDB::runRights"), write);
    if (ran == Ran::Failed)
        setQueryFault(failure);
    return ran == Ran::Done;
}

bool DpFirebirdDB::setUserPriveleges(int id, const QList<int> &rights)
{
    // The INSERT has no column list, so it depends on the table itself: USERPREV must hold just
    // the user's id and the right's id, in this order, to match what runRights binds.
    return runRights(QStringLiteral("INSERT INTO USERPREV VALUES (?, ?)"), id, rights,
                     QStringLiteral(" невозможно установить правило для пользователя \n база сообщений"));
}

bool DpFirebirdDB::resetUserPriveleges(int id, const QList<int> &rights)
{
    return runRights(QStringLiteral("DELETE FROM USERPREV WHERE (IDUSER = ?) AND (IDPREV = ?)"), id, rights,
                     QStringLiteral(" невозможно снять правило для пользователя \n база сообщений"));
}
