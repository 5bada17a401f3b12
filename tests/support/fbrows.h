#pragma once

// Our own statements on a test database beside a provider's attachment: to prepare rows
// and to look at what the provider stored. Driver failures throw IBPP::Exception.

#include "providers/db/fb/database.h"
#include "providers/db/fb/exception.h"

#include <QString>
#include <QStringList>

namespace FbRows {

// Runs the statements in one write transaction of their own.
void run(const IBPP::Database &database, const QStringList &sql);
void run(const IBPP::Database &database, const QString &sql);
// Every row of the select, its columns as texts joined by "|": NULL as "<null>", times
// as "dd.MM.yyyy hh:mm:ss.zzz", numbers with their decimals.
QStringList rows(const IBPP::Database &database, const QString &sql);
// The first row, or an empty text.
QString one(const IBPP::Database &database, const QString &sql);

} // namespace FbRows

// Closes a try block around our own statements: a driver failure fails the test.
#define FB_CATCH_DRIVER                                                                              \
    catch (const IBPP::Exception &e)                                                                 \
    {                                                                                                \
        QFAIL(e.what());                                                                             \
    }
