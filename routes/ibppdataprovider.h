#pragma once

#include "providers/db/fb/database.h"
#include "providers/db/fb/transaction.h"
#include "routes/idataprovider.h"

// The routes database over our Firebird layer. It attaches with no character set: the
// routes database keeps its texts as Windows-1251 bytes, which the layer converts both
// ways. An empty user or password is taken from the station's "wem.ini", as the message
// database does.
class IBPPDataProvider : public IDataProvider
{
public:
    IBPPDataProvider(const QString &server, const QString &database, const QString &user, const QString &password);
    // Disconnects.
    ~IBPPDataProvider() override;

    bool query(const QString &sql, bool modify, QList<ColumnNode *> &rows,
               const QVariantList &parameters = QVariantList()) override;
    // Connects on the calling thread, which waits as long as the server does: the screens
    // attach off the GUI thread instead (unattached, adopt).
    bool connect() override;
    bool disconnect() override;

    // A handle on the same database with the same login, not connected, for an attach on
    // a worker.
    IBPP::Database unattached() const;
    // Takes over an attachment made from unattached(); one the provider had goes.
    void adopt(const IBPP::Database &database);

    bool beginWork() override;
    bool commitWork() override;
    void rollbackWork() override;
    bool inWork() const override { return !m_work.isNull(); }

private:
    QString m_loginUser;
    QString m_loginPassword;
    IBPP::Database m_db;
    // The transaction of the running unit of work; empty outside one.
    IBPP::Transaction m_work;
    bool m_workFailed = false;
};
