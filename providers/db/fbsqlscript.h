#pragma once

#include <QList>
#include <QString>

// SQL scripts as isql-fb reads them: statements ending in ";" (or the terminator that
// SET TERM sets, for the bodies of triggers), comments, and COMMIT. Our schema files are
// such scripts; the database providers that make their own database and tools/fbcreatedb
// run them.
class FbSqlScript
{
public:
    struct Command
    {
        QString sql;
        // Where the statement starts, for error texts.
        int line = 0;
    };

    // Splits script text into its statements, without comments, SET TERM lines and
    // COMMIT (the caller decides on transactions). False with an error text ("line:
    // what") for an unterminated comment, literal or statement, and a SET TERM that names
    // no terminator.
    static bool split(const QString &text, QList<Command> &commands, QString &error);
};
