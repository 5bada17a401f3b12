#pragma once

#include <QString>

#include <memory>

namespace IBPP {

class DatabaseData;

// A Firebird database: where it is, who connects, and the attachment once connected.
//
// Copies share one attachment; it is detached when the last copy, transaction and
// statement made on it are gone. A default-constructed handle is empty (isNull).
// A handle and everything made on it are used by one thread at a time.
//
// Without a server the path opens the database in this process (the embedded engine);
// with one ("host", "host/port") the client reaches it over the network.
// Texts of the character set WIN1251 are converted at this layer's boundary
// (statements, parameters, columns, the driver's messages); every other text of the
// program stays a QString.
//
// Every operation may throw IBPP::Exception (see exception.h).
class Database
{
public:
    Database();
    // An empty user and password leave them to the client library (the ISC_USER and
    // ISC_PASSWORD environment of the process, or the embedded engine's own user).
    Database(const QString &server, const QString &path, const QString &user, const QString &password,
             const QString &role = QString(), const QString &charSet = QString());

    // How long an attach waits for a server to answer its connect (the handshake), a
    // host's or the local one's.
    static constexpr int connectTimeoutSeconds = 5;

    bool isNull() const;
    // A handle of the same database, login and character set, not connected: its connect
    // makes an attachment of its own. Empty for an empty handle.
    Database unattachedCopy() const;

    QString server() const;
    QString path() const;
    QString userName() const;
    QString role() const;
    QString charSet() const;
    // The SQL dialect of the connected database (3 unless it is an old one).
    int dialect() const;

    // Creates the database file, with the character set as its default one, and stays
    // connected to it. Fails when the file exists.
    void create(int dialect = 3);
    void connect();
    // The attachment is there. A call that finds it lost (network failure, server or
    // attachment shut down) releases it, so this then answers false.
    bool connected() const;
    // Rolls back the transactions still started on it, then detaches.
    void disconnect();
    // Deletes the connected database and its file.
    void drop();

private:
    std::shared_ptr<DatabaseData> d;

    friend class Transaction;
    friend class Statement;
};

} // namespace IBPP
