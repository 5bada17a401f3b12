#pragma once

#include "core/iwemprocessserver.h"
#include "core/wemdataprovider.h"
#include "providers/db/fb/database.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/fbattacher.h"
#include "providers/db/idpdbsettings.h"
#include "thermo/iwemtermohistory.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class ProcessController;

// The thermometry database of a station: suspensions (PDV) and their archived readings
// (TEMPERATURE), made from providers/db/schema/thermo.sql.
//
// open() attaches on a worker thread with a connect timeout (FbAttacher) and creates the
// database only when the attach reports that there is none; each connect then creates
// the schema objects the database lacks. Until the attach has ended the provider reports
// itself in fault, so the process controller waits; from open to close a failed or lost
// attachment is attached again every FbAttacher::retryIntervalMs.
//
// storeTemperature runs on the archiver's thread, the history on the GUI thread or a
// worker, the data sets on the GUI thread: one mutex keeps them off the attachment at
// the same time, and keeps the handle from being replaced or closed under them. The data
// sets wait for it busyWaitMs at most: a store held up by a server that does not answer
// holds it without bound, and the report then says so instead of freezing the screen.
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
    // Real time a data set waits for the attachment that another thread uses.
    static constexpr int busyWaitMs = 50;
    static QString busyText()
    {
        return QStringLiteral("База данных термометрии не отвечает: идёт запись архива.");
    }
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

    // One open data set at a time (GUI thread). The query's values go as bound parameters
    // in order (int, qint64, double, text, QDateTime, QDate, QTime; an invalid variant is
    // NULL). False when it fails (text appended to *errorText when given) or yields no
    // row.
    bool openDataSet(const QString &sql, QString *errorText);
    bool openDataSet(const QString &sql, const QVariantList &values, QString *errorText);
    // False at the end or on an error.
    bool nextRecord(QString *errorText);
    // Ends the open data set (its transaction committed); nothing when none is open.
    void closeDataSet();
    bool isDataSetOpen() const;
    // The column of the current row by name (case ignored), as IBPP::columnValue converts
    // it, but a blob or BOOLEAN without a value and a BIGINT that fits one an int; NULL
    // gives an invalid variant (and *isNull true, when given), a missing column an empty
    // text and the error text.
    QVariant fieldValue(const QString &columnName, QString *errorText, bool *isNull = nullptr);

    // Whether the last store used up its attempts.
    bool hasStoreFault() const { return m_storeFault; }

    // Test seam: runs at the start of every store on its thread, the attachment held.
    void setStoreProbe(std::function<void()> probe) { m_storeProbe = std::move(probe); }

signals:
    void hostChanged();
    void dataBaseChanged();
    void userNameChanged();
    void passwordChanged();

private:
    bool connectedLocked() const;
    void attach();
    void attachFinished(FbAttacher::Outcome &outcome);
    void dbClose();
    void logQueryError(const QString &detail);
    bool storeAttempt(IBPP::Statement &statement, const QDateTime &time, const QString &pdvName,
                      const QVector<float> &values, int maxRows);
    bool searchPdvId(IBPP::Statement &statement, const QString &name, qint64 &id);
    bool createPdvId(IBPP::Statement &statement, const QString &name, qint64 &id);
    bool checkRectCount(IBPP::Statement &statement, qint64 pdvId, int maxRows);
    bool readHistory(IBPP::Statement &statement, const QString &pdvName, int sensorCount, const QDateTime &from,
                     const QDateTime &to, WemTermoHistory &out);
    void endDataSet();
    // Takes the attachment for a data set within busyWaitMs; false, with busyText
    // appended to *errorText, when another thread keeps it.
    bool lockForDataSet(QString *errorText);

    ProcessController *m_controller = nullptr;
    QString m_host = QStringLiteral("localhost");
    QString m_dataBase;
    QString m_userName;
    QString m_password;
    std::atomic_bool m_connectFault{false};
    std::atomic_bool m_storeFault{false};
    QString m_faultText;
    QString m_stateText;

    // Guards the handle and every use of the attachment.
    mutable QMutex m_dbMutex;
    // The attachment's state when the mutex was last held.
    mutable std::atomic_bool m_attached{false};
    IBPP::Database m_db;
    IBPP::Transaction m_dsTransaction;
    IBPP::Statement m_dsStatement;
    FbAttacher *m_attacher = nullptr;
    // Whether the attach under way made the database; its worker writes it.
    std::shared_ptr<std::atomic_bool> m_created;
    // Closed first as the provider goes.
    std::shared_ptr<TermoHistoryGate> m_historyGate;
    std::function<void()> m_storeProbe;
};
