/*
 * Runs a report's query and serves its rows from memory through a cursor. The rows come either
 * from readAhead, which reads off the calling thread and answers later, or from readHere, which
 * first calls for a run that is not read ahead. Both hand the result to take, the one place that
 * accepts rows or turns a failure into a text. From then on next, eof and value work on m_rows,
 * m_row and m_eof alone, without the server. close drops the rows and makes a late answer stale.
 */
#include "reports/engine/rpdatasetsql.h"

#include "core/filetext.h"
#include "providers/db/fb/columnvalue.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fbdetach.h"
#include "providers/db/fbreads.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpdbibpp.h"

#include <QPointer>

#include <memory>

RpDataSetSql::RpDataSetSql(QObject *parent) : RpDataSet(parent) {}

RpDataSetSql::~RpDataSetSql() = default;

QVariant RpDataSetSql::columnValue(const IBPP::Statement &statement, int column)
{
    // A NULL comes out as int 0 whatever the column's type, so callers cannot tell it from a
    // stored zero.
    bool isNull = false;
    const QVariant value =
        IBPP::columnValue(statement, column, &isNull, {IBPP::ColumnType::Blob, IBPP::ColumnType::Boolean});
    return isNull ? QVariant(0) : value;
}

void RpDataSetSql::first(RpDataStorage *storage, QString &errorString)
{
    m_row = 0;
    // Rows read ahead stay until close or the next read, so first may be called again within a
    // run. The end is worked out anew, because the pass before left m_eof true.
    if (m_readAhead) {
        m_eof = m_rows.rows.isEmpty();
        return;
    }
    forgetRows();
    if (storage && storage->rowsReadAhead()) {
        // A screen's run: its thread must not wait on a server.
        errorString = notReadAheadText(m_databaseName);
        return;
    }
    readHere(storage, errorString);
}

void RpDataSetSql::readHere(RpDataStorage *storage, QString &errorString)
{
    IBPP::Database database;
    bool own = false;
    // A database the report knows by this name lends its open connection, which is left connected
    // afterwards. Otherwise a connection is made for this one read and released below, also when
    // connecting fails.
    if (RpDbIBPP *reportDb = storage ? storage->database(m_databaseName) : nullptr) {
        database = reportDb->handle();
        if (database.isNull() || !database.connected()) {
            errorString = QStringLiteral("Ошибка подключения к базе данных.\n%1").arg(filetext::cut(m_databaseName));
            return;
        }
    } else {
        own = true;
        try {
            database = RpDbIBPP::makeHandle(m_hostName, m_databaseName, m_userName, m_password);
            database.connect();
        } catch (const IBPP::Exception &e) {
            releaseAttachment(database, QStringLiteral("Отключение базы данных отчёта"), QStringLiteral("RpDataSetSql"));
            errorString = QStringLiteral("%1\n%2").arg(filetext::cut(m_databaseName), filetext::cut(e.message()));
            return;
        }
    }
    const RpBoundQuery query = storage ? storage->parse(m_query.join(QLatin1Char('\n')), errorString)
                                       : RpBoundQuery{m_query.join(QLatin1Char('\n')), {}};
    const RpReadBound bound = storage ? storage->readBound(this) : RpReadBound();
    RpSqlRows rows = RpSqlRows::read(database, query, bound);
    if (own)
        releaseAttachment(database, QStringLiteral("Отключение базы данных отчёта"), QStringLiteral("RpDataSetSql"));
    take(std::move(rows), bound, errorString);
}

void RpDataSetSql::readAhead(RpDataStorage *storage, QObject *context, ReadAnswer answer)
{
    // Raised before any early return, so the answer of an earlier read no longer matches and is
    // dropped even when this read fails at once.
    const quint64 serial = ++m_readsAhead;
    forgetRows();
    QString error;
    RpDbIBPP *reportDb = storage ? storage->database(m_databaseName) : nullptr;
    if (reportDb && !reportDb->isConnected(error)) {
        answer(QStringLiteral("Ошибка подключения к базе данных.\n%1").arg(filetext::cut(m_databaseName)));
        return;
    }
    const RpBoundQuery query = storage ? storage->parse(m_query.join(QLatin1Char('\n')), error)
                                       : RpBoundQuery{m_query.join(QLatin1Char('\n')), {}};
    if (!error.isEmpty()) {
        answer(error);
        return;
    }
    const RpReadBound bound = storage ? storage->readBound(this) : RpReadBound();
    auto rows = std::make_shared<RpSqlRows>();
    const std::shared_ptr<ReadOut> out = sendReadOut();
    // The work holds copies and the shared rows but not the data set, which may be destroyed while
    // the read is still running.
    const auto read = [rows, query, bound, out](IBPP::Database &database, const std::function<void()> &progressed) {
        // A read given up on ends at the server's next answer, its rows dropped there as
        // a failed query's are.
        *rows = RpSqlRows::read(database, query, bound, [&progressed, &out] {
            if (progressed)
                progressed();
            if (out->stopped())
                throw IBPP::Exception(QStringLiteral("RpDataSetSql::readAhead"), QStringLiteral("Чтение прервано."));
        });
    };
    const QPointer<RpDataSetSql> self(this);
    const QPointer<QObject> receiver(context);
    const QPointer<RpDbIBPP> db(reportDb);
    const bool ownConnection = !reportDb;
    const auto done = [self, receiver, db, ownConnection, serial, rows, bound, answer, out](bool reached,
                                                                                           const QString &reason) {
        // Counted as back before the checks, since a read whose answer is dropped must leave the
        // count too. The serial then tells a current read from a replaced one: if read 1 is out
        // and close raises the counter to 2, read 1 ends here without touching the rows.
        out->back();
        if (!self || !receiver || self->m_readsAhead != serial)
            return;
        QString text;
        if (!reached) {
            if (ownConnection)
                text = QStringLiteral("%1\n%2").arg(filetext::cut(self->m_databaseName), filetext::cut(reason));
            else if (db)
                text = db->notReachedText(reason);
            else
                return;
        } else if (self->take(std::move(*rows), bound, text)) {
            self->m_readAhead = true;
        }
        answer(text);
    };
    if (reportDb) {
        reportDb->readOffThread(this, read, done);
        return;
    }
    const QStringList settings{m_hostName, m_databaseName, m_userName, m_password};
    if (!m_ownReads) {
        // The handle is made from m_ownSettings at the time it is asked for, in the order host,
        // database, user, password, so one FbReads serves later settings as well.
        m_ownReads = new FbReads(this, [this] {
            return RpDbIBPP::makeHandle(m_ownSettings.value(0), m_ownSettings.value(1), m_ownSettings.value(2),
                                        m_ownSettings.value(3));
        });
    }
    if (m_ownSettings != settings) {
        // Another connection: the one kept for the last run goes.
        m_ownReads->switchOff();
        m_ownSettings = settings;
    }
    if (!m_ownReads->isOn())
        m_ownReads->switchOn();
    m_ownReads->read(
        QString(), this,
        FbReads::MarkedRead([read](IBPP::Database &database, const std::function<void()> &progressed) {
            read(database, progressed);
            // The rows travel through the shared pointer, so the answer itself carries no value.
            return QVariant();
        }),
        [done](bool ok, const QVariant &, const QString &error) { done(ok, error); });
}

