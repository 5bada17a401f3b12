#pragma once

// A provider of one Firebird database on a fresh database made from a schema file, and
// our own attachment beside it, for the tests of such providers (embedded and through
// the test server, see fbtestdb.h).

#include "tests/support/fbtestdb.h"
#include "tests/support/wemtest.h"

#include "providers/db/fb/exception.h"

#include <QString>
#include <QStringList>

#include <memory>

template <class Provider>
struct FbProviderFixture
{
    FbTestDb file;
    std::unique_ptr<Provider> provider = std::make_unique<Provider>();
    IBPP::Database db;

    FbProviderFixture(const QString &schema, const QString &fileName)
        : file({schema}, fileName)
    {
    }
    // A schema and the files of rows run after it.
    FbProviderFixture(const QStringList &schemaFiles, const QString &fileName)
        : file(schemaFiles, fileName)
    {
    }
    // Points the provider at the database through its path setter and host, opens it,
    // and attaches our own handle; false when either failed.
    template <class Setter>
    bool open(Setter setPath)
    {
        if (!file.isValid())
            return false;
        provider->setHost(file.host());
        ((*provider).*setPath)(file.path());
        provider->open();
        if (!wemtest::waitUntil([&] { return provider->isOpen() || !provider->isOnline(); }) || !provider->isOpen())
            return false;
        try {
            db = file.database();
            db.connect();
        } catch (const IBPP::Exception &) {
            return false;
        }
        return true;
    }
    // The test server's port, for a proxy in front of it.
    quint16 serverPort() const { return quint16(file.host().section(QLatin1Char('/'), 1).toUInt()); }
    // Attaches the open provider again through another host (a proxy to the test server);
    // false when that attach failed.
    bool attachThrough(const QString &host)
    {
        provider->close();
        provider->setHost(host);
        provider->open();
        return wemtest::waitUntil([&] { return provider->isOpen() || !provider->isOnline(); }) && provider->isOpen();
    }
    ~FbProviderFixture()
    {
        provider.reset();
        try {
            if (!db.isNull() && db.connected())
                db.disconnect();
        } catch (const IBPP::Exception &) {
        }
    }
};
