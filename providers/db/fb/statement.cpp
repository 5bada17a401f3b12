/*
 * Runs SQL through the Firebird client's DSQL calls and moves values between its descriptor
 * buffers and C++ types. Statement is a thin handle whose copies share one Data, so a prepare or
 * fetch through one copy shows in the others. The order is prepare, which describes the parameters
 * and columns and gives them buffers, then set for the parameters, execute, fetch for a select,
 * and get on the current row. Each row overwrites the same column buffers, so a value must be
 * taken before the next fetch. Errors reported by the driver go through Data::fail, which also
 * releases an attachment found lost.
 */
#include "providers/db/fb/statement.h"

#include "core/cp1251.h"
#include "providers/db/fb/databasedata.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/transactiondata.h"

#include <ibase.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace IBPP {

// Outside the anonymous namespace: Statement::Data holds these, and a unity build
// would otherwise warn that a class with external linkage uses a file-local type.
struct StatementSqldaDeleter
{
    // makeSqlda takes the block from calloc, so it must go back through free and not delete. The
    // value buffers its slots point to belong to the vectors in Statement::Data.
    void operator()(XSQLDA *p) const { std::free(p); }
};
using Sqlda = std::unique_ptr<XSQLDA, StatementSqldaDeleter>;

namespace {

Sqlda makeSqlda(int count)
{
    // XSQLDA already contains one slot, so a count of 0 would make XSQLDA_LENGTH smaller than the
    // structure itself.
    count = std::max(count, 1);
    auto *p = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(count)));
    if (!p)
        throw std::bad_alloc();
    p->version = SQLDA_VERSION1;
    // sqln tells the client how many slots it may fill; it answers in sqld how many the statement
    // needs. prepare compares the two.
    p->sqln = short(count);
    return Sqlda(p);
}

// Days between the Firebird day 0 (17 November 1858) and the Julian day 0.
const qint64 julianDayOfDayZero = 2400001;
const qint64 tenThousandthsPerSecond = ISC_TIME_SECONDS_PRECISION;

// Counts days from the engine's day 0: 18 November 1858 is Julian day 2400002 and becomes 1, and
// earlier days become negative. The caller checks the date first.
ISC_DATE encodeDate(const Date &date)
{
    return ISC_DATE(date.toQDate().toJulianDay() - julianDayOfDayZero);
}

Date decodeDate(ISC_DATE date)
{
    return Date::fromQDate(QDate::fromJulianDay(qint64(date) + julianDayOfDayZero));
}

ISC_TIME encodeTime(const Time &time)
{
    // Time is a count of ten-thousandths of a second since midnight. For 01:02:03.0004 that is (1
    // * 60 + 2) * 60 + 3 = 3723 seconds, giving 37230004.
    return ISC_TIME(((time.hours() * 60 + time.minutes()) * 60 + time.seconds()) * tenThousandthsPerSecond
                    + time.tenThousandths());
}

Time decodeTime(ISC_TIME time)
{
    // The reverse of encodeTime: 37230004 gives 3723 seconds, which split into 1 hour, 62 % 60 = 2
    // minutes and 3 seconds, with 4 ten-thousandths left over.
    const qint64 seconds = qint64(time) / tenThousandthsPerSecond;
    return Time(int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60),
                int(qint64(time) % tenThousandthsPerSecond));
}

template <typename T>
T readRaw(const XSQLVAR &var)
{
    T value;
    // Copies the bytes because sqldata is a plain char buffer that cannot be dereferenced as a T.
    // T must have the size of the column's stored type, so callers check sqltype before they
    // choose it.
    std::memcpy(&value, var.sqldata, sizeof value);
    return value;
}

QString typeName(short sqltype)
{
    // The lowest bit of sqltype flags a nullable column and is not part of the type. It is cleared
    // here and wherever a type is compared, the more so as setUpColumns sets it on every column.
    switch (sqltype & ~1) {
    case SQL_TEXT: return QStringLiteral("CHAR");
    case SQL_VARYING: return QStringLiteral("VARCHAR");
    case SQL_SHORT: return QStringLiteral("SMALLINT");
    case SQL_LONG: return QStringLiteral("INTEGER");
    case SQL_INT64: return QStringLiteral("BIGINT");
    case SQL_FLOAT: return QStringLiteral("FLOAT");
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QStringLiteral("DOUBLE PRECISION");
    case SQL_TIMESTAMP: return QStringLiteral("TIMESTAMP");
    case SQL_TYPE_DATE: return QStringLiteral("DATE");
    case SQL_TYPE_TIME: return QStringLiteral("TIME");
    case SQL_BLOB: return QStringLiteral("BLOB");
    case SQL_ARRAY: return QStringLiteral("ARRAY");
    case SQL_BOOLEAN: return QStringLiteral("BOOLEAN");
    default: return QStringLiteral("type %1").arg(sqltype & ~1);
    }
}

qint64 powerOfTen(int exponent)
{
    // Exponent 0 gives 1. The largest power of ten a qint64 holds is 10 to the 18th, so exponents
    // must stay within 18.
    qint64 p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

bool isTextType(short sqltype)
{
    const short t = sqltype & ~1;
    return t == SQL_TEXT || t == SQL_VARYING;
}

} // namespace

// The state behind a Statement handle: the driver's statement, its descriptors with the memory
// they point to, and where the reading of rows stands. The descriptors hold raw pointers into the
// vectors below, so a vector that is resized needs its pointers set again.
struct Statement::Data
{
    enum class State {
        Idle,
        Cursor, // a select ran; its cursor is open
        // Kept apart from Idle so that a further fetch answers false again instead of complaining
        // about a missing cursor.
        Exhausted, // the cursor gave its last row
        Row, // a singleton row (EXECUTE PROCEDURE, RETURNING) is current
    };

