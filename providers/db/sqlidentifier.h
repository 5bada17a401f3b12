#pragma once

#include <QString>

// A table or column name read from a database becomes part of a statement only when it
// is a plain identifier: a letter, then letters, digits, "_" or "$", at most 63 in all.
bool isPlainSqlIdentifier(const QString &name);
