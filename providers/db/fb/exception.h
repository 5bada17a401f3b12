#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>

namespace IBPP {

// A failure reported by the Firebird client, or a misuse of this layer (a column that
// does not exist, a value read as a type it cannot be converted to, a statement run
// outside a started transaction).
//
// Every call of the layer may throw it. Its callers, the database providers, catch it
// around each operation, roll back and turn it into their failure result and log line:
// it never crosses the provider's subsystem boundary.
class Exception : public std::exception
{
public:
    // engineCode 0 marks a misuse of the layer rather than a driver error.
    Exception(const QString &context, const QString &message, int sqlCode = 0, long engineCode = 0);

    // The error held by a Firebird status vector (ISC_STATUS is intptr_t).
    static Exception fromStatus(const QString &context, const intptr_t *status);

    // The layer's operation that failed, such as "Statement::prepare".
    QString context() const;
    // The driver's text: the engine's messages, one per line; the layer's own text for a misuse.
    QString message() const;
    // The SQL error code (such as -902 or -803); 0 for a misuse of the layer.
    int sqlCode() const;
    // The first Firebird error code (isc_...); 0 for a misuse of the layer.
    long engineCode() const;
    // The operating system's error number that the status carries (errno, or the Windows
    // error code), 0 when none: how a missing database file shows, locally or on a server.
    long osError() const;
    // The status was a failed open of a file that is not there (no such file or folder).
    bool isMissingFile() const;
    // The database's file may not be opened as the engine needs it: its rights or its
    // file system's refuse writing (the engine then says it has no permission for
    // read-write access), or the file may not be opened at all.
    bool isRefusedByFileRights() const;
    // The server was not reached or gave no answer: the network failed, the connection was
    // lost or shut down, or the connect was rejected (as the client says of a server that
    // took the connection and never answered it). Any other failure is the server's answer.
    bool isUnanswered() const;

    // Context and message, UTF-8.
    const char *what() const noexcept override;

private:
    QString contextText;
    QString messageText;
    int sql;
    long engine;
    long os = 0;
    bool osWindows = false;
    QString osText;
    QByteArray whatText;
};

} // namespace IBPP
