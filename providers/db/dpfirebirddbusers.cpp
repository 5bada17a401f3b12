// Users, passwords and privileges of DpFirebirdDB, kept in the message database.

#include "providers/db/dpfirebirddb.h"

#include "core/passwordhash.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/plainpasswordupgrade.h"
#include "providers/db/stationdblogin.h"

#include <QPointer>

#include <QSqlQuery>
#include <QVariant>

namespace {

const QString dpFirebirdDBUsersConnectionText =
    QStringLiteral(" невозможно установить соединение c \n базой сообщений");
const QString dpFirebirdDBPasswordSender = QStringLiteral("DpFirebirdDB::isUserPasswordCorrect");

} // namespace

bool DpFirebirdDB::isUserStoreActive()
{
    return static_cast<IWemMessageStore *>(this)->isActive();
}

void DpFirebirdDB::noOperation()
{
}

QMap<QString, int> DpFirebirdDB::getUsers()
{
    queryFault = false;
    QMap<QString, int> users;
    if (connectFault)
        return users;
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query, QStringLiteral("SELECT IDUSER, NAME FROM USERS"))) {
        setQueryFault(dpFirebirdDBUsersConnectionText);
        return users;
    }
    while (query->next())
        users.insert(query->value(1).toString(), query->value(0).toInt());
    if (readFailed(*query)) {
        setQueryFault(dpFirebirdDBUsersConnectionText);
        users.clear();
    }
    return users;
}

bool DpFirebirdDB::isUserPasswordCorrect(int id, const QString &password)
{
    // A Qt connection serves only the thread that opened it: the look-up, the check and a
    // plain password's replacement run on a worker over an attachment of our Firebird
    // layer's (PasswordCheck). A failed read, or no answer in time, records nothing.
    if (!isActive(m_messagesDb))
        return false;
    auto attachment = checkAttachment();
    PasswordCheck::Fetch fetch = [attachment, id](QString &stored) {
        bool found = false;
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
        } catch (const IBPP::Exception &) {
            return false;
        }
        return found;
    };
    return PasswordCheck::wait(password, std::move(fetch), plainPasswordUpgrade(std::move(attachment), id),
                               FbAttacher::connectTimeoutMs)
        == PasswordCheck::Outcome::Match;
}

std::shared_ptr<IBPP::Database> DpFirebirdDB::checkAttachment() const
{
    const StationDbLogin login =
        StationDbLogin::resolve(m_dbUserName, m_dbPassword, StationDbLogin{defaultUser(), defaultPassword()});
    return std::make_shared<IBPP::Database>(m_host, m_messagesDb.databaseName(), login.user, login.password,
                                            QString(), QStringLiteral("WIN1251"));
}

PasswordCheck::Upgrade DpFirebirdDB::plainPasswordUpgrade(std::shared_ptr<IBPP::Database> attachment, int id)
{
    return [attachment = std::move(attachment), id](const QString &password) {
        IBPP::Database &database = *attachment;
        try {
            if (!database.connected())
                database.connect();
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
    if (!isActive(m_messagesDb))
        return;
    // The second half of a check whose stored value was this plain password.
    PasswordCheck::wait(
        password,
        [password](QString &stored) {
            stored = password;
            return true;
        },
        plainPasswordUpgrade(checkAttachment(), id), FbAttacher::connectTimeoutMs);
}

QList<WemUser::Privilege> DpFirebirdDB::getUserPrivileges(int id)
{
    queryFault = false;
    QList<WemUser::Privilege> rights;
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query, QStringLiteral("SELECT IDPREV FROM USERPREV WHERE IDUSER = ?"), {id})) {
        setQueryFault(dpFirebirdDBUsersConnectionText);
        return rights;
    }
    while (query->next())
        rights.append(WemUser::Privilege(query->value(0).toInt()));
    if (readFailed(*query)) {
        setQueryFault(dpFirebirdDBUsersConnectionText);
        rights.clear();
    }
    return rights;
}

QString DpFirebirdDB::hashOfNewPassword(const QString &password)
{
    // Nothing is written while the database is not attached: no hash is made for it.
    return isActive(m_messagesDb) ? PasswordCheck::hashOf(password) : QString();
}

