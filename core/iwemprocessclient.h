#pragma once

#include <QString>
#include <QtPlugin>

// A user of the process controller that decides whether the servers are wanted and
// shows the controller's state texts (the run-time visual project).
class IWemProcessClient
{
public:
    virtual ~IWemProcessClient() = default;

    // Whether the client wants the servers connected and the cycle running.
    virtual bool isActive() = 0;
    // An empty title hides the state box.
    virtual void showMessage(const QString &title, const QString &text) = 0;
};

Q_DECLARE_INTERFACE(IWemProcessClient, "wem.processcontroller.IWemProcessClient/1.0")