    // These copies and the shared pointers below keep the attachment and the transaction objects
    // alive for as long as the statement exists.
    Database database;
    Transaction transaction;
    std::shared_ptr<DatabaseData> db;
    std::shared_ptr<TransactionData> tr;

    isc_stmt_handle handle = 0;
    // The number of the attachment the handle was allocated on. After a reconnect db->attachment
    // has moved on, which marks the handle as dead.
    quint64 attachment = 0;
    bool prepared = false;
    int type = 0;

    Sqlda in;
    Sqlda out;
    // A parameter as the engine described it at prepare. bind overwrites the descriptor with the
    // type of the value sent, so bindNull and bindText need this copy to know what was asked for.
    struct Described
    {
        short sqltype;
        short sqlscale;
        short sqlsubtype;
        short sqllen;
    };
    std::vector<Described> inDescribed;
    std::vector<std::vector<char>> inData;
    // Indicators that the descriptors point to: -1 for NULL, 0 for a value.
    std::vector<short> inNull;
    // Tells a parameter set to NULL on purpose from one that was left out; execute refuses the
    // latter.
    std::vector<bool> inBound;
    std::vector<std::vector<char>> outData;
    std::vector<short> outNull;

    State state = State::Idle;
    // True while the column buffers hold a row that may be read. value() checks it before every
    // access to them.
    bool hasRow = false;
    // The transaction's count of endings when the cursor was opened, compared later by
    // cursorStillOpen.
    quint64 cursorTransactionEnds = 0;

