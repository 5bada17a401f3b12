#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QObject;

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

    // Statements that a screen runs off the GUI thread: the job runs them on the provider
    // it is handed (one of the worker's own, never this one) and answers whether they did
    // what it asked. It may touch nothing of the screen's; what it reads it leaves in
    // what it captured, for the answer to take.
    using Job = std::function<bool(IDataProvider &database)>;
    // On the GUI thread: answered false when the database did not answer in time or could
    // not be reached (error says why); otherwise done is what the job returned.
    using Done = std::function<void(bool answered, bool done, const QString &error)>;
    // Runs the job and then answers, always queued, on the GUI thread and never after the
    // context is gone; jobs run in the order they were handed over. Here the job runs on
    // the calling thread once the event loop comes back (for a provider that wraps
    // another); the Firebird provider runs it on a worker.
    virtual void submit(QObject *context, Job job, Done done);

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
    // A provider of a worker's own, over an attachment it is handed: no trace, no login.
    IDataProvider() = default;

    QString password() const { return m_password; }

    QString m_server;
    QString m_database;
    QString m_user;
    bool m_connected = false;

private:
    QString m_password;
    // Gone with the provider: a job queued by submit then runs no more.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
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
