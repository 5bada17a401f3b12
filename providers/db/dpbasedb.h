#pragma once

#include "core/iwemprocessserver.h"
#include "core/wemdataprovider.h"
#include "providers/db/answersout.h"
#include "providers/db/fb/database.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/dbfaultepisode.h"
#include "providers/db/fbattacher.h"
#include "providers/db/fbreads.h"
#include "providers/db/idpdbsettings.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class ProcessController;

// The plant's production database: batches, products, and the batch and product each
// module works on. Database labels read it with the project's own statements
// (queryFirstValue); their value, batch and product editors change it with doUpdate and
// the named operations.
//
// The labels' reads at every refresh (queryFirstValue) and the operations run off the GUI
// thread, each on a worker over an attachment of its own (FbReads), and answer by callback;
// while the database is not attached they answer false at once, log nothing and answer
// nothing. An operation runs in a transaction of its own, one attempt; its answer says
// whether it was done, refused by the database (logged with the driver's text) or not
// answered (the server did not answer in time, or the provider was closed first: whether
// it ran is not known). doQuery, kept for the bench and the tests, runs on the calling
// thread: it keeps one read-only read-committed transaction started and each select
// prepared once, so it sees what others committed, locks nothing and does not hold back
// the database's garbage collection.
//
// Unless the caller asked for `quiet` (it reports the failure itself), a refused operation
// puts the provider in fault, showing its title and the failed operation, until an
// operation succeeds. A server that leaves the reads or the operations unanswered puts it
// in fault whatever `quiet` says, reported as one that could not be attached, until one is
// answered again; that is logged when it begins and when it ends, not at every refresh, as
// is an attach that keeps failing.
//
// Attaching runs off the GUI thread (FbAttacher): open() returns at once, an attach
// that hangs is given up, and while open and not attached the provider tries again by
// itself. An empty dbUserName or dbPassword is taken from the station's "wem.ini".
class DpBaseDB : public WemDataProvider, public IWemProcessServer, public IDPDBSettings
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessServer IDPDBSettings)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString host READ host WRITE setHost)
    Q_PROPERTY(QString db READ dataBase WRITE setDataBase)
    Q_PROPERTY(QString dbUserName READ dbUserName WRITE setDbUserName)
    Q_PROPERTY(QString dbPassword READ dbPassword WRITE setDbPassword)
public:
    // Hands one row to its caller: the receiver given to doQuery, the row's values in
    // column order, and a flag that ends the fetching after this row when set.
    using FuncSetField = void (*)(QObject *receiver, QVector<QVariant> row, bool &stop);

    Q_INVOKABLE explicit DpBaseDB(QObject *parent);
    Q_INVOKABLE DpBaseDB();
    ~DpBaseDB() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString dbUserName() const { return m_dbUserName; }
    void setDbUserName(const QString &name) { m_dbUserName = name; }
    QString dbPassword() const { return m_dbPassword; }
    void setDbPassword(const QString &password) { m_dbPassword = password; }

    // IDPDBSettings: keys "Host" and "DataBase" under the full name.
    bool saveRuntimeSettings() override;
    QString host() override { return m_host; }
    void setHost(const QString &host) override { m_host = host; }
    QString dataBase() override { return m_db; }
    void setDataBase(const QString &dataBase) override { m_db = dataBase; }
    void loadRuntimeSettings();

    // Component
    bool canBeChildOf(Component *parent, int mode) override;
    void start(ProcessController *controller) override;
    void workStop() override;

    // IWemProcessServer
    void open() override;
    void close() override;
    bool isOpen() override;
    bool isOnline() override;
    bool isFault() override;
    QString faultText() override;
    QString stateText() override;

    // Runs the project's select in a read-only transaction and hands each row to the
    // callback, each column as IBPP::columnValue converts it; a NULL and a blob are an
    // invalid QVariant.
    bool doQuery(const QString &sql, QObject *receiver, FuncSetField callback, bool quiet);
    // What queryFirstValue hands back: whether the select ran, and the first column of
    // its first row (invalid when no row came, an empty text for NULL).
    using FirstValue = std::function<void(bool read, const QVariant &value)>;
    // As doQuery, for the first value alone, off the GUI thread (FbReads, over an
    // attachment of its own); the answer comes on the GUI thread, never after the
    // receiver is gone. A receiver that asks again before its last select started keeps
    // one waiting. False, answering nothing, while the database is not attached.
    bool queryFirstValue(const QString &sql, QObject *receiver, FirstValue answer, bool quiet);

    // How an operation ended.
    enum class Outcome {
        Done,
        // The database answered with a failure (logged with the driver's text), or
        // modulesChangeProduct found no such product.
        Refused,
        // The server did not answer in time, the worker still waits for an earlier
        // answer, or the provider was closed first: whether it ran is not known.
        NotAnswered,
    };
    // The answer of an operation, on the GUI thread: how it ended and, when done, what it
    // read (see each operation).
    using Answer = std::function<void(Outcome outcome, const QVariant &value)>;

    // The operations below run off the GUI thread, one after the other in the order asked,
    // and answer later, once, on the GUI thread, never after their context is gone. False,
    // answering nothing, while the database is not attached.
    //
    // The project's modifying statement.
    bool doUpdate(const QString &sql, bool quiet, QObject *context, Answer answer);
    // A modifying statement with the values bound to its "?" markers in order: an
    // operator's value never becomes part of the statement's text. A value is bound as
    // int, qint64, double or text by its type; an invalid one as NULL.
    bool doUpdate(const QString &sql, const QVariantList &values, bool quiet, QObject *context, Answer answer);
    // Reads the IDBATCH (int) of the batch with that description, -1 when there is none.
    bool batchFindIdByDescr(const QString &description, bool quiet, QObject *context, Answer answer);
    // Reads a new batch id (int) from GEN_BATCHES_ID; -1 when none came.
    bool batchGetNewID(bool quiet, QObject *context, Answer answer);
    bool batchInsert(int id, const QString &description, const QDateTime &time, bool quiet, QObject *context,
                     Answer answer);
    bool productInsert(const QString &name, const QString &description, bool quiet, QObject *context,
                       Answer answer);
    // Reads the product names (QStringList) in name order.
    bool productGetNames(bool quiet, QObject *context, Answer answer);
    bool modulesChangeBatch(int batchId, const QString &moduleName, bool quiet, QObject *context, Answer answer);
    // Refused, changing nothing, for a product that is not in PRODUCT.
    bool modulesChangeProduct(const QString &productName, const QString &moduleName, bool quiet, QObject *context,
                              Answer answer);