    ~Data()
    {
        // A handle of an earlier attachment is gone with it and must not be passed to the client.
        // This body runs before the members are destroyed, so db is still there, and a failure of
        // the drop is ignored because a destructor has no one to report it to.
        if (isAlive()) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &handle, DSQL_drop);
        }
    }

    // The handle is tested first: when the Statement constructor throws, this Data is destroyed
    // with db still null, and the zero handle stops the expression before db is used.
    bool isAlive() const { return handle && db->handle && attachment == db->attachment; }

    [[noreturn]] void fail(const char *operation, const ISC_STATUS *status) const
    {
        // Must come before the throw. It releases a lost attachment, so the owner who catches the
        // exception already sees connected() as false; it uses a status vector of its own, so the
        // error is still intact for the next line.
        db->forgetIfLost(status);
        throw Exception::fromStatus(QLatin1String(operation), status);
    }

    void requireStarted(const char *operation) const
    {
        // The connection is checked first so that a lost attachment is reported as such and not as
        // a transaction that was not started.
        if (!db->handle)
            throw Exception(QLatin1String(operation), QStringLiteral("the database is not connected"));
        if (!tr->isStarted())
            throw Exception(QLatin1String(operation), QStringLiteral("the transaction is not started"));
    }

    bool cursorStillOpen() const
    {
        // A started transaction is not proof enough: it may have ended and been started again
        // since the cursor opened. The count of endings then differs, and the cursor is known to
        // be gone.
        return state == State::Cursor && isAlive() && tr->isStarted() && tr->ends == cursorTransactionEnds;
    }

    // The end of the transaction closed the cursor on the server already; closing it
    // again there would be an error.
    void closeCursor(bool report)
    {
        // Asked before state is reset, because cursorStillOpen reads it; the other way round no
        // cursor would ever be closed on the server.
        const bool open = cursorStillOpen();
        state = State::Idle;
        hasRow = false;
        if (!open)
            return;
        ISC_STATUS_ARRAY status;
        // With report false a failure is dropped, as prepare, execute and fetch are moving on
        // anyway. The state is already Idle, so a throwing close leaves no cursor or row behind in
        // this object.
        if (isc_dsql_free_statement(status, &handle, DSQL_close) && report)
            fail("Statement::close", status);
    }

    void allocate()
    {
        // One handle serves successive prepares on the same attachment; a new one is allocated for
        // the first prepare and after a reconnect.
        if (isAlive())
            return;
        handle = 0;
        prepared = false;
        ISC_STATUS_ARRAY status;
        if (isc_dsql_allocate_statement(status, &db->handle, &handle)) {
            handle = 0;
            fail("Statement::prepare", status);
        }
        // Recorded after the allocation succeeded, so that isAlive can tie the handle to this
        // attachment.
        attachment = db->attachment;
    }

    void prepare(const QString &sql)
    {
        requireStarted("Statement::prepare");
        // The handle is reused, so a cursor of the previous SQL has to be closed before new SQL is
        // prepared on it.
        closeCursor(false);
        allocate();
        // Stays false until the last step below. If any call between fails, set, get and execute
        // refuse the half-described statement.
        prepared = false;
        const QByteArray text = toCp1251(sql);
        const unsigned short dialect = static_cast<unsigned short>(db->dialect);
        ISC_STATUS_ARRAY status;

        // Room for 16 columns is a first guess that saves a second round for small statements.
        out = makeSqlda(16);
        if (isc_dsql_prepare(status, &tr->handle, &handle, 0, text.constData(), dialect, out.get()))
            fail("Statement::prepare", status);
        // With 20 columns sqld is 20 against 16 slots, so the descriptor is made again with 20 and
        // filled by a describe; the SQL itself need not be prepared twice.
        if (out->sqld > out->sqln) {
            out = makeSqlda(out->sqld);
            if (isc_dsql_describe(status, &handle, dialect, out.get()))
                fail("Statement::prepare", status);
        }
        in = makeSqlda(16);
        // The parameters go the same way as the columns: a guess of 16 slots, then a larger
        // descriptor if the statement has more.
        if (isc_dsql_describe_bind(status, &handle, dialect, in.get()))
            fail("Statement::prepare", status);
        if (in->sqld > in->sqln) {
            in = makeSqlda(in->sqld);
            if (isc_dsql_describe_bind(status, &handle, dialect, in.get()))
                fail("Statement::prepare", status);
        }
        readType();
        // The buffers are attached after the descriptors have their final size, since replacing a
        // descriptor would lose the pointers stored in its slots.
        setUpColumns();
        setUpParameters();
        prepared = true;
    }

    void readType()
    {
        const char items[] = {char(isc_info_sql_stmt_type), char(isc_info_end)};
        char answer[16];
        ISC_STATUS_ARRAY status;
        if (isc_dsql_sql_info(status, &handle, short(sizeof items), items, short(sizeof answer), answer))
            fail("Statement::prepare", status);
        // Stays 0 when the answer holds another item. execute then treats the statement as neither
        // a select nor a transaction command.
        type = 0;
        if (answer[0] == char(isc_info_sql_stmt_type)) {
            // The answer is the item byte, a two-byte length and the value, low byte first. After
            // the item byte, 4 0 1 0 0 0 means a length of 4 and the type 1, a select.
            const short length = short(isc_vax_integer(answer + 1, 2));
            type = int(isc_vax_integer(answer + 3, length));
        }
    }

    void setUpColumns()
    {
        const int count = out->sqld;
        outData.assign(size_t(count), std::vector<char>());
        // Sized in full before the loop takes addresses of its elements; growing it afterwards
        // could move them and leave sqlind dangling.
        outNull.assign(size_t(count), 0);
        for (int i = 0; i < count; ++i) {
            XSQLVAR &var = out->sqlvar[i];
            const short base = var.sqltype & ~1;
            // A VARCHAR value is preceded by its two-byte length, which sqllen leaves out: a
            // column of 10 bytes needs 12.
            const int size = (base == SQL_VARYING ? var.sqllen + 2 : var.sqllen);
            // At least one byte, so that data() points to real memory even for a column of length
            // 0.
            outData[size_t(i)].assign(size_t(std::max(size, 1)), 0);
            var.sqldata = outData[size_t(i)].data();
            // Asking for the indicator of every column keeps NOT NULL columns readable the
            // same way as the others.
            var.sqltype = short(var.sqltype | 1);
            var.sqlind = &outNull[size_t(i)];
        }
    }

    void setUpParameters()
    {
        const int count = in->sqld;
        inDescribed.clear();
        inData.assign(size_t(count), std::vector<char>());
        // All parameters start as NULL but unbound, so the descriptor is complete from the start
        // while execute still insists on a value for each.
        inNull.assign(size_t(count), -1);
        inBound.assign(size_t(count), false);
        for (int i = 0; i < count; ++i) {
            XSQLVAR &var = in->sqlvar[i];
            // Saved before bindNull, which reads the entry back.
            inDescribed.push_back({short(var.sqltype & ~1), var.sqlscale, var.sqlsubtype, var.sqllen});
            bindNull(i);
        }
    }

    void bindNull(int index)
    {
        const Described &described = inDescribed[size_t(index)];
        XSQLVAR &var = in->sqlvar[index];
        // An earlier set may have left another type, scale and length here; the described ones are
        // put back so that a NULL goes out as the type the engine asked for.
        var.sqltype = short(described.sqltype | 1);
        var.sqlscale = described.sqlscale;
        var.sqlsubtype = described.sqlsubtype;
        var.sqllen = described.sqllen;
        const int size = (described.sqltype == SQL_VARYING ? described.sqllen + 2 : described.sqllen);
        // assign may move the buffer, so sqldata is taken again right after it. inBound is left
        // alone because setUpParameters uses this method too; setNull marks the parameter itself.
        inData[size_t(index)].assign(size_t(std::max(size, 1)), 0);
        var.sqldata = inData[size_t(index)].data();
        inNull[size_t(index)] = -1;
        var.sqlind = &inNull[size_t(index)];
    }

    int parameterIndex(int parameter, const char *operation) const
    {
        if (!prepared)
            throw Exception(QLatin1String(operation), QStringLiteral("the statement is not prepared"));
        // Parameters are numbered from 1 for callers and from 0 in the vectors: with three of them
        // 1 to 3 are accepted and 0 to 2 returned.
        if (parameter < 1 || parameter > in->sqld)
            throw Exception(QLatin1String(operation),
                            QStringLiteral("there is no parameter %1 (the statement has %2)").arg(parameter).arg(in->sqld));
        return parameter - 1;
    }

    // Firebird converts a parameter from the type the client sends to the one it needs, so
    // every value goes in its own type.
    void bind(int parameter, short sqltype, short sqlscale, short sqlsubtype, const void *data, int size,
              const char *operation)
    {
        const int index = parameterIndex(parameter, operation);
        XSQLVAR &var = in->sqlvar[index];
        std::vector<char> &buffer = inData[size_t(index)];
        // The bytes are copied, so the caller's value, often a local variable, need not live until
        // execute.
        buffer.assign(static_cast<const char *>(data), static_cast<const char *>(data) + size);
        var.sqltype = short(sqltype | 1);
        var.sqlscale = sqlscale;
        var.sqlsubtype = sqlsubtype;
        // For a VARYING value size includes the two length bytes, which sqllen must not count:
        // "abc" arrives as 5 bytes and gets sqllen 3.
        var.sqllen = short(sqltype == SQL_VARYING ? size - 2 : size);
        // Taken after the assign above, which may have moved the buffer.
        var.sqldata = buffer.data();
        inNull[size_t(index)] = 0;
        inBound[size_t(index)] = true;
    }

    void bindText(int parameter, const QString &value)
    {
        const int index = parameterIndex(parameter, "Statement::set");
        const QByteArray bytes = toCp1251(value);
        // The length travels in a short and two bytes are kept for the prefix, so 32765 bytes is
        // the most a text parameter takes. Longer text is refused, not cut.
        if (bytes.size() > std::numeric_limits<short>::max() - 2)
            throw Exception(QStringLiteral("Statement::set"),
                            QStringLiteral("the text for parameter %1 is too long").arg(parameter));
        // Lays the text out as VARYING: a two-byte length in the machine's byte order, then the
        // bytes without a terminator. An empty string is a length of 0 and remains a value,
        // distinct from NULL.
        std::vector<char> buffer(size_t(bytes.size()) + 2);
        const short length = short(bytes.size());
        std::memcpy(buffer.data(), &length, 2);
        std::memcpy(buffer.data() + 2, bytes.constData(), size_t(bytes.size()));
        // A text parameter keeps the character set Firebird described for it; any other
        // gets the text as plain characters to convert.
        const Described &described = inDescribed[size_t(index)];
        const short subtype = isTextType(described.sqltype) ? described.sqlsubtype : 0;
        bind(parameter, SQL_VARYING, 0, subtype, buffer.data(), int(buffer.size()), "Statement::set");
    }

    void execute()
    {
        // prepared can still be true after the attachment was lost or replaced, so the handle is
        // checked as well. The SQL must then be prepared again.
        if (!prepared || !isAlive())
            throw Exception(QStringLiteral("Statement::execute"), QStringLiteral("the statement is not prepared"));
        requireStarted("Statement::execute");
        // Run as SQL, these would change the transaction behind the back of the TransactionData
        // object, whose started flag and count of endings this class depends on.
        if (type == isc_info_sql_stmt_start_trans || type == isc_info_sql_stmt_commit
            || type == isc_info_sql_stmt_rollback)
            throw Exception(QStringLiteral("Statement::execute"),
                            QStringLiteral("transactions are started and ended through Transaction"));
        // Bindings survive an execute, so a statement run in a loop needs new values just for the
        // parameters that change.
        for (int i = 0; i < in->sqld; ++i) {
            if (!inBound[size_t(i)])
                throw Exception(QStringLiteral("Statement::execute"),
                                QStringLiteral("parameter %1 is not set").arg(i + 1));
        }
        // Ends the previous run: its cursor is closed and its row dropped, so state is Idle and
        // hasRow false unless a branch below sets them.
        closeCursor(false);
        const unsigned short dialect = static_cast<unsigned short>(db->dialect);
        XSQLDA *parameters = in->sqld > 0 ? in.get() : nullptr;
        ISC_STATUS_ARRAY status;
        if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
            // For a select this opens the cursor without reading a row; get has nothing to read
            // until the first fetch.
            if (isc_dsql_execute(status, &tr->handle, &handle, dialect, parameters))
                fail("Statement::execute", status);
            state = State::Cursor;
            cursorTransactionEnds = tr->ends;
        } else if (out->sqld > 0) {
            // The output descriptor is passed along because the single row comes back with the
            // call itself. It is current at once: the caller goes straight to get, and fetch would
            // throw.
            if (isc_dsql_execute2(status, &tr->handle, &handle, dialect, parameters, out.get()))
                fail("Statement::execute", status);
            state = State::Row;
            hasRow = true;
        } else {
            if (isc_dsql_execute(status, &tr->handle, &handle, dialect, parameters))
                fail("Statement::execute", status);
        }
    }

    bool fetch()
    {
        // Comes before the cursor check, since the cursor has been closed by then and the check
        // would throw.
        if (state == State::Exhausted)
            return false;
        if (state != State::Cursor)
            throw Exception(QStringLiteral("Statement::fetch"), QStringLiteral("there is no open cursor"));
        // Checked here so that a commit or rollback in the middle of a loop gives this message
        // instead of a driver error on a dead cursor.
        if (!cursorStillOpen()) {
            state = State::Idle;
            hasRow = false;
            throw Exception(QStringLiteral("Statement::fetch"),
                            QStringLiteral("the cursor was closed by the end of its transaction"));
        }
        // Cleared before the call, so that a fetch that fails or finds no row leaves nothing
        // readable from the previous one.
        hasRow = false;
        ISC_STATUS_ARRAY status;
        const ISC_STATUS result =
            isc_dsql_fetch(status, &handle, static_cast<unsigned short>(db->dialect), out.get());
        // 100 is the client's answer for the end of the rows, not an error. closeCursor sets the
        // state to Idle, so Exhausted has to be assigned after it.
        if (result == 100) {
            closeCursor(false);
            state = State::Exhausted;
            return false;
        }
        if (result)
            fail("Statement::fetch", status);
        hasRow = true;
        return true;
    }

    int columnIndex(int column, const char *operation) const
    {
        if (!prepared)
            throw Exception(QLatin1String(operation), QStringLiteral("the statement is not prepared"));
        if (column < 1 || column > out->sqld)
            throw Exception(QLatin1String(operation),
                            QStringLiteral("there is no column %1 (the statement has %2)").arg(column).arg(out->sqld));
        return column - 1;
    }

    int columnNum(const QString &name) const
    {
        if (!prepared)
            throw Exception(QStringLiteral("Statement::columnNum"), QStringLiteral("the statement is not prepared"));
        // Aliases of all columns are tried before any underlying name. In SELECT NAME AS TITLE,
        // CODE AS NAME the name NAME finds column 2. Case is ignored, and of equal aliases the
        // first wins.
        for (int i = 0; i < out->sqld; ++i) {
            const XSQLVAR &var = out->sqlvar[i];
            if (name.compare(fromCp1251(QByteArray(var.aliasname, var.aliasname_length)), Qt::CaseInsensitive) == 0)
                return i + 1;
        }
        // Reached when no alias matches, so a renamed column can still be found by its name in the
        // table.
        for (int i = 0; i < out->sqld; ++i) {
            const XSQLVAR &var = out->sqlvar[i];
            if (name.compare(fromCp1251(QByteArray(var.sqlname, var.sqlname_length)), Qt::CaseInsensitive) == 0)
                return i + 1;
        }
        throw Exception(QStringLiteral("Statement::columnNum"), QStringLiteral("there is no column %1").arg(name));
    }

    // The column of the current row, or null for NULL.
    const XSQLVAR *value(int column, const char *operation) const
    {
        // The column number is checked before the row, so a wrong number is reported as such even
        // when no row is current.
        const int index = columnIndex(column, operation);
        if (!hasRow)
            throw Exception(QLatin1String(operation), QStringLiteral("there is no current row"));
        const XSQLVAR &var = out->sqlvar[index];
        // A negative indicator means NULL, and the buffer then holds no value to read.
        return (*var.sqlind < 0) ? nullptr : &var;
    }

    // Being noreturn lets the get overloads end a switch with this call and no return after it.
    [[noreturn]] void cannotConvert(const XSQLVAR &var, int column, const char *target) const
    {
        throw Exception(QStringLiteral("Statement::get"),
                        QStringLiteral("column %1 (%2) of type %3 cannot be read as %4")
                            .arg(column)
                            .arg(fromCp1251(QByteArray(var.aliasname, var.aliasname_length)), typeName(var.sqltype),
                                 QLatin1String(target)));
    }

    // The stored integer of SMALLINT, INTEGER, BIGINT, NUMERIC and DECIMAL columns.
    bool scaledInteger(const XSQLVAR &var, qint64 &raw) const
    {
        // Gives the digits without applying the scale: a NUMERIC of 12.34 yields 1234, and the
        // caller looks at sqlscale. On false raw is left as it was.
        switch (var.sqltype & ~1) {
        case SQL_SHORT: raw = readRaw<qint16>(var); return true;
        case SQL_LONG: raw = readRaw<qint32>(var); return true;
        case SQL_INT64: raw = readRaw<qint64>(var); return true;
        default: return false;
        }
    }

    bool real(const XSQLVAR &var, double &result) const
    {
        switch (var.sqltype & ~1) {
        case SQL_FLOAT: result = double(readRaw<float>(var)); return true;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: result = readRaw<double>(var); return true;
        default: break;
        }
        // Not a floating type, so try the integers behind NUMERIC and DECIMAL: 1234 with scale -2
        // becomes 1234 / 100 = 12.34. Text, dates and blobs give false, and the caller words the
        // error.
        qint64 raw = 0;
        if (!scaledInteger(var, raw))
            return false;
        result = double(raw);
        if (var.sqlscale < 0)
            result /= double(powerOfTen(-var.sqlscale));
        else if (var.sqlscale > 0)
            result *= double(powerOfTen(var.sqlscale));
        return true;
    }

    qint64 integer(int column, const char *target, qint64 lowest, qint64 highest) const
    {
        // Dereferenced without a test: the caller must have found the column not NULL first, as
        // both integer overloads of get do.
        const XSQLVAR &var = *value(column, "Statement::get");
        qint64 raw = 0;
        if (scaledInteger(var, raw)) {
            if (var.sqlscale < 0) {
                const qint64 divisor = powerOfTen(-var.sqlscale);
                const qint64 whole = raw / divisor;
                const qint64 rest = raw % divisor;
                // Rounds halves away from zero. With scale -2, 1250 gives 12 and a rest of 50, and
                // 100 >= 100 makes it 13; 1249 has a rest of 49 and stays 12; -1250 gives -13. The
                // sign comes from raw because whole is 0 for values such as -0.50.
                raw = whole + (2 * std::abs(rest) >= divisor ? (raw < 0 ? -1 : 1) : 0);
            } else if (var.sqlscale > 0) {
                const double scaled = double(raw) * double(powerOfTen(var.sqlscale));
                if (scaled < double(lowest) || scaled > double(highest))
                    outOfRange(var, column, target);
                raw *= powerOfTen(var.sqlscale);
            }
        } else {
            double r = 0;
            if (!real(var, r))
                cannotConvert(var, column, target);
            // std::round also takes halves away from zero, so 2.5 reads as 3 whether it is stored
            // as DOUBLE PRECISION or as NUMERIC.
            r = std::round(r);
            // NaN compares false with both bounds and would pass the range test, hence the
            // separate check.
            if (!std::isfinite(r) || r < double(lowest) || r > double(highest))
                outOfRange(var, column, target);
            raw = qint64(r);
        }
        // Catches a whole number too large for the target: a BIGINT of 3000000000 read as int
        // throws instead of wrapping round.
        if (raw < lowest || raw > highest)
            outOfRange(var, column, target);
        return raw;
    }

    // A text blob whole. Its handle is the cursor's: the blob is read in the statement's
    // transaction, which must still be started.
    QString blobText(const XSQLVAR &var, int column) const
    {
        if (var.sqlsubtype != isc_blob_text)
            cannotConvert(var, column, "text");
        // The row stays in the buffers after its transaction has ended, but the blob has to be
        // fetched from the server now. Other column types need no such check.
        requireStarted("Statement::get");
        // The row carries just the blob's identifier; the content takes the calls below.
        ISC_QUAD id = readRaw<ISC_QUAD>(var);
        isc_blob_handle blob = 0;
        ISC_STATUS_ARRAY status;
        if (isc_open_blob2(status, &db->handle, &tr->handle, &blob, &id, 0, nullptr))
            fail("Statement::get", status);
        QByteArray bytes;
        char segment[8192];
        for (;;) {
            unsigned short length = 0;
            const ISC_STATUS result = isc_get_segment(status, &blob, &length, sizeof segment, segment);
            // A segment longer than the buffer comes in parts, each answered isc_segment.
            if (result == 0 || status[1] == isc_segment) {
                // Appends as many bytes as were delivered, so segments join without separators.
                // Multi-byte care is not needed at the cut, as the text is in a single-byte
                // character set.
                bytes.append(segment, length);
                continue;
            }
            // The normal end of the blob. An empty blob arrives here on the first call and leaves
            // bytes empty.
            if (status[1] == isc_segstr_eof)
                break;
            // The close gets its own status vector, so that the read error in status is still
            // there for fail to report.
            ISC_STATUS_ARRAY ignored;
            isc_close_blob(ignored, &blob);
            fail("Statement::get", status);
        }
        if (isc_close_blob(status, &blob))
            fail("Statement::get", status);
        return fromCp1251(bytes);
    }

    [[noreturn]] void outOfRange(const XSQLVAR &var, int column, const char *target) const
    {
        throw Exception(QStringLiteral("Statement::get"),
                        QStringLiteral("the value of column %1 (%2) is out of the range of %3")
                            .arg(column)
                            .arg(fromCp1251(QByteArray(var.aliasname, var.aliasname_length)), QLatin1String(target)));
    }
};

