/*
 * Cuts script text into statements in one pass, character by character, with a state that tells
 * plain SQL from comments and quoted text. Plain and quoted characters gather in one buffer; each
 * terminator met in plain SQL hands that buffer to a closing step, which stores the statement,
 * drops it or takes a new terminator from it. Text left open at the end fails the split.
 */
#include "providers/db/fbsqlscript.h"

// Appends to commands without emptying it; after a failure the statements found before the fault
// remain there.
bool FbSqlScript::split(const QString &text, QList<Command> &commands, QString &error)
{
    enum class State { Sql, LineComment, BlockComment, Literal, QuotedName };
    State state = State::Sql;
    QString current;
    int line = 1;
    int startLine = 0;
    bool started = false;
    int openedAt = 0;
    // SET TERM changes what ends a statement, for the procedural blocks of triggers.
    QString terminator = QStringLiteral(";");

    auto finish = [&]() -> bool {
        const QString sql = current.trimmed();
        current.clear();
        started = false;
        if (sql.isEmpty())
            return true;
        const QString words = sql.simplified().toUpper();
        if (words.startsWith(QLatin1String("SET TERM"))) {
            // "SET TERM ^ ;" arrives here as "SET TERM ^", its ";" already consumed as the old
            // terminator, so "^" ends statements from now on.
            const QString next = words.mid(8).trimmed();
            if (next.isEmpty() || next.contains(QLatin1Char(' '))) {
                error = QStringLiteral("%1: SET TERM without a terminator").arg(startLine);
                return false;
            }
            terminator = next;
            return true;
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
            // A doubled quote closes the literal and the next character reopens it, so 'it''s'
            // passes through unchanged.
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
        // Reached in plain SQL alone, so a ";" inside quotes or comments ends nothing.
        if (text.midRef(i, terminator.size()) == terminator) {
            i += terminator.size() - 1;
            if (!finish())
                return false;
            continue;
        }
        // Blank lines and comments before a statement do not count as its start.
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
    // Trailing blanks and comments are fine after the last terminator.
    if (!current.trimmed().isEmpty()) {
        error = QStringLiteral("%1: statement without its closing %2").arg(startLine).arg(terminator);
        return false;
    }
    return true;
}

