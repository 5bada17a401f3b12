/*
 * lookUp turns a tag's name into an index once, and exchange then uses that index for the read and
 * for a queued write.
 */
#include "equipment/eqtagbinding.h"

#include "providers/comm/iwemcurrenttag.h"

void EqTagBinding::reset()
{
    index = NotLookedUp;
    value = 0;
    writeValue = 0;
    writePending = false;
    readSinceReset = false;
    absentInList = 0;
    spare1.clear();
    spare2.clear();
}

void EqTagBinding::queueWrite(int newValue)
{
    writeValue = newValue;
    writePending = true;
}

void EqTagBinding::lookUp(IWemCurrentTag *tags, const QString &fullName)
{
    if (tags)
        index = tags->tagIndex(fullName);
}

void EqTagBinding::exchange(IWemCurrentTag *tags, bool writes)
{
    // Both marks below zero, -2 and -1, stop here, so neither is passed to the provider as an
    // index.
    if (!tags || index < 0)
        return;
    value = tags->readValue(index);
    readSinceReset = true;
    if (writes && writePending) {
        if (command)
            tags->writeCommand(index, writeValue);
        else
            tags->writeValue(index, writeValue);
        writePending = false;
    }
}
