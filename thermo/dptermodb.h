#pragma once

#include "core/iwemprocessserver.h"
#include "core/wemdataprovider.h"
#include "providers/db/answersout.h"
#include "providers/db/dbfaultepisode.h"
#include "providers/db/fb/database.h"
#include "providers/db/fbattacher.h"
#include "providers/db/idpdbsettings.h"
#include "thermo/iwemtermohistory.h"
#include "thermo/termodataset.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class FbReads;
class ProcessController;

// The thermometry database of a station: suspensions (PDV) and their archived readings
// (TEMPERATURE), made from providers/db/schema/thermo.sql.
//
// open() attaches on a worker thread with a connect timeout (FbAttacher) and creates the
// database only when the attach reports that there is none; each connect then creates
// the schema objects the database lacks. Until the attach has ended the provider reports
// itself in fault, so the process controller waits; from open to close a failed or lost
// attachment is attached again every FbAttacher::retryIntervalMs, the failure logged as
// it begins and as it ends, not at every retry.
//
// storeTemperature runs on the archiver's thread and the history on a worker, one at a
// time on the provider's attachment; the GUI thread never waits for them. What they use
// (the attachment and the store's state) is shared with them, not owned by the provider:
// close and the destructor hand the attachment to a worker that lets it go once the store
// or read under way has ended (WorkerThreads: the end of the program waits for it a
// bounded time), so a server fallen silent holds up neither the end of work nor the
// provider's deletion.
//
// The data sets of the reports are read whole off the GUI thread (readDataSet), over an
// attachment of their own (FbReads), and answered by callback.
//
// An empty userName or password is taken from the station's "wem.ini" (StationDbLogin).
class DpTermoDB : public WemDataProvider, public IWemProcessServer, public IDPDBSettings, public IWemTermoHistory
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessServer IDPDBSettings IWemTermoHistory)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString dataBase READ dataBase WRITE setDataBase NOTIFY dataBaseChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
public:
    static constexpr int connectTimeoutMs = FbAttacher::connectTimeoutMs;
    // PDV.NAME holds at most this many characters.
    static constexpr int maxNameLength = 20;
    // TEMPERATURE has the columns T1 to T6.
    static constexpr int maxReadings = 6;
    static QString schemaResource() { return QStringLiteral(":/schema/thermo.sql"); }

    Q_INVOKABLE explicit DpTermoDB(QObject *parent);
    Q_INVOKABLE DpTermoDB();
    ~DpTermoDB() override;

    QString host() override { return m_host; }
    void setHost(const QString &host) override;
    QString dataBase() override { return m_dataBase; }
    void setDataBase(const QString &path) override;
    QString userName() const { return m_userName; }
    void setUserName(const QString &name);
    QString password() const { return m_password; }
    void setPassword(const QString &password);

    // IDPRuntimeStored: "Host" and "DataBase" under the full name.
    bool saveRuntimeSettings() override;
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

    // IWemTermoHistory
    bool isConnected() override;
    // From the archive tables at_temper/at_podves (tenths, columns T0, T1, ...) where the
    // database has them, else from TEMPERATURE/PDV (degrees, T1 to T6); a NULL time or
    // reading, and a status code of the station's own rows, give no point.
    bool getTermoHistory(const QString &pdvName, int sensorCount, const QDateTime &from, const QDateTime &to,
                         WemTermoHistory &out) override;
    std::shared_ptr<TermoHistoryGate> historyGate() override { return m_historyGate; }

    // The archiver's store: one TEMPERATURE row stamped with the time to the second, then
    // the suspension's oldest times deleted while it has more than maxRows rows (0 or
    // less: no trimming). Up to three attempts; after the third failed one the store
    // fault is set until a store works. No readings: nothing is stored (false); more
    // than six: the first six, with a log line; a name longer than maxNameLength is
    // refused and logged. Any thread.
    bool storeTemperature(const QDateTime &time, const QString &pdvName, const QVector<float> &values,
                          int maxRows);
    // storeTemperature for the archiver's thread: it holds nothing of the provider's, so a
    // store held up by its server may end after the provider has gone.
    using Store = std::function<bool(const QDateTime &time, const QString &pdvName, const QVector<float> &values,
                                     int maxRows)>;
    Store archiveStore() const;

    // The rows of a query, with the values bound in order (int, qint64, double, text,
    // QDateTime, QDate, QTime; an invalid variant is NULL), read within bound
    // (TermoDataSet::fetchAll) as a report's SQL rows are: the query is waited for while the
    // server answers (FbReads::MarkedRead). Answered on the GUI thread, never after the
    // context is gone: answered false when the database did not answer in time or could
    // not be reached (error says why), also when the provider closes first, else ok false
    // when the query failed (error is the driver's text) or took longer than a server that
    // works is waited for (error says so), else the rows, none when they passed the bound
    // or memory ran out while they were read (TermoDataSet::passed, TermoDataSet::failure).
    // False, answering nothing, while closed.
    using DataSetAnswer =
        std::function<void(bool answered, bool ok, const TermoDataSet &rows, const QString &error)>;
    bool readDataSet(QObject *context, const QString &sql, const QVariantList &values, const RpReadBound &bound,
                     DataSetAnswer answer);
    // As readDataSet within a run's whole memory.
    bool readDataSet(QObject *context, const QString &sql, const QVariantList &values, DataSetAnswer answer);

    // Whether the last store used up its attempts.
    bool hasStoreFault() const;

    // Test seam: runs at the start of every store on its thread, the attachment held.
    void setStoreProbe(std::function<void()> probe);

signals:
    void hostChanged();
    void dataBaseChanged();
    void userNameChanged();
    void passwordChanged();

private:
    struct Link;

    void attach();
    void attachFinished(FbAttacher::Outcome &outcome);
    // Hands the attachment to a worker that lets it go once nothing uses it.
    void dbClose();
    // The data sets' reads stop; those still out are answered as not answered.
    void stopReads();
    IBPP::Database unattached() const;
    static bool storeThrough(const std::shared_ptr<Link> &link, const QDateTime &time, const QString &pdvName,
                             const QVector<float> &values, int maxRows);
    static bool readHistoryThrough(const std::shared_ptr<Link> &link, const QString &pdvName, int sensorCount,
                                   const QDateTime &from, const QDateTime &to, WemTermoHistory &out);

    ProcessController *m_controller = nullptr;
    QString m_host = QStringLiteral("localhost");
    QString m_dataBase;
    QString m_userName;
    QString m_password;
    std::atomic_bool m_connectFault{false};
    QString m_faultText;
    QString m_stateText;
    DbFaultEpisode m_attachFault;

    std::shared_ptr<Link> m_link;
    FbAttacher *m_attacher = nullptr;
    // The data sets' reads, over an attachment of their own.
    FbReads *m_reads = nullptr;
    AnswersOut<DataSetAnswer> m_dataSetsOut;
    // Whether the attach under way made the database; its worker writes it.
    std::shared_ptr<std::atomic_bool> m_created;
    // Closed first as the provider goes.
    std::shared_ptr<TermoHistoryGate> m_historyGate;
};