Statement::Statement() = default;

Statement::Statement(const Database &database, const Transaction &transaction) : d(std::make_shared<Data>())
{
    if (database.isNull() || transaction.isNull())
        throw Exception(QStringLiteral("Statement"), QStringLiteral("the database or transaction handle is empty"));
    // Compares the shared attachment object and not the path: a copy of the Database handle
    // passes, while one from unattachedCopy is refused even though it names the same file.
    if (transaction.d->database != database.d)
        throw Exception(QStringLiteral("Statement"), QStringLiteral("the transaction belongs to another database"));
    d->database = database;
    d->transaction = transaction;
    d->db = database.d;
    d->tr = transaction.d;
}

namespace {

template <typename D>
D &checked(const std::shared_ptr<D> &d, const char *operation)
{
    // Guards against a default-constructed Statement. It returns a non-const reference from a
    // const pointer, which lets const and changing methods share it.
    if (!d)
        throw Exception(QLatin1String(operation), QStringLiteral("the statement handle is empty"));
    return *d;
}

} // namespace

bool Statement::isNull() const
{
    return !d;
}

Database Statement::database() const
{
    return d ? d->database : Database();
}

Transaction Statement::transaction() const
{
    return d ? d->transaction : Transaction();
}

void Statement::prepare(const QString &sql)
{
    checked(d, "Statement::prepare").prepare(sql);
}

