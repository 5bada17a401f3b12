#include "tools/fbcreatedb/fbschemascript.h"

#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"

#include <QFile>

bool FbSchemaScript::split(const QString &text, QList<Command> &commands, QString &error)
{
    enum class State { Sql, LineComment, BlockComment, Literal, QuotedName };
    State state = State::Sql;
    QString current;
    int line = 1;
    int startLine = 0;
    bool started = false;
    int openedAt = 0;

    auto finish = [&]() -> bool {
        const QString sql = current.trimmed();
        current.clear();
        started = false;
        if (sql.isEmpty())
            return true;
        const QString words = sql.simplified().toUpper();
        if (words.startsWith(QLatin1String("SET TERM"))) {
            error = QStringLiteral("%1: SET TERM is not supported").arg(startLine);
            return false;
        }
        if (words != QLatin1String("COMMIT") && words != QLatin1String("COMMIT WORK"))
            commands.append({sql, startLine});
        return true;
    };

    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('\n'))
            ++line;
        switch (state) {
        case State::LineComment:
            if (c == QLatin1Char('\n')) {
                state = State::Sql;
                current += c;
            }
            continue;
        case State::BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = State::Sql;
                current += QLatin1Char(' ');
                ++i;
            }
            continue;
        case State::Literal:
            current += c;
            if (c == QLatin1Char('\''))
                state = State::Sql;
            continue;
        case State::QuotedName:
            current += c;
            if (c == QLatin1Char('"'))
                state = State::Sql;
            continue;
        case State::Sql:
            break;
        }
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            state = State::LineComment;
            ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            state = State::BlockComment;
            openedAt = line;
            ++i;
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (!finish())
                return false;
            continue;
        }
        if (!started && !c.isSpace()) {
            started = true;
            startLine = line;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            state = (c == QLatin1Char('\'')) ? State::Literal : State::QuotedName;
            openedAt = line;
        }
        current += c;
    }

    switch (state) {
    case State::BlockComment:
        error = QStringLiteral("%1: comment without its end").arg(openedAt);
        return false;
    case State::Literal:
    case State::QuotedName:
        error = QStringLiteral("%1: quoted text without its end").arg(openedAt);
        return false;
    default:
        break;
    }
    if (!current.trimmed().isEmpty()) {
        error = QStringLiteral("%1: statement without its closing ;").arg(startLine);
        return false;
    }
    return true;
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
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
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