bool RpDataSetSql::take(RpSqlRows rows, const RpReadBound &bound, QString &errorString)
{
    m_row = 0;
    m_columns.clear();
    if (!rows.error.isEmpty()) {
        fail(rows.error, errorString);
        return false;
    }
    if (!rows.failure.isEmpty()) {
        m_eof = true;
        errorString = bound.notReadRefusal(name(), rows.failure);
        return false;
    }
    // A result cut at the bound is refused whole: a report printed from part of the rows would
    // look complete.
    if (rows.cut != RpSqlRows::Cut::None) {
        m_eof = true;
        errorString = bound.refusal(rows.cut == RpSqlRows::Cut::Rows ? RpReadBound::Passed::Rows
                                                                     : RpReadBound::Passed::Bytes,
                                    name(), QStringLiteral("Ограничьте выборку запроса набора, например по дате."));
        return false;
    }
    m_rows = std::move(rows);
    m_hasResult = true;
    m_eof = m_rows.rows.isEmpty();
    return true;
}

void RpDataSetSql::forgetRows()
{
    m_readAhead = false;
    m_hasResult = false;
    // The byte count is needed here to choose the thread that frees the rows, so m_rows is reset
    // only afterwards. The column numbers go too, as they belong to the old result.
    releaseRows(m_rows.rows, m_rows.bytes);
    m_rows = RpSqlRows();
    m_columns.clear();
    m_row = 0;
    m_eof = true;
}

void RpDataSetSql::fail(const QString &driverMessage, QString &errorString)
{
    m_eof = true;
    errorString = QStringLiteral("%1\nОшибка выполнения запроса.\n %2")
                      .arg(filetext::cut(m_databaseName), filetext::cut(driverMessage));
}

bool RpDataSetSql::next(QString &)
{
    if (m_eof)
        return false;
    // Stepping past the last row still returns true. With two rows, the first call gives row 1,
    // the second gives row 2 of 2 counted from zero, which is the end, and only the third returns
    // false.
    ++m_row;
    m_eof = m_row >= m_rows.rows.size();
    return true;
}

bool RpDataSetSql::eof(QString &)
{
    return m_eof;
}

QVariant RpDataSetSql::value(const QString &fieldName, QString &errorString)
{
    if (!m_hasResult) {
        fail(QStringLiteral("Нет результата запроса."), errorString);
        return QStringLiteral("");
    }
    // Every row asks for the same few names: each is looked up once per query.
    int column = m_columns.value(fieldName, -1);
    if (column < 0) {
        // Only found columns are remembered. An unknown name ends the data set through fail, and
        // it is checked before the end, so a wrong field is reported even when the query gave no
        // rows.
        column = m_rows.column(fieldName);
        if (column < 0) {
            // No value at all: an empty text would print, and the band would end quietly
            // at the end this sets.
            fail(QStringLiteral("Нет поля %1.").arg(filetext::cut(fieldName)), errorString);
            return QVariant();
        }
        m_columns.insert(fieldName, column);
    }
    if (m_eof) {
        // No current row (the band reads a field after the last one): nothing to read.
        fail(QStringLiteral("Нет текущей строки (поле %1).").arg(filetext::cut(fieldName)), errorString);
        return QVariant();
    }
    return m_rows.rows.at(m_row).value(column);
}

void RpDataSetSql::close()
{
    // A read still out belongs to a run that is over.
    ++m_readsAhead;
    // Only the rows go: m_ownReads keeps its connection, which the next readAhead uses again if
    // the settings are the same.
    stopReadsOut();
    forgetRows();
}
