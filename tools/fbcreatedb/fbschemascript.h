#pragma once

#include "providers/db/fb/database.h"
#include "providers/db/fbsqlscript.h"

#include <QList>
#include <QString>
#include <QStringList>

// Schema files of our databases are SQL scripts as isql-fb reads them: statements ending
// in ";", comments, and COMMIT. This runs them through our Firebird layer, for the
// creation tool and for the tests that need a fresh database.
class FbSchemaScript
{
public:
    using Command = FbSqlScript::Command;

    // Splits script text into its statements, without comments. COMMIT is left out (every
    // statement is committed on its own). False with an error text ("line: what") for an
    // unterminated comment, literal or statement (see FbSqlScript).
    static bool split(const QString &text, QList<Command> &commands, QString &error);

    // Creates the database (dialect 3, its character set as the default one) and runs the
    // statements of the files in order, each in a transaction of its own, then disconnects.
    // On a failure a database that was created is dropped again, and the file of a
    // creation that failed is removed (a local path where there was no file); the error
    // text of a statement says "file:line: driver message". Driver exceptions stay inside.
    static bool createDatabase(IBPP::Database database, const QStringList &files, QString &error);
};
