#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtPlugin>

// One I/O module's channel map: the first word of the map text and the words after it,
// passed on uninterpreted (the equipment settings dialog reads them).
struct IOModChanMap
{
    QString module;
    QStringList channels;
};

// Channel maps of the I/O modules behind a provider.
class IWemIOModChan
{
public:
    // Appends one new map per channel map the provider knows and removes nothing. The
    // caller owns the appended maps and deletes them.
    virtual void channelMaps(QList<IOModChanMap *> &maps) = 0;

protected:
    ~IWemIOModChan() = default;
};

Q_DECLARE_INTERFACE(IWemIOModChan, "wem.dataprovider.IWemIOModChan/1.0")