private:
    using Work = std::function<QVariant(IBPP::Statement &statement)>;

    // A handle, not attached, with the provider's settings and login.
    IBPP::Database unattachedDatabase() const;
    void attach();
    void attachFinished(FbAttacher::Outcome &outcome);
    void dbClose();
    // The operation's work in a transaction of its own on the operations' worker; what
    // it returns is the answer's value.
    bool runOperation(const QString &operation, IBPP::AccessMode access, bool quiet, QObject *context, Work work,
                      Answer answer);
    void operationAnswered(const AnswersOut<Answer>::Ticket &ticket, const QString &operation, bool quiet,
                           bool answered, const QVariant &result, const QString &error);
    bool recordOutcome(const QString &operation, bool worked, bool quiet);
    // A read or operation that the server left unanswered, or one it answered.
    void noteUnanswered(const QString &error, const QString &operation);
    void noteAnswered(const QString &operation);
    // The reads' or the operations' server does not answer.
    bool isUnanswered() const;
    // Lets go of doQuery's transaction and statements.
    void dropQueries();
    // The shared conversion, less blobs; NULL is an invalid QVariant.
    static QVariant columnValue(const IBPP::Statement &statement, int column);

    QString m_title = QStringLiteral("База данных");
    QString m_host = QStringLiteral("localhost");
    QString m_db;
    QString m_dbUserName;
    QString m_dbPassword;

    ProcessController *controller = nullptr;
    IBPP::Database database;
    bool connectFault = false;
    bool queryFault = false;
    QString lastError;
    QString lastErrorSource;
    DbFaultEpisode m_attachFault;
    DbFaultEpisode m_silence;

    FbAttacher *m_attacher = nullptr;
    // The labels' reads at every refresh, and the operations: each on a worker and an
    // attachment of its own, so that an edit never waits behind a slow select.
    FbReads *m_reads = nullptr;
    FbReads *m_operations = nullptr;
    // The operations asked for and not answered yet.
    AnswersOut<Answer> m_operationsOut;

    // doQuery's transaction and its prepared selects by text. A doQuery that a callback
    // runs meanwhile prepares its own statement, so no open cursor is run again.
    IBPP::Transaction m_queryTransaction;
    QHash<QString, IBPP::Statement> m_queries;
    int m_queryDepth = 0;
    // A close while doQuery hands rows to its callback (which may close or delete the
    // provider) leaves the attachment here: the outermost doQuery lets it go once its own
    // statements are gone, so that no statement of it is freed while a worker detaches.
    std::shared_ptr<std::vector<std::function<void()>>> m_heldReleases;
};