bool DpFirebirdDB::addUser(const QString &name, const QString &password, const QString &info)
{
    queryFault = false;
    if (name.isEmpty())
        return false;
    const QPointer<DpFirebirdDB> self(this);
    const QString hashed = hashOfNewPassword(password);
    if (!self)
        return false;
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query, QStringLiteral("INSERT INTO USERS (NAME, PSW, INFO) VALUES (?, ?, ?)"),
             {name, hashed, info})) {
        setQueryFault(QStringLiteral(" невозможно добавить пользователя \n база сообщений"));
        return false;
    }
    return true;
}

bool DpFirebirdDB::remUser(int id)
{
    queryFault = false;
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query, QStringLiteral("DELETE FROM USERS WHERE (IDUSER = ?)"), {id})) {
        setQueryFault(QStringLiteral(" невозможно удалить пользователя \n база сообщений"));
        return false;
    }
    return true;
}

bool DpFirebirdDB::setUserPsw(int id, const QString &password)
{
    queryFault = false;
    const QPointer<DpFirebirdDB> self(this);
    const QString hashed = hashOfNewPassword(password);
    if (!self)
        return false;
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query, QStringLiteral("UPDATE USERS SET PSW = ? WHERE (IDUSER = ?)"), {hashed, id})) {
        setQueryFault(QStringLiteral(" невозможно сменить пароль пользователя \n база сообщений"));
        return false;
    }
    return true;
}

int DpFirebirdDB::getUserId(const QString &name)
{
    Q_UNUSED(name)
    return -1;
}

bool DpFirebirdDB::createUserPriveleges()
{
    const QStringList entries = userRightsList();
    for (int i = 0; i < entries.size(); ++i) {
        const int id = i + 1;
        if (!getPrivById(id).isEmpty())
            continue;
        const QString &entry = entries.at(i);
        const int separator = entry.indexOf(QLatin1Char(';'));
        const QString name = separator < 0 ? entry : entry.left(separator);
        const QString info = separator < 0 ? entry : entry.mid(separator + 1);
        if (!addPrivelege(id, name, info))
            return false;
    }
    return true;
}

bool DpFirebirdDB::addPrivelege(int id, const QString &name, const QString &info)
{
    queryFault = false;
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query, QStringLiteral("INSERT INTO PREVILEGS (IDPREV, NAME, INFO) VALUES (?, ?, ?)"), {id, name, info})) {
        setQueryFault(QStringLiteral(" невозможно добавить привилегию \n база сообщений"));
        return false;
    }
    return true;
}

QMap<QString, int> DpFirebirdDB::getAllPrivileges()
{
    queryFault = false;
    QMap<QString, int> privileges;
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query, QStringLiteral("SELECT IDPREV, NAME FROM PREVILEGS"))) {
        setQueryFault(dpFirebirdDBUsersConnectionText);
        return privileges;
    }
    while (query->next())
        privileges.insert(query->value(1).toString(), query->value(0).toInt());
    if (readFailed(*query)) {
        setQueryFault(dpFirebirdDBUsersConnectionText);
        privileges.clear();
    }
    return privileges;
}

QString DpFirebirdDB::getPrivById(int id)
{
    queryFault = false;
    QString name;
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query, QStringLiteral("SELECT NAME, INFO FROM PREVILEGS WHERE IDPREV = ?"), {id})) {
        setQueryFault(dpFirebirdDBUsersConnectionText);
        return name;
    }
    while (query->next())
        name = query->value(0).toString();
    if (readFailed(*query)) {
        setQueryFault(dpFirebirdDBUsersConnectionText);
        name.clear();
    }
    return name;
}

bool DpFirebirdDB::runRights(const QString &sql, int id, const QList<int> &rights, const QString &failure)
{
    queryFault = false;
    auto query = queryOn(Db::Messages);
    // The rights before a failure stay changed, as the administration panel reads them again.
    for (int right : rights) {
        if (!query || !run(*query, sql, {id, right})) {
            setQueryFault(failure);
            return false;
        }
    }
    return true;
}

bool DpFirebirdDB::setUserPriveleges(int id, const QList<int> &rights)
{
    return runRights(QStringLiteral("INSERT INTO USERPREV VALUES (?, ?)"), id, rights,
                     QStringLiteral(" невозможно установить правило для пользователя \n база сообщений"));
}

bool DpFirebirdDB::resetUserPriveleges(int id, const QList<int> &rights)
{
    return runRights(QStringLiteral("DELETE FROM USERPREV WHERE (IDUSER = ?) AND (IDPREV = ?)"), id, rights,
                     QStringLiteral(" невозможно снять правило для пользователя \n база сообщений"));
}
