#pragma once

#include "providers/db/fb/database.h"

#include <memory>

namespace IBPP {

class TransactionData;

enum class AccessMode {
    Write,
    Read,
};

enum class Isolation {
    // Snapshot: sees the database as it was when the transaction started.
    Concurrency,
    // Snapshot that also locks the tables it touches against other writers.
    Consistency,
    // Sees what others committed; a row another transaction changed and did not commit
    // yet is a lock conflict.
    ReadCommittedNoRecordVersion,
    // Sees what others committed; for a row with an uncommitted change it reads the
    // latest committed version.
    ReadCommittedRecordVersion,
};

enum class LockResolution {
    // A lock conflict waits for the other transaction to end.
    Wait,
    // A lock conflict is an error at once.
    NoWait,
};

// A transaction on a Database, started and ended as often as its owner likes.
//
// Copies share one native transaction. One still started when the last copy and the
// last statement made on it are gone is rolled back, and so is one still started when
// its database disconnects. Every operation but rollback may throw IBPP::Exception.
class Transaction
{
public:
    Transaction();
    explicit Transaction(const Database &database, AccessMode access = AccessMode::Write,
                         Isolation isolation = Isolation::Concurrency,
                         LockResolution lockResolution = LockResolution::Wait);

    bool isNull() const;
    Database database() const;

    // Starting a started transaction does nothing.
    void start();
    bool started() const;
    // Fails when the transaction is not started. A transaction whose commit fails stays
    // started, to be rolled back.
    void commit();
    // Ends the transaction and never throws, so that it can clean up after any failure:
    // what the server answers is dropped, since the transaction is gone either way, and a
    // lost attachment shows in Database::connected. Does nothing on a transaction that is
    // not started or an empty handle.
    void rollback();

private:
    Database db;
    std::shared_ptr<TransactionData> d;

    friend class Statement;
};

} // namespace IBPP
