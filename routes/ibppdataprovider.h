#pragma once

#include "providers/db/fb/database.h"
#include "providers/db/fb/transaction.h"
#include "routes/idataprovider.h"

#include <memory>

class FbReads;

// The routes database over our Firebird layer. It attaches with no character set: the
// routes database keeps its texts as Windows-1251 bytes, which the layer converts both
// ways. An empty user or password is taken from the station's "wem.ini", as the message
// database does.
//
// The screens' jobs (submit) run on a worker (FbReads) over an attachment of their own,
// made at the first job and kept: an attachment serves one thread at a time, and the
// provider's own stays with its thread. Jobs whose server has not answered within
// FbAttacher::connectTimeoutMs are answered as not answered, and so are the jobs handed
// over until that worker lets go.
class IBPPDataProvider : public IDataProvider
{
public:
    IBPPDataProvider(const QString &server, const QString &database, const QString &user, const QString &password);
    // Lets its attachments go, off the calling thread.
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

    void submit(QObject *context, Job job, Done done) override;

    bool beginWork() override;
    bool commitWork() override;
    void rollbackWork() override;
    bool inWork() const override { return !m_work.isNull(); }

private:
    // Lets the provider's own attachment go, off this thread where a server holds it.
    void releaseOwnAttachment();

    QString m_loginUser;
    QString m_loginPassword;
    IBPP::Database m_db;
    // The transaction of the running unit of work; empty outside one.
    IBPP::Transaction m_work;
    bool m_workFailed = false;
    std::unique_ptr<FbReads> m_jobs;
};
