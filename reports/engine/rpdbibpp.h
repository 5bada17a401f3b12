#pragma once

#include "providers/db/fb/database.h"
#include "reports/engine/ilsfilterclass.h"

#include <QObject>
#include <QString>

// A database connection of a report template, shared by its SQL data sets and
// parameters, which name it by name. The data storage connects every database when the
// report is prepared. An empty user name and password take the station's login.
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
    // Drops the connection; always true.
    virtual bool disconnectDb(QString &errorString);
    virtual bool isConnected(QString &errorString);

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
};
