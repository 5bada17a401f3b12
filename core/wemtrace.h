#pragma once

#include <QString>

// Diagnostic trace lines on the process's standard output or error output, for the
// controllers whose runs an engineer follows from a console. Each text is written as one
// UTF-8 line and flushed at once, so the lines keep their order with other writers.
namespace WemTrace {
void out(const QString &line);
void err(const QString &line);
} // namespace WemTrace
