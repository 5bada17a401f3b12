#pragma once

#include <QList>
#include <QString>
#include <QVariant>

struct ColumnNode;

// SQL access of the route editor and the route set to the routes database. Every value a
// statement carries, above all every name an operator typed, goes in as a bound
// parameter (integers as 32-bit integers, texts as their Windows-1251 bytes), never into
// the statement text.
class IDataProvider
{
public:
    // Keeps the four values; nothing is connected yet. The password is never written
    // anywhere but to the database client.
    IDataProvider(const QString &server, const QString &database, const QString &user, const QString &password);
    virtual ~IDataProvider();

    IDataProvider(const IDataProvider &) = delete;
    IDataProvider &operator=(const IDataProvider &) = delete;

    // Runs one statement with its parameters. A select (modify false) appends the first
    // node of each fetched row to rows; the caller releases them (releaseColumnChains).
    // Outside a unit of work the statement runs in a short transaction of its own; inside
    // one it runs in the unit's transaction. False on any failure, with the driver's text
    // and the statement on the standard error; rows fetched before stay in rows.
    virtual bool query(const QString &sql, bool modify, QList<ColumnNode *> &rows,
                       const QVariantList &parameters = QVariantList()) = 0;
    virtual bool isConnected() const;
    // Connects; the result is whether the database is now connected.
    virtual bool connect() = 0;
    // True when the database is now disconnected.
    virtual bool disconnect() = 0;

    // A unit of work: the queries until its end run in one write transaction, so an edit
    // of several statements is stored whole or not at all. Units do not nest.
    virtual bool beginWork() = 0;
    // Commits the unit; false (and rolled back) when a query of the unit failed or the
    // commit itself failed.
    virtual bool commitWork() = 0;
    virtual void rollbackWork() = 0;
    virtual bool inWork() const = 0;

    QString serverName() const { return m_server; }
    QString databasePath() const { return m_database; }
    QString userName() const { return m_user; }

protected:
    QString password() const { return m_password; }

    QString m_server;
    QString m_database;
    QString m_user;
    bool m_connected = false;

private:
    QString m_password;
};

// One unit of work on a provider for the length of a scope: rolled back at its end
// unless committed.
class RoutesWork
{
public:
    explicit RoutesWork(IDataProvider *provider);
    ~RoutesWork();

    RoutesWork(const RoutesWork &) = delete;
    RoutesWork &operator=(const RoutesWork &) = delete;

    // The unit began (the provider is there and no other unit runs).
    bool isOpen() const { return m_open; }
    bool commit();

private:
    IDataProvider *m_provider;
    bool m_open = false;
};
