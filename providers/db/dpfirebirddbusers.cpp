// Users, passwords and privileges of DpFirebirdDB, kept in the message database.

#include "providers/db/dpfirebirddb.h"

#include "core/passwordhash.h"
#include "providers/db/plainpasswordupgrade.h"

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
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query, QStringLiteral("SELECT PSW FROM USERS WHERE IDUSER = ?"), {id}))
        return false;
    bool found = false;
    QString stored;
    while (query->next()) {
        found = true;
        stored = query->value(0).toString();
    }
    if (readFailed(*query) || !found)
        return false;
    query->finish();
    switch (PasswordHash::check(password, stored)) {
    case PasswordHash::Result::Match:
        return true;
    case PasswordHash::Result::MatchPlain:
        upgradePlainPassword(id, password);
        return true;
    case PasswordHash::Result::Mismatch:
        break;
    }
    return false;
}

// A plain password left by an older database is replaced by its hash at its first good
// check. Whatever happens here, the check itself has succeeded.
void DpFirebirdDB::upgradePlainPassword(int id, const QString &password)
{
    auto query = queryOn(Db::Messages);
    if (!query)
        return;
    int columnChars = 0;
    if (run(*query, PlainPasswordUpgrade::columnLengthStatement()) && query->next())
        columnChars = query->value(0).toInt();
    query->finish();
    const QString hashed = PasswordHash::hash(password);
    if (!PlainPasswordUpgrade::fits(columnChars, hashed, id, dpFirebirdDBPasswordSender))
        return;
    if (!run(*query, PlainPasswordUpgrade::updateStatement(), {hashed, id, password}))
        PlainPasswordUpgrade::logNotStored(id, dpFirebirdDBPasswordSender);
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

bool DpFirebirdDB::addUser(const QString &name, const QString &password, const QString &info)
{
    queryFault = false;
    if (name.isEmpty())
        return false;
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query, QStringLiteral("INSERT INTO USERS (NAME, PSW, INFO) VALUES (?, ?, ?)"),
             {name, PasswordHash::hash(password), info})) {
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
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query, QStringLiteral("UPDATE USERS SET PSW = ? WHERE (IDUSER = ?)"), {PasswordHash::hash(password), id})) {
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
