#pragma once

#include <QString>

class QObject;

// A message rule as the message processing and the message stores see it: which test
// a watched tag's value must pass, the rule's flag word and the colours of each state.
// WemMessageRule is the one implementation.
class MessageRule
{
public:
    // Callers own the rules a store fills in and delete them through this base.
    virtual ~MessageRule() = default;

    // Stored with every message event of the rule.
    virtual int id() const = 0;
    // First part of every message text of the rule.
    virtual QString name() const = 0;
    // Whether the tag value makes the rule's condition hold.
    virtual bool test(int value) const = 0;
    // Bits 0 to 5 of the flag word, each 0 or 1: bit 1 switches the rule off, bit 2
    // means no acknowledgement, bit 3 not journaled; 0, 4 and 5 carry nothing here.
    virtual int flag0() const = 0;
    virtual int flag1() const = 0;
    virtual int flag2() const = 0;
    virtual int flag3() const = 0;
    virtual int flag4() const = 0;
    virtual int flag5() const = 0;
    // For states 1 to 3, copies that state's colours into the scheme when it is a
    // MessageSchemeWem; otherwise nothing.
    virtual void applyStateColors(int state, QObject *scheme) const = 0;

protected:
    MessageRule() = default;
    MessageRule(const MessageRule &) = default;
    MessageRule &operator=(const MessageRule &) = default;
};
