#pragma once

#include "providers/db/fb/database.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Gives the demo's users fresh passwords in the extended user store, stored as the store
// keeps them (salted hashes), so that the demo command can print them and the program
// holds none.
class DemoUsers
{
public:
    // A password of that many characters from letters and digits that cannot be mistaken
    // for one another.
    static QString newPassword(int length = 10);

    // Sets a new password for each named user that is not deleted; the passwords by user
    // name in *passwords. False with the fault in *error when the database cannot be
    // reached or a name is no active user (nothing of the run is then kept).
    static bool setPasswords(IBPP::Database database, const QStringList &names, QMap<QString, QString> *passwords,
                             QString *error);

    // Runs the statements of the demo's groups-and-rules script (demo/userex-rules.sql) in
    // one transaction: all of them or, with the fault in *error ("file:line: what"), none.
    static bool applyRules(IBPP::Database database, const QString &scriptPath, QString *error);
};
