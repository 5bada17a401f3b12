#pragma once

#include "providers/db/fb/database.h"

#include <QByteArray>
#include <QString>

#include <ibase.h>

#include <memory>
#include <vector>

namespace IBPP {

class TransactionData;

// The attachment shared by every copy of a Database handle and kept alive by the
// transactions and statements made on it; the layer's classes alone see it.
class DatabaseData
{
public:
    DatabaseData(const QString &server, const QString &path, const QString &user,
                 const QString &password, const QString &role, const QString &charSet);
    // Detaches, rolling back what is still started; failures are dropped.
    ~DatabaseData();

    DatabaseData(const DatabaseData &) = delete;
    DatabaseData &operator=(const DatabaseData &) = delete;

    // "server:path", or the path alone when there is no server (the embedded engine).
    QByteArray connectionString() const;
    // Database parameter block: credentials, character set, and for a new database its
    // dialect and default character set.
    QByteArray parameterBlock(int createDialect) const;

    void attach();
    void create(int dialect);
    // Rolls back the started transactions, then detaches; throws when the server refuses.
    void detach();
    void drop();

    // After a call failed: when the error says the attachment is gone (network failure,
    // server or attachment shut down), releases it so that the handle reports itself
    // not connected and the owner connects anew.
    void forgetIfLost(const ISC_STATUS *status);

    void registerTransaction(const std::shared_ptr<TransactionData> &transaction);

    QString server;
    QString path;
    QString user;
    QString password;
    QString role;
    QString charSet;
    static constexpr int connectTimeoutSeconds = Database::connectTimeoutSeconds;

    isc_db_handle handle = 0;
    int dialect = SQL_DIALECT_V6;
    // Counts attachments: statement and transaction handles of an earlier one are dead.
    quint64 attachment = 0;

private:
    void readDialect();
    void releaseTransactions(bool rollback);

    std::vector<std::weak_ptr<TransactionData>> transactions;
};

} // namespace IBPP
