#pragma once

#include <QDateTime>
#include <QString>

class MessageSchemeWem;
class WemMessageTag;

// A message as its readers see it (the information panel, the current-messages window,
// the message stores): read-only. WemAlarmMessage is the one implementation.
class WemMessage
{
public:
    // The message processing deletes the messages it made through this base.
    virtual ~WemMessage() = default;

    // Time of the last change of state.
    virtual QDateTime dateTime() const = 0;
    virtual QString text() const = 0;
    // 0 idle, 1 came, 2 went, 3 acknowledged.
    virtual int state() const = 0;
    // The watched tag that raised the message; not owned.
    virtual WemMessageTag *messageTag() const = 0;
    // Colours of the current state; owned by the message.
    virtual MessageSchemeWem *scheme() const = 0;
    // User logged in when the message came; -1 for none.
    virtual int userId() const = 0;
    // Work place where the message came; -1 for none.
    virtual int placeId() const = 0;

protected:
    WemMessage() = default;
    WemMessage(const WemMessage &) = delete;
    WemMessage &operator=(const WemMessage &) = delete;
};
