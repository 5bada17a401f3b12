// fbcreatedb <database> <schema.sql>...
//
// Creates a Firebird database and runs the schema files on it, in order. The database is
// a path (opened by the embedded engine, in this process) or "host:path" /
// "host/port:path" on a server. The user and password for a server come from the
// environment (ISC_USER, ISC_PASSWORD), so that they never show in a process list.

#include "core/standarderror.h"
#include "providers/db/fb/database.h"
#include "tools/fbcreatedb/fbschemascript.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    StandardError::takeQtMessages();
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        StandardError::writeLine(QStringLiteral("usage: fbcreatedb <database> <schema.sql>...\n"
                                     "  <database>: a path (embedded) or host[/port]:path on a server;\n"
                                     "  a server's user and password come from ISC_USER and ISC_PASSWORD."));
        return 2;
    }
    const QString database = arguments.first();
    // The client parses "host:path" itself.
    IBPP::Database handle(QString(), database, QString(), QString(), QString(), QStringLiteral("WIN1251"));
    QString error;
    if (!FbSchemaScript::createDatabase(handle, arguments.mid(1), error)) {
        StandardError::writeLine(QStringLiteral("fbcreatedb: %1: %2").arg(database, error));
        return 1;
    }
    print(QStringLiteral("fbcreatedb: created %1").arg(database));
    return 0;
}
