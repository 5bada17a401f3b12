#pragma once

#include <QString>

// Diagnostic trace lines on the process's standard output or error output, for the
// controllers whose runs an engineer follows from a console. Each text is written as one
// line and flushed at once, so the lines keep their order with other writers: on the
// output in UTF-8, on the error output in the terminal's encoding (StandardError).
namespace WemTrace {
void out(const QString &line);
void err(const QString &line);
} // namespace WemTrace
