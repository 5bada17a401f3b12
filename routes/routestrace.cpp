/*
 * Writes trace text to standard output as flushed UTF-8 and hands error text to StandardError.
 */
#include "routes/routestrace.h"

#include "core/standarderror.h"

#include <cstdio>

namespace {

void routesTraceWrite(FILE *stream, const QString &text, bool lineEnd)
{
    // The length written is in bytes, not characters: a Cyrillic letter is one QChar but two bytes
    // here.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    if (lineEnd)
        std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

void RoutesTrace::out(const QString &line)
{
    routesTraceWrite(stdout, line, true);
}

void RoutesTrace::err(const QString &line)
{
    StandardError::writeLine(line);
}

void RoutesTrace::outPart(const QString &text)
{
    routesTraceWrite(stdout, text, false);
}

void RoutesTrace::errPart(const QString &text)
{
    StandardError::write(text);
}