void Statement::execute()
{
    checked(d, "Statement::execute").execute();
}

void Statement::execute(const QString &sql)
{
    // A fresh prepare clears all bindings, so this form suits SQL without parameters; with one,
    // execute throws that parameter 1 is not set.
    prepare(sql);
    execute();
}

bool Statement::fetch()
{
    return checked(d, "Statement::fetch").fetch();
}

void Statement::close()
{
    // The explicit close is the one caller that asks for a failure to be reported. With no open
    // cursor it does nothing but reset the state.
    checked(d, "Statement::close").closeCursor(true);
}

int Statement::parameters() const
{
    const Data &data = checked(d, "Statement::parameters");
    // Before a successful prepare the answer is 0 and not an exception, unlike the calls that take
    // a parameter number.
    return data.prepared ? data.in->sqld : 0;
}

void Statement::setNull(int parameter)
{
    Data &data = checked(d, "Statement::setNull");
    const int index = data.parameterIndex(parameter, "Statement::setNull");
    data.bindNull(index);
    // bindNull does not mark the parameter, so it is done here; without it execute would say the
    // parameter is not set.
    data.inBound[size_t(index)] = true;
}

void Statement::set(int parameter, int value)
{
    // SQL_LONG is a four-byte value, so a variable of exactly that width is sent. Scale 0 means 5
    // goes out as 5, and the engine turns it into 5.00 for a NUMERIC parameter.
    const qint32 v = value;
    checked(d, "Statement::set").bind(parameter, SQL_LONG, 0, 0, &v, sizeof v, "Statement::set");
}

