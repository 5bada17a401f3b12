/*
 * Sends a line to standard output as UTF-8, or hands it to StandardError for the error output.
 */
#include "core/wemtrace.h"

#include "core/standarderror.h"

#include <cstdio>

namespace {
void wemTraceWrite(std::FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    // Written by length, so an embedded null character does not cut the line.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}
} // namespace

void WemTrace::out(const QString &line)
{
    wemTraceWrite(stdout, line);
}

void WemTrace::err(const QString &line)
{
    StandardError::writeLine(line);
}
