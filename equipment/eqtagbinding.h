#pragma once

#include <QString>
#include <QVariant>

class IWemCurrentTag;

// The cached binding of an equipment object to one tag of its provider. A tag is looked
// up by name once and then addressed by index; the index stays until the next reset, so
// a tag that was absent at the look-up is not found later even when the provider gains
// it, until the provider drops out or the project restarts.
struct EqTagBinding
{
    enum {
        NotLookedUp = -2,
        Absent = -1,
    };

    int index = NotLookedUp; // else the provider's index of the tag
    int value = 0;           // read at the last refresh
    int writeValue = 0;
    bool writePending = false;
    // Set by the first read after a reset. The devices reset their bindings when their
    // provider drops out, so this says the register was read since the link came back:
    // a command computed from `value` may go out only then.
    bool readSinceReset = false;
    // Writes go out as commands (IWemCurrentTag::writeCommand): a register the
    // controller acts on, not a value it keeps. Set by the declaration; reset keeps it.
    bool command = false;
    // The provider's tagListSerial at the look-up that found the tag absent; 0 when it
    // was not absent or the provider cannot tell.
    quint64 absentInList = 0;
    // Spare slots for the objects that need more than an int per tag; cleared by reset.
    QVariant spare1;
    QVariant spare2;

    // Back to "not looked up"; drops a queued write.
    void reset();
    bool isFound() const { return index >= 0; }
    bool wasRead() const { return readSinceReset; }
    // Stores the value to be written after the read of the next refresh. Only the last
    // value queued before a refresh is sent.
    void queueWrite(int value);
    // Asks the provider for the tag's index; -1 absent, -2 tag list not loaded yet (then
    // the look-up is repeated at the next refresh).
    void lookUp(IWemCurrentTag *tags, const QString &fullName);
    // With the tag found: reads its value, then, when `writes` and a value is queued,
    // sends it. The read comes first, so `value` shows the written value only at a later
    // refresh. A write queued for a tag not found stays queued.
    void exchange(IWemCurrentTag *tags, bool writes);
};
