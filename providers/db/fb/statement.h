#pragma once

#include "providers/db/fb/database.h"
#include "providers/db/fb/date.h"
#include "providers/db/fb/time.h"
#include "providers/db/fb/timestamp.h"
#include "providers/db/fb/transaction.h"

#include <QString>

#include <memory>

namespace IBPP {

// The kind of a column as Firebird describes it. NUMERIC and DECIMAL columns are the
// integer kind that holds them, with a negative scale (columnScale).
enum class ColumnType {
    Unknown,
    String, // CHAR, VARCHAR
    Smallint,
    Integer,
    Largeint, // BIGINT
    Float,
    Double,
    Date,
    Time,
    Timestamp,
    Blob,
    Array,
    Boolean,
};

// An SQL statement on a database within a transaction: prepared once, executed as often
// as needed with the parameters bound by position, its rows fetched one by one and read
// by column position or name. Positions of parameters and columns count from 1.
//
// Copies share one native statement, dropped with the last copy. Texts are converted to
// and from WIN1251 here: SQL text, text parameters, text columns. Every operation may
// throw IBPP::Exception, also for a misuse (an unknown column, a parameter left unset,
// a column read as a type it cannot become).
class Statement
{
public:
    Statement();
    // The transaction must belong to the database.
    Statement(const Database &database, const Transaction &transaction);

    bool isNull() const;
    Database database() const;
    Transaction transaction() const;

    // Needs the transaction started. Forgets the parameters bound before.
    void prepare(const QString &sql);
    // Runs the prepared statement with the parameters bound now; each parameter must be
    // bound (a value or null) once after prepare, and keeps its value for the next runs.
    // A select opens a cursor (an open one is closed first); a statement that returns one
    // row without a cursor (EXECUTE PROCEDURE, INSERT ... RETURNING) makes that row the
    // current one at once.
    void execute();
    // Prepares the text and runs it; for statements without parameters.
    void execute(const QString &sql);
    // Moves to the next row of the open cursor; false after the last row. A cursor also
    // ends with its transaction.
    bool fetch();
    // Closes an open cursor; the statement stays prepared.
    void close();

    int parameters() const;
    void setNull(int parameter);
    void set(int parameter, int value);
    void set(int parameter, qint64 value);
    void set(int parameter, double value);
    void set(int parameter, const QString &value);
    void set(int parameter, const Date &value);
    void set(int parameter, const Time &value);
    void set(int parameter, const Timestamp &value);

    int columns() const;
    // The position of the column with that alias (as the select names it), else with that
    // name, compared without regard to case; throws when there is none.
    int columnNum(const QString &name) const;
    QString columnName(int column) const;
    QString columnAlias(int column) const;
    QString columnTable(int column) const;
    ColumnType columnType(int column) const;
    // For text columns the character set id, for blobs the blob subtype.
    int columnSubtype(int column) const;
    // Bytes of the value (for texts the declared length in bytes).
    int columnSize(int column) const;
    // 0, or the negative number of decimal places of NUMERIC and DECIMAL columns.
    int columnScale(int column) const;

    // Reading a column needs a current row (after fetch answered true, or after a
    // statement that returns one row).
    bool isNull(int column) const;
    bool isNull(const QString &column) const;

    // Each get answers false for NULL and then leaves the value as it was.
    // Numbers convert among themselves: NUMERIC and DECIMAL by their scale, fractions
    // rounded to the nearest integer, a value out of the target's range throws. Texts
    // come from CHAR, VARCHAR and text blobs (read whole, in WIN1251); a date from DATE or TIMESTAMP; a time from TIME or
    // TIMESTAMP; a timestamp from TIMESTAMP or DATE (at midnight).
    bool get(int column, int &value) const;
    bool get(int column, qint64 &value) const;
    bool get(int column, double &value) const;
    bool get(int column, float &value) const;
    bool get(int column, QString &value) const;
    bool get(int column, Date &value) const;
    bool get(int column, Time &value) const;
    bool get(int column, Timestamp &value) const;
    // A BOOLEAN column; an integer one as not zero.
    bool get(int column, bool &value) const;
    bool get(const QString &column, int &value) const;
    bool get(const QString &column, qint64 &value) const;
    bool get(const QString &column, double &value) const;
    bool get(const QString &column, float &value) const;
    bool get(const QString &column, QString &value) const;
    bool get(const QString &column, Date &value) const;
    bool get(const QString &column, Time &value) const;
    bool get(const QString &column, Timestamp &value) const;

private:
    struct Data;
    std::shared_ptr<Data> d;
};

} // namespace IBPP
