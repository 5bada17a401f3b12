#pragma once

#include "providers/db/fb/database.h"
#include "providers/db/fb/transaction.h"

#include <QString>

#include <functional>

namespace IBPP {
class Statement;
}

// How the database providers over our Firebird layer run an operation: each attempt in
// a transaction of its own (read committed without record versions, no wait on a lock
// conflict, read-only where the operation only reads) with one statement on it.
namespace FbAttempts {

// One attempt on a started transaction; true when it worked (the transaction is then
// committed). False or a driver exception ends the attempt, which is rolled back.
using Attempt = std::function<bool(IBPP::Statement &statement)>;

// Makes up to `attempts` attempts; the driver's message of each exception goes to
// `failed`, and `beforeEach` runs before every attempt (to empty what the last one left).
// Answers whether an attempt worked. Never throws.
bool run(const IBPP::Database &database, IBPP::AccessMode access, int attempts, const Attempt &attempt,
         const std::function<void(const QString &driverMessage)> &failed,
         const std::function<void()> &beforeEach = {});

} // namespace FbAttempts
