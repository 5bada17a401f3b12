#pragma once

#include "providers/comm/heldwrites.h"
#include "providers/comm/kvbustagrw.h"
#include "providers/comm/kvbusvalue.h"

#include <QString>
#include <QVector>

// Operator writes that were taken into a write frame that failed. The connection is
// lost with it and the next one loads a new tag list, so they wait by tag name, not by
// index; each value write goes out again unless the server shows it took it, the
// operator has written the tag anew meanwhile or it has grown too old to be what the
// operator still wants. A command goes out never again (HeldWrites). Protocol thread
// only.
class KvBusHeldWrites
{
public:
    static constexpr qint64 maxAgeMs = HeldWrites<KvBusValue>::maxAgeMs;

    // Keeps the tag's sent value under its name; a later hold of the same name replaces it.
    void hold(const KvBusTagRW &tag);
    // After the first reading of a connection: makes each held value write the pending
    // write of the first tag of that exact name, unless that tag already shows its value,
    // a newer write waits there or it was made more than maxAgeMs before nowMs (both on
    // WemClock::elapsedMs). A held command that tag does not show, or that no tag of its
    // name is there for, comes back in Restored::unconfirmed. Forgets them all.
    HeldWrites<KvBusValue>::Restored restore(const KvBusTagList &tags, qint64 nowMs);
    bool isEmpty() const { return m_writes.isEmpty(); }
    int size() const { return m_writes.size(); }
    void clear() { m_writes.clear(); }

private:
    HeldWrites<KvBusValue> m_writes;
};
