/*
 * Changes the demo's user store over a database handle: setPasswords() gives named users new
 * passwords, applyRules() runs an SQL script. Both hand their work as a lambda to
 * inOneTransaction(), which connects, commits or rolls back, and disconnects. An empty string
 * means success all the way through; a text is the fault that the caller gets in *error.
 */
#include "tools/demousers/demousers.h"

#include "core/passwordhash.h"
#include "core/regularfile.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fbsqlscript.h"

#include <QFile>
#include <QRandomGenerator>

#include <functional>

namespace {
// A script of a few rules; anything larger is no script of ours.
constexpr qint64 maxScriptBytes = 1024 * 1024;

// Runs the work in one transaction on its own attachment and commits it; the fault the
// work answers, or the driver's, rolls all of it back and is returned (empty: committed).
QString inOneTransaction(IBPP::Database database, const std::function<QString(IBPP::Transaction &)> &work)
{
    QString fault;
    try {
        database.connect();
        {
            // The inner scope ends the transaction before the disconnect below and, on an
            // exception, before the handler disconnects.
            IBPP::Transaction transaction(database);
            transaction.start();
            fault = work(transaction);
            if (fault.isEmpty())
                transaction.commit();
            else
                transaction.rollback();
        }
        database.disconnect();
    } catch (const IBPP::Exception &e) {
        // The transaction, gone with its scope, rolled back.
        if (database.connected())
            database.disconnect();
        fault = e.message();
    }
    return fault;
}
} // namespace

QString DemoUsers::newPassword(int length)
{
    // 31 characters, without i, l, o, 0 and 1. bounded() excludes its upper limit, so the index
    // runs from 0 to 30.
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < length; ++i)
        password.append(alphabet.at(int(QRandomGenerator::system()->bounded(alphabet.size()))));
    return password;
}

bool DemoUsers::setPasswords(IBPP::Database database, const QStringList &names, QMap<QString, QString> *passwords,
                             QString *error)
{
    // Gathered apart from *passwords, so that a run that is rolled back leaves the caller's map as
    // it was.
    QMap<QString, QString> set;
    const QString fault = inOneTransaction(database, [&](IBPP::Transaction &transaction) {
        IBPP::Statement count(database, transaction);
        count.prepare(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE NAME = ? AND DELETED IS NULL"));
        IBPP::Statement update(database, transaction);
        update.prepare(QStringLiteral("UPDATE USERS SET PSW = ? WHERE NAME = ? AND DELETED IS NULL"));
        for (const QString &name : names) {
            count.set(1, name);
            count.execute();
            int found = 0;
            if (count.fetch())
                count.get(1, found);
            // Ends this name's result set, so that the prepared statement can run again for the
            // next name.
            count.close();
            // Returning a text here also rolls back the updates already made for earlier names.
            if (found != 1)
                return QStringLiteral("%1: no such user, or more than one").arg(name);
            const QString password = newPassword();
            update.set(1, PasswordHash::hash(password));
            update.set(2, name);
            update.execute();
            // A name given twice is updated twice; the later password replaces the earlier one
            // both in the table and here.
            set.insert(name, password);
        }
        return QString();
    });
    if (!fault.isEmpty()) {
        if (error)
            *error = fault;
        return false;
    }
    if (passwords)
        *passwords = set;
    return true;
}

bool DemoUsers::applyRules(IBPP::Database database, const QString &scriptPath, QString *error)
{
    const QString refused = regularfile::refusal(scriptPath, maxScriptBytes);
    QFile file(scriptPath);
    if (!refused.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(scriptPath, refused.isEmpty() ? file.errorString() : refused);
        return false;
    }
    QList<FbSqlScript::Command> commands;
    QString splitError;
    if (!FbSqlScript::split(QString::fromUtf8(file.readAll()), commands, splitError)) {
        if (error)
            *error = QStringLiteral("%1:%2").arg(scriptPath, splitError);
        return false;
    }
    // Kept outside the lambda for the error text. It stays 0 when the connection fails before any
    // statement, and holds the last statement's line when the commit fails.
    int line = 0;
    const QString fault = inOneTransaction(database, [&](IBPP::Transaction &transaction) {
        IBPP::Statement statement(database, transaction);
        for (const FbSqlScript::Command &command : qAsConst(commands)) {
            line = command.line;
            statement.execute(command.sql);
        }
        return QString();
    });
    if (!fault.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1:%2: %3").arg(scriptPath, QString::number(line), fault);
        return false;
    }
    return true;
}
