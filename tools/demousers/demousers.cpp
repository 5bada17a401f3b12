#include "tools/demousers/demousers.h"

#include "core/passwordhash.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"

#include <QRandomGenerator>

QString DemoUsers::newPassword(int length)
{
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < length; ++i)
        password.append(alphabet.at(int(QRandomGenerator::system()->bounded(alphabet.size()))));
    return password;
}

bool DemoUsers::setPasswords(IBPP::Database database, const QStringList &names, QMap<QString, QString> *passwords,
                             QString *error)
{
    QMap<QString, QString> set;
    try {
        database.connect();
        IBPP::Transaction transaction(database);
        transaction.start();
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
            count.close();
            if (found != 1) {
                transaction.rollback();
                database.disconnect();
                if (error)
                    *error = QStringLiteral("%1: no such user, or more than one").arg(name);
                return false;
            }
            const QString password = newPassword();
            update.set(1, PasswordHash::hash(password));
            update.set(2, name);
            update.execute();
            set.insert(name, password);
        }
        transaction.commit();
        database.disconnect();
    } catch (const IBPP::Exception &e) {
        if (database.connected())
            database.disconnect();
        if (error)
            *error = e.message();
        return false;
    }
    if (passwords)
        *passwords = set;
    return true;
}
