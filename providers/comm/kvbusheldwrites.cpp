/*
 * Holds failed writes by tag name and, on restore, settles the outcome of each against the new tag
 * list in a callback given to HeldWrites.
 */
#include "providers/comm/kvbusheldwrites.h"

void KvBusHeldWrites::hold(const KvBusTagRW &tag)
{
    m_writes.hold(tag.name(), tag.sentValue(), tag.sentWrittenMs(), tag.sentIsCommand());
}

HeldWrites<KvBusValue>::Restored KvBusHeldWrites::restore(const KvBusTagList &tags, qint64 nowMs)
{
    return m_writes.restore(nowMs, [&tags](const QString &name, const KvBusValue &value, qint64 writtenMs,
                                           bool command) {
        for (KvBusTagRW *tag : tags) {
            if (tag->name() != name)
                continue;
            // Asked before the command test, so a command whose value the tag already shows is not
            // reported as unconfirmed.
            if (tag->shows(value))
                return HeldWriteOutcome::AlreadyShown;
            if (command)
                return HeldWriteOutcome::Unconfirmed;
            return tag->requeue(value, writtenMs) ? HeldWriteOutcome::Requeued : HeldWriteOutcome::Dropped;
        }
        return command ? HeldWriteOutcome::Unconfirmed : HeldWriteOutcome::Dropped;
    });
}
