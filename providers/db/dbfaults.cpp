/*
 * Builds the fault texts of the database providers from fixed Russian patterns and the caller's
 * parts, and writes the log entry of a message that was not saved. Nothing is kept between calls.
 */
#include "providers/db/dbfaults.h"

#include "core/classlogger.h"

QString DbFaults::connectionFailed()
{
    return QStringLiteral("Ошибка подключения к базе данных.");
}

QString DbFaults::queryFailed(const QString &title, const QString &detail)
{
    // One arg() call fills both places in a single pass, so a "%1" inside the driver's text stays
    // as it is; chained calls would replace it.
    return QStringLiteral("%1\nОшибка выполнения запроса.\n %2").arg(title, detail);
}

QString DbFaults::notAnswered(const QString &title, const QString &reason)
{
    return QStringLiteral("%1 не отвечает. %2").arg(title, reason);
}

QString DbFaults::usersNotAnswered(const QString &reason)
{
    return notAnswered(QStringLiteral("База пользователей"), reason);
}

QString DbFaults::notOpened(const QString &title, const QString &path, const QString &reason)
{
    return QStringLiteral("%1 не открыта: %2\n%3").arg(title, path, reason);
}

QString DbFaults::requestFailed(const QString &server)
{
    return QStringLiteral("Запрос к серверу \"%1\" не выполнен.").arg(server);
}

QString DbFaults::answersAgain(const QString &title)
{
    return QStringLiteral("%1\nБаза данных снова отвечает.").arg(title);
}

void DbFaults::logLostMessage(const QString &sender, const QDateTime &time, const QString &rule, const QString &tag)
{
    // An invalid time formats as an empty string, and the entry is still written with its rule and
    // tag.
    logError(QStringLiteral("Сообщение не сохранено.\nВремя: %1\nПравило: %2\nТег: %3")
                 .arg(time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), rule, tag),
             sender);
}
