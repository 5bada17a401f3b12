#pragma once

#include "providers/db/fb/database.h"

#include <QString>
#include <QStringList>

// The schema of the thermometry database (providers/db/schema/thermo.sql, compiled in).
// Each statement of the file creates one named object; ensure runs, in one write
// transaction, those whose object the database lacks: all of them in a new database,
// none in a complete one, the missing index in an older one.
class TermoSchema
{
public:
    // Runs on a connected handle (any thread that owns it). Answers the statements run;
    // throws IBPP::Exception when one fails (the transaction is rolled back then), or when
    // the script cannot be read.
    static QStringList ensure(IBPP::Database &database, const QString &scriptPath);
};
