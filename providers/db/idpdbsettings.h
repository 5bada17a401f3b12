#pragma once

#include "providers/db/idpruntimestored.h"

#include <QString>
#include <QtPlugin>

// Database host and path of a provider, edited by the database settings panel and
// stored with saveRuntimeSettings (keys "Host" and "DataBase").
class IDPDBSettings : public IDPRuntimeStored
{
public:
    virtual QString host() = 0;
    virtual void setHost(const QString &host) = 0;
    // Path of the database on the server.
    virtual QString dataBase() = 0;
    virtual void setDataBase(const QString &dataBase) = 0;
};

// "dataprov", not "dataprovider": the id the providers have always answered.
Q_DECLARE_INTERFACE(IDPDBSettings, "wem.dataprov.IDPDBSettings/1.0")
