#include "providers/comm/kvbusheldwrites.h"

void KvBusHeldWrites::hold(const KvBusTagRW &tag)
{
    const Write w{tag.name(), tag.sentValue(), tag.sentWrittenMs()};
    for (Write &held : m_writes) {
        if (held.name == w.name) {
            held = w;
            return;
        }
    }
    m_writes.append(w);
}

int KvBusHeldWrites::restore(const KvBusTagList &tags, qint64 nowMs)
{
    int restored = 0;
    for (const Write &w : qAsConst(m_writes)) {
        if (nowMs - w.writtenMs > maxAgeMs)
            continue;
        for (KvBusTagRW *tag : tags) {
            if (tag->name() == w.name) {
                if (tag->requeue(w.value, w.writtenMs))
                    ++restored;
                break;
            }
        }
    }
    m_writes.clear();
    return restored;
}
