#pragma once

#include <QString>

// The database user and password of this station, from its own "wem.ini" (group
// "Firebird", keys "User" and "Password"), for providers whose project leaves them empty.
// A project travels between stations and into backups; the station's file stays with
// the machine whose server knows the account. Missing keys give empty texts, which leave
// the choice to the Firebird client (ISC_USER and ISC_PASSWORD, or the embedded engine's
// own user).
struct StationDbLogin
{
    QString user;
    QString password;

    // Reads the file in the working folder; a file that cannot be read is logged and
    // gives empty texts.
    static StationDbLogin read();
    // The login a provider attaches with: its project's user and password, each left
    // empty there taken from the station's file, and when that has none too from the
    // fallback (a provider's documented default).
    static StationDbLogin resolve(const QString &user, const QString &password,
                                  const StationDbLogin &fallback = StationDbLogin());
    static QString fileName() { return QStringLiteral("wem.ini"); }
};
