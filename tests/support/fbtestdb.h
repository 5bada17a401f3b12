#pragma once

// A fresh Firebird database for one test case, made from our schema files in a
// temporary folder that goes with the fixture. Disconnect from it before the fixture goes.
//
// A test program registered with wem_add_db_test runs twice: embedded (the database is
// opened inside the test process) and as "<unit>@server", where WEM_FB_USE_SERVER is set
// and every database is created and opened through the Firebird server that
// scripts/test.sh starts (WEM_FB_SERVER "host/port", WEM_FB_USER, WEM_FB_PASSWORD).
// A test program calls FbTestDb::initTestCase() from its initTestCase.

#include "providers/db/fb/database.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class FbTestDb
{
public:
    // Creates the database from the schema files (none: an empty database) under the file
    // name given; isValid and errorText tell how it went.
    explicit FbTestDb(const QStringList &schemaFiles, const QString &fileName = QStringLiteral("test.fdb"));
    ~FbTestDb();

    bool isValid() const;
    QString errorText() const;

    // The server as a provider names it: empty in the embedded run, "host/port" in the
    // server run.
    QString host() const;
    // The database file.
    QString path() const;
    QString user() const;
    QString password() const;
    // A new handle on the database, not connected yet, with the character set WIN1251.
    IBPP::Database database() const;

    static QString messagesSchema();
    static QString tagArchiveSchema();
    static QString userExSchema();
    static QString productionSchema();
    static QString bunkersSchema();
    static QString routesSchema();
    static QString thermoSchema();

    // This run goes through the server.
    static bool serverRun();
    // Why this run cannot go on (the server run without a server); empty when it can.
    static QString unavailable();
    // Writes the station's Firebird login (the user and password of these databases) into
    // the station's settings file, where the database providers take it from when a
    // project leaves theirs empty. False when the file could not be written.
    static bool writeStationLogin();
    // Writes the given login to the station's file instead.
    static bool writeStationLogin(const QString &user, const QString &password);
    // Gives the embedded engine a lock folder of this test program's own (the system's
    // one belongs to the firebird user), and the client a Firebird root whose network
    // goes, for a path without a host that the engine cannot open, to the test server in
    // the server run and to a port that refuses in the embedded one; before anything
    // opens a database.
    static void prepareEngine();

private:
    static QString modelDatabase(const QStringList &schemaFiles, QString &errorText);

    std::unique_ptr<QTemporaryDir> folder;
    QString file;
    QString error;
};

// Called from initTestCase: prepares the engine, and skips the whole program when the
// server run has no server.
#define WEM_FB_INIT_TEST_CASE()                                                     \
    do {                                                                            \
        FbTestDb::prepareEngine();                                                  \
        const QByteArray whyNot = FbTestDb::unavailable().toUtf8();                 \
        if (!whyNot.isEmpty())                                                      \
            QSKIP(whyNot.constData());                                              \
    } while (false)
