#include "providers/comm/kvbusheldwrites.h"

void KvBusHeldWrites::hold(const KvBusTagRW &tag)
{
    m_writes.hold(tag.name(), tag.sentValue(), tag.sentWrittenMs());
}

int KvBusHeldWrites::restore(const KvBusTagList &tags, qint64 nowMs)
{
    return m_writes.restore(nowMs, [&tags](const QString &name, const KvBusValue &value, qint64 writtenMs) {
        for (KvBusTagRW *tag : tags) {
            if (tag->name() == name)
                return tag->requeue(value, writtenMs);
        }
        return false;
    });
}
