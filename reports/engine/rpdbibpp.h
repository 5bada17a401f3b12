#pragma once

#include "providers/db/fb/database.h"
#include "providers/db/fbreads.h"
#include "reports/engine/ilsfilterclass.h"

#include <QObject>
#include <QString>

#include <functional>

// A database connection of a report template, shared by its SQL data sets and
// parameters, which name it by name. The data storage connects every database when the
// report is prepared. An empty user name and password take the station's login.
//
// A screen connects it with connectOffThread: the attachment then lives on a worker of
// its own (FbReads), and the report's reads run there through readOffThread, so that a
// server that does not answer never holds the screen; a server that falls silent during a
// read fails it within twice FbAttacher::connectTimeoutMs, however long a server that
// keeps answering takes for the whole of it, and a query of a server that works may take
// FbAttacher::readAnswerTimeoutMs before its first row. connectDb, with handle(), is the
// same on the calling thread, for a caller that may wait (a tool, a test).
class RpDbIBPP : public QObject, public ILSFilterClass
{
    Q_OBJECT
    Q_INTERFACES(ILSFilterClass)
    Q_PROPERTY(QString hostName READ hostName WRITE setHostName NOTIFY hostNameChanged)
    Q_PROPERTY(QString databaseName READ databaseName WRITE setDatabaseName NOTIFY databaseNameChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
public:
    Q_INVOKABLE explicit RpDbIBPP(QObject *parent = nullptr);
    ~RpDbIBPP() override;

    // A database takes no children.
    bool addChild(QObject *child) override;
    QObject *child(int index) override;

    // The objectName.
    virtual QString name() const;
    // Opens the connection from scratch (an open one is dropped first); false with the
    // reason in errorString. A server that does not answer fails within the connection
    // layer's connect timeout.
    virtual bool connectDb(QString &errorString);
    // Drops the connection, either kind; always true. The attachment goes off the
    // calling thread (a server that stopped answering could hold a detach).
    virtual bool disconnectDb(QString &errorString);
    // Either kind of connection was made and not dropped since.
    virtual bool isConnected(QString &errorString);

    using Answer = std::function<void(bool ok, const QString &errorString)>;
    // As connectDb, the attach on the database's worker: answer comes on the calling
    // thread with connectDb's result and text, never after context or the database is
    // gone; at once when the attach cannot begin.
    virtual void connectOffThread(QObject *context, Answer answer);
    // Runs read on the worker's attachment (once connectOffThread succeeded) and answers
    // whether the server was reached, with the reason when not (the driver's text, that
    // the server did not answer in time, or that the query took too long on a server that
    // works). read calls progressed at every answer of the server (FbReads::MarkedRead),
    // and throws nothing: what the server answered it keeps in what it captured. The
    // answer comes as connectOffThread's.
    using Read = std::function<void(IBPP::Database &database, const std::function<void()> &progressed)>;
    void readOffThread(QObject *context, const Read &read, Answer answer);
    // The text of a failure to reach the database, as connectDb writes it.
    QString notReachedText(const QString &reason) const;

    // The shared handle: empty before the first connection.
    IBPP::Database handle() const { return m_handle; }

    QString hostName() const { return m_hostName; }
    void setHostName(const QString &hostName);
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &databaseName);
    QString userName() const { return m_userName; }
    void setUserName(const QString &userName);
    QString password() const { return m_password; }
    void setPassword(const QString &password);

    // A handle for a connection of a report (the database's or a data set's own): the
    // character set of the plant's databases, the station's login for an empty one, and
    // the embedded engine made ready for a path without a host.
    static IBPP::Database makeHandle(const QString &hostName, const QString &databaseName, const QString &userName,
                                     const QString &password);

signals:
    void hostNameChanged(QString hostName);
    void databaseNameChanged(QString databaseName);
    void userNameChanged(QString userName);
    void passwordChanged(QString password);

private:
    QString m_hostName;
    QString m_databaseName;
    QString m_userName;
    QString m_password;
    IBPP::Database m_handle;
    // The worker's attachment; made by the first connectOffThread.
    FbReads *m_reads = nullptr;
    // connectOffThread succeeded, and the database was not dropped since.
    bool m_connectedOffThread = false;
    // Counts the connects and drops: an answer of an earlier connect is not taken.
    quint64 m_connects = 0;
};