void Statement::set(int parameter, qint64 value)
{
    checked(d, "Statement::set").bind(parameter, SQL_INT64, 0, 0, &value, sizeof value, "Statement::set");
}

void Statement::set(int parameter, double value)
{
    checked(d, "Statement::set").bind(parameter, SQL_DOUBLE, 0, 0, &value, sizeof value, "Statement::set");
}

void Statement::set(int parameter, const QString &value)
{
    checked(d, "Statement::set").bindText(parameter, value);
}

void Statement::set(int parameter, const Date &value)
{
    Data &data = checked(d, "Statement::set");
    // Checked before encoding, since encodeDate would turn an invalid date into a meaningless day
    // number without complaint.
    if (!value.isValid())
        throw Exception(QStringLiteral("Statement::set"), QStringLiteral("parameter %1: invalid date").arg(parameter));
    const ISC_DATE v = encodeDate(value);
    data.bind(parameter, SQL_TYPE_DATE, 0, 0, &v, sizeof v, "Statement::set");
}

void Statement::set(int parameter, const Time &value)
{
    Data &data = checked(d, "Statement::set");
    if (!value.isValid())
        throw Exception(QStringLiteral("Statement::set"), QStringLiteral("parameter %1: invalid time").arg(parameter));
    const ISC_TIME v = encodeTime(value);
    data.bind(parameter, SQL_TYPE_TIME, 0, 0, &v, sizeof v, "Statement::set");
}

