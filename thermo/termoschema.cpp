/*
 * Brings a database up to a schema script: splits it into statements, asks the system tables
 * whether the object each one makes exists, and runs those whose object is absent, in script
 * order. Probes and changes share one write transaction, which is rolled back on a database error.
 * Objects are compared by name alone, so a definition changed in the script is not applied to an
 * object that already exists. The result lists the statements run and is empty when nothing was
 * absent.
 */
#include "thermo/termoschema.h"

#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/fbsqlscript.h"

#include <QFile>
#include <QRegularExpression>

namespace {

struct TermoSchemaObject
{
    // The first capture group must be the object's name, as it becomes the probe's only parameter.
    const char *pattern;
    // The system table query that finds an object of that kind by its name.
    const char *probe;
};

// A script statement that matches none of these patterns makes ensure throw, so a new kind of
// statement needs a row here.
const TermoSchemaObject termoSchemaObjects[] = {
    {"^CREATE\\s+DOMAIN\\s+(\\w+)", "SELECT 1 FROM RDB$FIELDS WHERE RDB$FIELD_NAME = ?"},
    {"^CREATE\\s+TABLE\\s+(\\w+)", "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"},
    {"^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(\\w+)", "SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"},
    {"^CREATE\\s+OR\\s+ALTER\\s+SEQUENCE\\s+(\\w+)", "SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"},
    {"^CREATE\\s+OR\\s+ALTER\\s+TRIGGER\\s+(\\w+)", "SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"},
    {"^ALTER\\s+TABLE\\s+\\w+\\s+ADD\\s+CONSTRAINT\\s+(\\w+)",
     "SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = ?"},
};

} // namespace

QStringList TermoSchema::ensure(IBPP::Database &database, const QString &scriptPath)
{
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly))
        throw IBPP::Exception(QStringLiteral("TermoSchema::ensure"),
                              QStringLiteral("%1: %2").arg(scriptPath, file.errorString()));
    QList<FbSqlScript::Command> commands;
    QString error;
    if (!FbSqlScript::split(QString::fromUtf8(file.readAll()), commands, error))
        throw IBPP::Exception(QStringLiteral("TermoSchema::ensure"), QStringLiteral("%1:%2").arg(scriptPath, error));

    // With NoWait a lock held by another transaction raises an error at once instead of blocking
    // the caller.
    IBPP::Transaction transaction(database, IBPP::AccessMode::Write, IBPP::Isolation::ReadCommittedNoRecordVersion,
                                  IBPP::LockResolution::NoWait);
    QStringList run;
    try {
        transaction.start();
        IBPP::Statement statement(database, transaction);
        // Which objects are missing is decided before anything runs: a trigger is made
        // empty first and then given its body, two statements on one name.
        QStringList missing;
        for (const FbSqlScript::Command &command : qAsConst(commands)) {
            // Only the matching uses this squeezed text; the statement is run as written, since
            // squeezing would also change spaces inside literals and trigger bodies.
            const QString sql = command.sql.simplified();
            bool known = false;
            for (const TermoSchemaObject &object : termoSchemaObjects) {
                const QRegularExpression pattern(QLatin1String(object.pattern),
                                                 QRegularExpression::CaseInsensitiveOption);
                const QRegularExpressionMatch match = pattern.match(sql);
                if (!match.hasMatch())
                    continue;
                known = true;
                statement.prepare(QLatin1String(object.probe));
                // Firebird stores unquoted names in upper case, so a table written as Silo has to
                // be sought as SILO.
                statement.set(1, match.captured(1).toUpper());
                statement.execute();
                const bool exists = statement.fetch();
                // Closed so that the same statement can be prepared for the next probe.
                statement.close();
                if (!exists)
                    missing.append(command.sql);
                break;
            }
            if (!known)
                throw IBPP::Exception(QStringLiteral("TermoSchema::ensure"),
                                      QStringLiteral("%1:%2: not a statement that makes one named object")
                                          .arg(scriptPath)
                                          .arg(command.line));
        }
        for (const QString &sql : qAsConst(missing)) {
            statement.execute(sql);
            run.append(sql);
        }
        transaction.commit();
    } catch (const IBPP::Exception &) {
        transaction.rollback();
        throw;
    }
    return run;
}
