#pragma once

#include <QString>
#include <QStringList>
#include <QtPlugin>

// What the message processing learns from the run-time project's work places: who is
// logged in, at which work place, and which messages concern this station.
class IWemMessageConfig
{
public:
    virtual ~IWemMessageConfig() = default;

    virtual bool isUserLogged() = 0;
    // -1 when nobody is logged in.
    virtual int userId() = 0;
    // Empty when nobody is logged in.
    virtual QString userName() = 0;
    // -1 without a run-time project.
    virtual int placeId() = 0;
    virtual QString placeName() = 0;
    // Inclusion and exclusion patterns of the current work place's message filter.
    virtual QStringList includeList() = 0;
    virtual QStringList excludeList() = 0;
    // Whether messages of the tag concern the current work place; placeId is the work
    // place the tag row belongs to, -1 for none.
    virtual bool isMessageForPlace(const QString &tagName, int placeId) = 0;
};

Q_DECLARE_INTERFACE(IWemMessageConfig, "wem.dataprovider.IWemMessageConfig/1.0")