void Statement::set(int parameter, const Timestamp &value)
{
    Data &data = checked(d, "Statement::set");
    if (!value.isValid())
        throw Exception(QStringLiteral("Statement::set"),
                        QStringLiteral("parameter %1: invalid timestamp").arg(parameter));
    ISC_TIMESTAMP v;
    // The two halves are encoded separately, as days and as ten-thousandths of a second, with the
    // same functions as DATE and TIME parameters.
    v.timestamp_date = encodeDate(value.date());
    v.timestamp_time = encodeTime(value.time());
    data.bind(parameter, SQL_TIMESTAMP, 0, 0, &v, sizeof v, "Statement::set");
}

int Statement::columns() const
{
    const Data &data = checked(d, "Statement::columns");
    return data.prepared ? data.out->sqld : 0;
}

int Statement::columnNum(const QString &name) const
{
    return checked(d, "Statement::columnNum").columnNum(name);
}

QString Statement::columnName(int column) const
{
    const Data &data = checked(d, "Statement::columnName");
    const XSQLVAR &var = data.out->sqlvar[data.columnIndex(column, "Statement::columnName")];
    return fromCp1251(QByteArray(var.sqlname, var.sqlname_length));
}

QString Statement::columnAlias(int column) const
{
    const Data &data = checked(d, "Statement::columnAlias");
    const XSQLVAR &var = data.out->sqlvar[data.columnIndex(column, "Statement::columnAlias")];
    return fromCp1251(QByteArray(var.aliasname, var.aliasname_length));
}

QString Statement::columnTable(int column) const
{
    const Data &data = checked(d, "Statement::columnTable");
    const XSQLVAR &var = data.out->sqlvar[data.columnIndex(column, "Statement::columnTable")];
    return fromCp1251(QByteArray(var.relname, var.relname_length));
}

ColumnType Statement::columnType(int column) const
{
    const Data &data = checked(d, "Statement::columnType");
    const XSQLVAR &var = data.out->sqlvar[data.columnIndex(column, "Statement::columnType")];
    // The scale is not considered: a NUMERIC kept in an integer reports Integer here. Callers who
    // care about decimals ask columnScale too, as columnValue does.
    switch (var.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING: return ColumnType::String;
    case SQL_SHORT: return ColumnType::Smallint;
    case SQL_LONG: return ColumnType::Integer;
    case SQL_INT64: return ColumnType::Largeint;
    case SQL_FLOAT: return ColumnType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return ColumnType::Double;
    case SQL_TYPE_DATE: return ColumnType::Date;
    case SQL_TYPE_TIME: return ColumnType::Time;
    case SQL_TIMESTAMP: return ColumnType::Timestamp;
    case SQL_BLOB: return ColumnType::Blob;
    case SQL_ARRAY: return ColumnType::Array;
    case SQL_BOOLEAN: return ColumnType::Boolean;
    default: return ColumnType::Unknown;
    }
}

int Statement::columnSubtype(int column) const
{
    const Data &data = checked(d, "Statement::columnSubtype");
    return data.out->sqlvar[data.columnIndex(column, "Statement::columnSubtype")].sqlsubtype;
}

int Statement::columnSize(int column) const
{
    const Data &data = checked(d, "Statement::columnSize");
    // A length in bytes as described by the engine; for VARCHAR it leaves out the two-byte length
    // prefix.
    return data.out->sqlvar[data.columnIndex(column, "Statement::columnSize")].sqllen;
}

int Statement::columnScale(int column) const
{
    const Data &data = checked(d, "Statement::columnScale");
    return data.out->sqlvar[data.columnIndex(column, "Statement::columnScale")].sqlscale;
}

bool Statement::isNull(int column) const
{
    // Needs a current row: without one value() throws instead of answering true.
    return checked(d, "Statement::isNull").value(column, "Statement::isNull") == nullptr;
}

bool Statement::isNull(const QString &column) const
{
    return isNull(checked(d, "Statement::isNull").columnNum(column));
}

