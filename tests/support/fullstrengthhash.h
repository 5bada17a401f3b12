#pragma once

#include "core/passwordhash.h"
#include "tests/support/stallmeter.h"

#include <QString>

// One password hash of the program's full strength (PasswordHash::defaultIterations),
// where the tests' own are weaker.
namespace FullStrengthHash {

// Real time one such hash takes on this thread: what a check or a new password would
// hold the GUI thread for, hashed there. Timed the first time a test program asks, so
// under the load it runs under; a check costs what a hash does.
inline qint64 timeMs()
{
    static const qint64 ms = [] {
        const int before = PasswordHash::iterations();
        PasswordHash::setIterations(PasswordHash::defaultIterations);
        const qint64 took = StallMeter::timeOf([] { PasswordHash::hash(QStringLiteral("Зерно-7")); });
        PasswordHash::setIterations(before);
        return took;
    }();
    return ms;
}

} // namespace FullStrengthHash
