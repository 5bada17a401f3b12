/*
 * Settles the database login from up to three sources: the project's values, then the station's
 * settings file, then the caller's fallback. resolve() calls read() only when the project left the
 * user or the password empty, so a complete project login never touches the file.
 */
#include "providers/db/stationdblogin.h"

#include "core/classlogger.h"
#include "core/settingsfile.h"

#include <QSettings>

StationDbLogin StationDbLogin::read()
{
    StationDbLogin login;
    const std::unique_ptr<QSettings> ini = settingsfile::open(fileName(), WEM_SENDER);
    if (!ini)
        return login;
    if (ini->status() != QSettings::NoError) {
        logWarning(QStringLiteral("Не удалось прочитать файл настроек \"%1\" (ошибка %2)")
                       .arg(ini->fileName())
                       .arg(int(ini->status())),
                   WEM_SENDER);
        return login;
    }
    ini->beginGroup(QStringLiteral("Firebird"));
    login.user = ini->value(QStringLiteral("User")).toString();
    login.password = ini->value(QStringLiteral("Password")).toString();
    ini->endGroup();
    return login;
}

StationDbLogin StationDbLogin::resolve(const QString &user, const QString &password, const StationDbLogin &fallback)
{
    StationDbLogin login{user, password};
    if (!login.user.isEmpty() && !login.password.isEmpty())
        return login;
    const StationDbLogin station = read();
    // User and password are filled independently, so a login can mix sources: a project user with
    // an empty password keeps its name and takes the station's password.
    if (login.user.isEmpty())
        login.user = station.user.isEmpty() ? fallback.user : station.user;
    if (login.password.isEmpty())
        login.password = station.password.isEmpty() ? fallback.password : station.password;
    return login;
}
