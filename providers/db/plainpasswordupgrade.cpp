/*
 * Supplies the SQL and log warnings for replacing a plain password with its hash; the caller runs
 * the statements and passes the column length to fits.
 */
#include "providers/db/plainpasswordupgrade.h"

#include "core/classlogger.h"
#include "core/passwordhash.h"

QString PlainPasswordUpgrade::updateStatement()
{
    return QStringLiteral("UPDATE USERS SET PSW = ? WHERE IDUSER = ? AND PSW = ?");
}

QString PlainPasswordUpgrade::columnLengthStatement()
{
    // The length belongs to the column's domain: RDB$FIELD_SOURCE leads from the table's column to
    // its row in RDB$FIELDS.
    return QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R "
                          "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                          "WHERE R.RDB$RELATION_NAME = 'USERS' AND R.RDB$FIELD_NAME = 'PSW'");
}

bool PlainPasswordUpgrade::fits(int columnChars, const QString &hash, int userId, const QString &sender)
{
    // Measured against this hash, not the maximum the warning advises: a 60-character hash fits a
    // column of 60, but not one of 59.
    if (columnChars >= hash.size())
        return true;
    logWarning(QStringLiteral("Поле USERS.PSW (%1 символов) слишком узкое для хэша пароля: пароль пользователя %2 "
                              "остаётся незашифрованным. Расширьте поле до %3 символов.")
                   .arg(columnChars)
                   .arg(userId)
                   .arg(PasswordHash::maxHashLength),
               sender);
    return false;
}

void PlainPasswordUpgrade::logNotStored(int userId, const QString &sender)
{
    logWarning(QStringLiteral("Пароль пользователя %1 не удалось заменить хэшем.").arg(userId), sender);
}
