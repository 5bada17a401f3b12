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
    bool connect() override;
    bool disconnect() override;

    bool beginWork() override;
    bool commitWork() override;
    void rollbackWork() override;
    bool inWork() const override { return !m_work.isNull(); }

private:
    IBPP::Database m_db;
    // The transaction of the running unit of work; empty outside one.
    IBPP::Transaction m_work;
    bool m_workFailed = false;
};
