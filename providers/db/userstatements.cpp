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
    IBPP::Transaction transaction;
    try {
        transaction = IBPP::Transaction(db, write ? IBPP::AccessMode::Write : IBPP::AccessMode::Read,
                                        IBPP::Isolation::ReadCommittedRecordVersion, IBPP::LockResolution::NoWait);
        transaction.start();
        IBPP::Statement statement(db, transaction);
        work(statement);
        transaction.commit();
        error.clear();
        return true;
    } catch (const IBPP::Exception &e) {
        error = e.message();
        try {
            if (!transaction.isNull())
                transaction.rollback();
        } catch (const IBPP::Exception &) {
        }
        return false;
    }
}

} // namespace

UserStatements::UserStatements(const IBPP::Database &database)
    : m_db(database)
{
}

QMap<QString, int> UserStatements::getUsers()
{
    QMap<QString, int> users;
    if (!userStatementsRun(m_db, false, m_lastError, [&](IBPP::Statement &statement) {
            statement.execute(QStringLiteral("SELECT IDUSER, NAME FROM USERS"));
            while (statement.fetch()) {
                int id = 0;
                QString name;
                statement.get(1, id);
                statement.get(2, name);
                users.insert(name, id);
            }
        }))
        users.clear();
    return users;
}

QList<WemUser::Privilege> UserStatements::getUserPrivileges(int id)
{
    QList<WemUser::Privilege> rights;
    if (!userStatementsRun(m_db, false, m_lastError, [&](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("SELECT IDPREV FROM USERPREV WHERE IDUSER = ?"));
            statement.set(1, id);
            statement.execute();
            while (statement.fetch()) {
                int right = 0;
                statement.get(1, right);
                rights.append(WemUser::Privilege(right));
            }
        }))
        rights.clear();
    return rights;
}

bool UserStatements::addUser(const QString &name, const QString &password, const QString &info)
{
    if (name.isEmpty())
        return false;
    const QString hashed = PasswordHash::hash(password);
    return userStatementsRun(m_db, true, m_lastError, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("INSERT INTO USERS (NAME, PSW, INFO) VALUES (?, ?, ?)"));
        statement.set(1, name);
        statement.set(2, hashed);
        statement.set(3, info);
        statement.execute();
    });
}

bool UserStatements::remUser(int id)
{
    return userStatementsRun(m_db, true, m_lastError, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("DELETE FROM USERS WHERE (IDUSER = ?)"));
        statement.set(1, id);
        statement.execute();
    });
}

bool UserStatements::setUserPsw(int id, const QString &password)
{
    const QString hashed = PasswordHash::hash(password);
    return userStatementsRun(m_db, true, m_lastError, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("UPDATE USERS SET PSW = ? WHERE (IDUSER = ?)"));
        statement.set(1, hashed);
        statement.set(2, id);
        statement.execute();
    });
}

bool UserStatements::createUserPriveleges()
{
    const QStringList &entries = userRightsList();
    for (int i = 0; i < entries.size(); ++i) {
        const int id = i + 1;
        if (!getPrivById(id).isEmpty())
            continue;
        const QString &entry = entries.at(i);
        const int separator = entry.indexOf(QLatin1Char(';'));
        const QString name = separator < 0 ? entry : entry.left(separator);
        const QString info = separator < 0 ? entry : entry.mid(separator + 1);
        const bool added = userStatementsRun(m_db, true, m_lastError, [&](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("INSERT INTO PREVILEGS (IDPREV, NAME, INFO) VALUES (?, ?, ?)"));
            statement.set(1, id);
            statement.set(2, name);
            statement.set(3, info);
            statement.execute();
        });
        if (!added)
            return false;
    }
    return true;
}

QMap<QString, int> UserStatements::getAllPrivileges()
{
    QMap<QString, int> privileges;
    if (!userStatementsRun(m_db, false, m_lastError, [&](IBPP::Statement &statement) {
            statement.execute(QStringLiteral("SELECT IDPREV, NAME FROM PREVILEGS"));
            while (statement.fetch()) {
                int id = 0;
                QString name;
                statement.get(1, id);
                statement.get(2, name);
                privileges.insert(name, id);
            }
        }))
        privileges.clear();
    return privileges;
}

QString UserStatements::getPrivById(int id)
{
    QString name;
    if (!userStatementsRun(m_db, false, m_lastError, [&](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("SELECT NAME, INFO FROM PREVILEGS WHERE IDPREV = ?"));
            statement.set(1, id);
            statement.execute();
            while (statement.fetch()) {
                name.clear();
                statement.get(1, name);
            }
        }))
        name.clear();
    return name;
}

bool UserStatements::setUserPriveleges(int id, const QList<int> &rights)
{
    return userStatementsRun(m_db, true, m_lastError, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("INSERT INTO USERPREV VALUES (?, ?)"));
        for (int right : rights) {
            statement.set(1, id);
            statement.set(2, right);
            statement.execute();
        }
    });
}

bool UserStatements::resetUserPriveleges(int id, const QList<int> &rights)
{
    return userStatementsRun(m_db, true, m_lastError, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("DELETE FROM USERPREV WHERE (IDUSER = ?) AND (IDPREV = ?)"));
        for (int right : rights) {
            statement.set(1, id);
            statement.set(2, right);
            statement.execute();
        }
    });
}