bool Statement::get(int column, int &value) const
{
    const Data &data = checked(d, "Statement::get");
    // The rule of all get overloads: NULL returns false and leaves value as the caller set it, so
    // a default can be assigned beforehand.
    if (!data.value(column, "Statement::get"))
        return false;
    // integer() has already held the result to these bounds, so the cast loses nothing.
    value = int(data.integer(column, "INTEGER", std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return true;
}

bool Statement::get(int column, qint64 &value) const
{
    const Data &data = checked(d, "Statement::get");
    if (!data.value(column, "Statement::get"))
        return false;
    value = data.integer(column, "BIGINT", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    return true;
}

bool Statement::get(int column, double &value) const
{
    const Data &data = checked(d, "Statement::get");
    const XSQLVAR *var = data.value(column, "Statement::get");
    if (!var)
        return false;
    double r = 0;
    // Reads into a local first, so value is unchanged when the conversion throws.
    if (!data.real(*var, r))
        data.cannotConvert(*var, column, "DOUBLE PRECISION");
    value = r;
    return true;
}

bool Statement::get(int column, float &value) const
{
    // Goes through the double overload, which gives FLOAT the same set of readable column types;
    // digits beyond a float's precision are lost in the cast.
    double r = 0;
    if (!get(column, r))
        return false;
    value = float(r);
    return true;
}

bool Statement::get(int column, QString &value) const
{
    const Data &data = checked(d, "Statement::get");
    const XSQLVAR *var = data.value(column, "Statement::get");
    if (!var)
        return false;
    switch (var->sqltype & ~1) {
    case SQL_TEXT:
        // CHAR has no length prefix: all sqllen bytes are taken, padding blanks included.
        value = fromCp1251(QByteArray(var->sqldata, var->sqllen));
        return true;
    case SQL_VARYING: {
        const quint16 length = readRaw<quint16>(*var);
        // The text starts after the two length bytes. The length is capped at sqllen so that the
        // read stays inside the buffer setUpColumns allocated.
        value = fromCp1251(QByteArray(var->sqldata + 2, std::min<int>(length, var->sqllen)));
        return true;
    }
    case SQL_BLOB:
        value = data.blobText(*var, column);
        return true;
    default:
        data.cannotConvert(*var, column, "text");
    }
}

bool Statement::get(int column, Date &value) const
{
    const Data &data = checked(d, "Statement::get");
    const XSQLVAR *var = data.value(column, "Statement::get");
    if (!var)
        return false;
    switch (var->sqltype & ~1) {
    case SQL_TYPE_DATE: value = decodeDate(readRaw<ISC_DATE>(*var)); return true;
    // A TIMESTAMP may be read as a date; its time of day is dropped.
    case SQL_TIMESTAMP: value = decodeDate(readRaw<ISC_TIMESTAMP>(*var).timestamp_date); return true;
    default: data.cannotConvert(*var, column, "DATE");
    }
}

bool Statement::get(int column, Time &value) const
{
    const Data &data = checked(d, "Statement::get");
    const XSQLVAR *var = data.value(column, "Statement::get");
    if (!var)
        return false;
    switch (var->sqltype & ~1) {
    case SQL_TYPE_TIME: value = decodeTime(readRaw<ISC_TIME>(*var)); return true;
    // The other half of a TIMESTAMP: the date is dropped. A DATE column, having no time, is
    // refused below.
    case SQL_TIMESTAMP: value = decodeTime(readRaw<ISC_TIMESTAMP>(*var).timestamp_time); return true;
    default: data.cannotConvert(*var, column, "TIME");
    }
}

bool Statement::get(int column, Timestamp &value) const
{
    const Data &data = checked(d, "Statement::get");
    const XSQLVAR *var = data.value(column, "Statement::get");
    if (!var)
        return false;
    switch (var->sqltype & ~1) {
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP v = readRaw<ISC_TIMESTAMP>(*var);
        value = Timestamp(decodeDate(v.timestamp_date), decodeTime(v.timestamp_time));
        return true;
    }
    case SQL_TYPE_DATE:
        // A DATE widens to midnight of that day. A TIME has no day to go with it and cannot be
        // read as a timestamp.
        value = Timestamp(decodeDate(readRaw<ISC_DATE>(*var)), Time(0, 0, 0));
        return true;
    default: data.cannotConvert(*var, column, "TIMESTAMP");
    }
}

bool Statement::get(int column, bool &value) const
{
    const Data &data = checked(d, "Statement::get");
    const XSQLVAR *var = data.value(column, "Statement::get");
    if (!var)
        return false;
    if ((var->sqltype & ~1) == SQL_BOOLEAN) {
        value = readRaw<FB_BOOLEAN>(*var) != 0;
        return true;
    }
    qint64 raw = 0;
    if (!data.scaledInteger(*var, raw))
        data.cannotConvert(*var, column, "BOOLEAN");
    // Integer columns serve as flags, with anything but 0 as true. The scale can be ignored, since
    // it never makes a nonzero number zero: 0.01 kept as 1 is true.
    value = raw != 0;
    return true;
}

bool Statement::get(const QString &column, int &value) const
{
    // The overloads by name search the column list on each call and throw for an unknown name. In
    // a loop over many rows, asking columnNum once and reading by number avoids the repeated
    // search.
    return get(checked(d, "Statement::get").columnNum(column), value);
}

bool Statement::get(const QString &column, qint64 &value) const
{
    return get(checked(d, "Statement::get").columnNum(column), value);
}

bool Statement::get(const QString &column, double &value) const
{
    return get(checked(d, "Statement::get").columnNum(column), value);
}

bool Statement::get(const QString &column, float &value) const
{
    return get(checked(d, "Statement::get").columnNum(column), value);
}

bool Statement::get(const QString &column, QString &value) const
{
    return get(checked(d, "Statement::get").columnNum(column), value);
}

bool Statement::get(const QString &column, Date &value) const
{
    return get(checked(d, "Statement::get").columnNum(column), value);
}

bool Statement::get(const QString &column, Time &value) const
{
    return get(checked(d, "Statement::get").columnNum(column), value);
}

bool Statement::get(const QString &column, Timestamp &value) const
{
    return get(checked(d, "Statement::get").columnNum(column), value);
}

} // namespace IBPP
