#include "tools/fbcreatedb/fbschemascript.h"

#include "core/regularfile.h"
#include "providers/db/fbsqlscript.h"

#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The file that the engine of this process makes for the database, where there was none:
// empty for a database on a server, whose file is not ours to look at, and for a file that
// was there before (the creation refuses it, and it stays).
QString newLocalFile(const IBPP::Database &database)
{
    if (!database.server().isEmpty() || QFileInfo::exists(database.path()))
        return QString();
    return database.path();
}

// A database whose making failed would pass for a good one later: dropped while it is
// attached, and a file left all the same removed. The engine leaves the file of a creation
// that failed, a full disk's for one.
void discard(IBPP::Database &database, const QString &newFile)
{
    if (database.connected()) {
        try {
            database.drop();
        } catch (const IBPP::Exception &) {
        }
    }
    if (!newFile.isEmpty() && QFileInfo::exists(newFile))
        QFile::remove(newFile);
}

} // namespace

bool FbSchemaScript::split(const QString &text, QList<Command> &commands, QString &error)
{
    return FbSqlScript::split(text, commands, error);
}

bool FbSchemaScript::createDatabase(IBPP::Database database, const QStringList &files, QString &error)
{
    struct Located
    {
        QString file;
        Command command;
    };
    QList<Located> all;
    for (const QString &fileName : files) {
        const QString refused = regularfile::refusal(fileName);
        QFile file(fileName);
        if (!refused.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("%1: %2").arg(fileName, refused.isEmpty() ? file.errorString() : refused);
            return false;
        }
        QList<Command> commands;
        QString splitError;
        if (!split(QString::fromUtf8(file.readAll()), commands, splitError)) {
            error = QStringLiteral("%1:%2").arg(fileName, splitError);
            return false;
        }
        for (const Command &command : commands)
            all.append({fileName, command});
    }

    const QString newFile = newLocalFile(database);
    try {
        database.create(3);
    } catch (const IBPP::Exception &e) {
        error = e.message();
        discard(database, newFile);
        return false;
    }
    for (const Located &located : all) {
        try {
            IBPP::Transaction transaction(database);
            transaction.start();
            IBPP::Statement statement(database, transaction);
            statement.execute(located.command.sql);
            transaction.commit();
        } catch (const IBPP::Exception &e) {
            error = QStringLiteral("%1:%2: %3").arg(located.file, QString::number(located.command.line), e.message());
            discard(database, newFile);
            return false;
        }
    }
    try {
        database.disconnect();
    } catch (const IBPP::Exception &e) {
        error = e.message();
        discard(database, newFile);
        return false;
    }
    return true;
}
