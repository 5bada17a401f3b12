#pragma once

#include <QString>

// The route editor and the route set write their diagnostics as English trace lines on
// the standard output and error streams, not to the program log. Neither ever carries a
// password.
namespace RoutesTrace {
// One line on the standard output.
void out(const QString &line);
// One line on the standard error.
void err(const QString &line);
// Text on the standard output without a line end.
void outPart(const QString &text);
// Text on the standard error without a line end.
void errPart(const QString &text);
} // namespace RoutesTrace
