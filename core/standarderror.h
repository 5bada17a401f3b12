#pragma once

#include <QByteArray>
#include <QString>

// Standard error is the terminal's, or a supervisor's that reads it as the terminal would:
// every line the program writes there goes through here, in the encoding of the locale
// the program runs in (LC_ALL, LC_CTYPE, LANG), whatever the log's or a file's. Qt's own
// codec for the locale will not do: on our Debian it answers UTF-8 whatever the locale.
// Any thread.
class StandardError
{
public:
    // Writes the text and a line end, flushed at once.
    static void writeLine(const QString &text);
    // The same without the line end, for a line written in parts.
    static void write(const QString &text);

    // The text in the terminal's encoding; a character it lacks becomes '?'.
    static QByteArray encode(const QString &text);
    // What the C library hands in the terminal's encoding (strerror), as text.
    static QString decode(const QByteArray &bytes);

    // Sends Qt's messages (qWarning, qDebug ...) here as well, formatted as Qt formats
    // them. For a program's main, once its application object exists.
    static void takeQtMessages();
};
