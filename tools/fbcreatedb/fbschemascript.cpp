#include "tools/fbcreatedb/fbschemascript.h"

#include "core/regularfile.h"
#include "providers/db/fbsqlscript.h"

#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"

#include <QFile>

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

    try {
        database.create(3);
    } catch (const IBPP::Exception &e) {
        error = e.message();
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
            try {
                // A half-made database would pass for a good one later.
                database.drop();
            } catch (const IBPP::Exception &) {
            }
            return false;
        }
    }
    try {
        database.disconnect();
    } catch (const IBPP::Exception &e) {
        error = e.message();
        return false;
    }
    return true;
}
