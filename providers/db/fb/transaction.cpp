/*
 * Turns the access, isolation and lock choices into a native parameter block and hands it to a
 * TransactionData that copies of the handle share. The block is built once, in the constructor, so
 * every later start uses the same options. The calls here only guard against an empty handle and
 * pass on to that shared object.
 */
#include "providers/db/fb/transaction.h"

#include "providers/db/fb/databasedata.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/transactiondata.h"

namespace IBPP {

namespace {

QByteArray parameterBlock(AccessMode access, Isolation isolation, LockResolution lockResolution)
{
    QByteArray tpb;
    // The version byte has to come first; the option bytes follow it.
    tpb.append(char(isc_tpb_version3));
    tpb.append(char(access == AccessMode::Read ? isc_tpb_read : isc_tpb_write));
    switch (isolation) {
    case Isolation::Concurrency:
        tpb.append(char(isc_tpb_concurrency));
        break;
    case Isolation::Consistency:
        tpb.append(char(isc_tpb_consistency));
        break;
    case Isolation::ReadCommittedNoRecordVersion:
        // Read committed takes two bytes: the level, then how uncommitted row versions are
        // treated.
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(isc_tpb_no_rec_version));
        break;
    case Isolation::ReadCommittedRecordVersion:
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(isc_tpb_rec_version));
        break;
    }
    tpb.append(char(lockResolution == LockResolution::Wait ? isc_tpb_wait : isc_tpb_nowait));
    return tpb;
}

// Turns a call on an empty handle into an exception naming the operation, instead of a null
// dereference.
TransactionData &checked(const std::shared_ptr<TransactionData> &d, const char *operation)
{
    if (!d)
        throw Exception(QLatin1String(operation), QStringLiteral("the transaction handle is empty"));
    return *d;
}

} // namespace

Transaction::Transaction() = default;

Transaction::Transaction(const Database &database, AccessMode access, Isolation isolation,
                         LockResolution lockResolution)
    : db(database)
{
    // Must precede the lines below, which dereference database.d.
    if (!database.d)
        throw Exception(QStringLiteral("Transaction"), QStringLiteral("the database handle is empty"));
    d = std::make_shared<TransactionData>(database.d, parameterBlock(access, isolation, lockResolution));
    database.d->registerTransaction(d);
}

bool Transaction::isNull() const
{
    return !d;
}

Database Transaction::database() const
{
    return db;
}

void Transaction::start()
{
    checked(d, "Transaction::start").start();
}

bool Transaction::started() const
{
    return d && d->isStarted();
}

void Transaction::commit()
{
    checked(d, "Transaction::commit").commit();
}

void Transaction::rollback()
{
    // Skips checked, which would throw: rollback has to be callable on an empty handle during
    // cleanup.
    if (d)
        d->rollback();
}

} // namespace IBPP
