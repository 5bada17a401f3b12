#pragma once

#include "providers/db/fb/statement.h"

#include <QVariant>

#include <initializer_list>

namespace IBPP {

// A column of the statement's current row as a Qt value: the one conversion that every
// reader of a column by its type shares.
//
//   SMALLINT, INTEGER                  int
//   BIGINT                             qlonglong
//   NUMERIC, DECIMAL with decimals     double, whatever integer the database keeps them in
//                                      (without decimals they are the integer above)
//   FLOAT                              float
//   DOUBLE PRECISION                   double
//   BOOLEAN                            bool
//   CHAR, VARCHAR, text blob           QString from WIN1251; CHAR keeps its trailing blanks
//   DATE                               QDate
//   TIME                               QTime to the whole second
//   TIMESTAMP                          QDateTime in local time, to the whole second
//   NULL, binary blob, ARRAY           an invalid QVariant
//
// Times stop at the second because no screen, report or table of ours shows less.
// isNull, when given, tells a NULL from a column without a value here: what a NULL reads
// as is the caller's rule. A column of a type in without, NULL or not, is an invalid
// QVariant too and is not read (a blob costs a round trip to the server). Throws
// IBPP::Exception as Statement::get does (no current row, no such column, a blob that
// cannot be read).
QVariant columnValue(const Statement &statement, int column, bool *isNull = nullptr,
                     std::initializer_list<ColumnType> without = {});

} // namespace IBPP
