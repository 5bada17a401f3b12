#pragma once

#include <QString>
#include <QtPlugin>

// What the process controller and the other users need of a data provider: connect,
// disconnect and report the state of the link. Every data provider answers for it.
class IWemProcessServer
{
public:
    virtual ~IWemProcessServer() = default;

    // Begins connecting; returns at once or after a short local wait. Whether it worked
    // is read later through isFault.
    virtual void open() = 0;
    virtual void close() = 0;
    // The thread runs or the databases are attached.
    virtual bool isOpen() = 0;
    // The provider has valid data (tag list loaded, link up).
    virtual bool isOnline() = 0;
    // True while the link is down or being re-established.
    virtual bool isFault() = 0;
    // Title of the state box while isFault is true.
    virtual QString faultText() = 0;
    // State line(s) under the title.
    virtual QString stateText() = 0;
};

Q_DECLARE_INTERFACE(IWemProcessServer, "wem.processcontroller.IWemProcessServer/1.0")
