#pragma once

#include "providers/db/fb/databasedata.h"

#include <ibase.h>

#include <memory>

namespace IBPP {

// The native transaction shared by every copy of a Transaction handle and by the
// statements made on it; the layer's classes alone see it.
class TransactionData
{
public:
    TransactionData(const std::shared_ptr<DatabaseData> &database, const QByteArray &parameterBlock);
    // Rolls back a transaction still started; failures are dropped.
    ~TransactionData();

    TransactionData(const TransactionData &) = delete;
    TransactionData &operator=(const TransactionData &) = delete;

    // Started, on the database's current attachment.
    bool isStarted() const;

    void start();
    void commit();
    // Never throws (see Transaction::rollback).
    void rollback();
    // Drops the native handle without a word to the server: its attachment is gone.
    void forget();

    std::shared_ptr<DatabaseData> database;
    QByteArray tpb;
    isc_tr_handle handle = 0;
    quint64 attachment = 0;
    // Counts the ends of the transaction: a cursor opened before the latest end is closed.
    quint64 ends = 0;
};

} // namespace IBPP
