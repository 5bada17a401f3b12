/*
 * Runs the native transaction through start, commit and rollback, and can be started again after
 * each end. A handle counts only together with the attachment number recorded at its start, so a
 * reconnect makes an old one stale. Each end raises a counter by which cursors opened earlier can
 * be told as closed.
 */
#include "providers/db/fb/transactiondata.h"

#include "providers/db/fb/exception.h"

namespace IBPP {

TransactionData::TransactionData(const std::shared_ptr<DatabaseData> &database, const QByteArray &parameterBlock)
    : database(database), tpb(parameterBlock)
{
}

TransactionData::~TransactionData()
{
    if (isStarted()) {
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &handle);
    }
}

bool TransactionData::isStarted() const
{
    // A handle started on attachment 3 no longer counts once the database is on attachment 4.
    return handle && database->handle && attachment == database->attachment;
}

void TransactionData::start()
{
    if (isStarted())
        return;
    // Drops a stale handle, as the native start call needs a zero one.
    handle = 0;
    if (!database->handle)
        throw Exception(QStringLiteral("Transaction::start"), QStringLiteral("the database is not connected"));
    ISC_STATUS_ARRAY status;
    if (isc_start_transaction(status, &handle, 1, &database->handle, int(tpb.size()), tpb.constData())) {
        handle = 0;
        database->forgetIfLost(status);
        throw Exception::fromStatus(QStringLiteral("Transaction::start"), status);
    }
    // Recorded only after success; isStarted would otherwise reject the new handle.
    attachment = database->attachment;
}

void TransactionData::commit()
{
    if (!isStarted())
        throw Exception(QStringLiteral("Transaction::commit"), QStringLiteral("the transaction is not started"));
    ISC_STATUS_ARRAY status;
    if (isc_commit_transaction(status, &handle)) {
        // A transaction that fails to commit stays started: its owner rolls it back.
        database->forgetIfLost(status);
        throw Exception::fromStatus(QStringLiteral("Transaction::commit"), status);
    }
    handle = 0;
    ++ends;
}

void TransactionData::rollback()
{
    if (!isStarted()) {
        // Nothing ends here, so the counter stays as it is.
        handle = 0;
        return;
    }
    ISC_STATUS_ARRAY status;
    if (isc_rollback_transaction(status, &handle))
        database->forgetIfLost(status);
    // Whatever the server answers, nothing more can be done with this transaction.
    handle = 0;
    ++ends;
}

void TransactionData::forget()
{
    handle = 0;
    ++ends;
}

} // namespace IBPP
