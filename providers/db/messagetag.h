#pragma once

#include <QString>

class WemMessageRule;

// A tag watched by a message rule, as the message processing and the message stores
// see it. WemMessageTag is the one implementation.
class MessageTag
{
public:
    // Callers own the tags a store fills in and delete them through this base.
    virtual ~MessageTag() = default;

    // Row id; stored with every message event of the tag.
    virtual int id() const = 0;
    // Index in the tag source: -2 not looked up yet, -1 excluded for this work place
    // or not in the tag source, otherwise the index.
    virtual int tagIndex() const = 0;
    virtual void setTagIndex(int index) = 0;
    // Work place of the row: 0 where the store does not read it, -1 where reading it
    // failed.
    virtual int placeId() const = 0;
    virtual void setPlaceId(int placeId) = 0;
    // 0 idle, 1 came, 2 went, 3 acknowledged.
    virtual int state() const = 0;
    virtual void setState(int state) = 0;
    virtual QString tagName() const = 0;
    // The plant object or condition: the second part of the message text.
    virtual QString description() const = 0;
    // Not owned: the rules live in the list the store filled beside the tags.
    virtual WemMessageRule *rule() const = 0;

protected:
    MessageTag() = default;
    MessageTag(const MessageTag &) = default;
    MessageTag &operator=(const MessageTag &) = default;
};
