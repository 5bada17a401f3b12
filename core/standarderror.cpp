#include "core/standarderror.h"

#include <QTextCodec>

#include <cstdio>
#include <langinfo.h>
#include <locale.h>

namespace {

// The codeset that setlocale(LC_ALL, "") would give, read without changing the process's
// locale. A locale the machine lacks leaves the program in the C locale, as would none.
QByteArray terminalCodeset()
{
    QByteArray codeset;
    if (locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr))) {
        codeset = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
    }
    return codeset;
}

QTextCodec *terminalCodec()
{
    const QByteArray codeset = terminalCodeset();
    // The C locale's ASCII cannot carry a Russian text at all: there, as where the name
    // is unknown to Qt, UTF-8, which the consoles and the journals of today read.
    if (codeset.isEmpty() || codeset == "ANSI_X3.4-1968")
        return QTextCodec::codecForName("UTF-8");
    QTextCodec *codec = QTextCodec::codecForName(codeset);
    return codec ? codec : QTextCodec::codecForName("UTF-8");
}

void writeBytes(const QByteArray &bytes)
{
    // One write under the stream's lock: lines of several threads do not mix.
    std::FILE *stream = stderr;
    flockfile(stream);
    fwrite_unlocked(bytes.constData(), 1, size_t(bytes.size()), stream);
    fflush_unlocked(stream);
    funlockfile(stream);
}

void qtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    StandardError::writeLine(qFormatLogMessage(type, context, message));
}

} // namespace

void StandardError::writeLine(const QString &text)
{
    writeBytes(encode(text + QLatin1Char('\n')));
}

void StandardError::write(const QString &text)
{
    writeBytes(encode(text));
}

QByteArray StandardError::encode(const QString &text)
{
    return terminalCodec()->fromUnicode(text);
}

QString StandardError::decode(const QByteArray &bytes)
{
    return terminalCodec()->toUnicode(bytes);
}

void StandardError::takeQtMessages()
{
    qInstallMessageHandler(qtMessage);
}
