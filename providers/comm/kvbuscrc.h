#pragma once

#include <QtGlobal>

// The CRC-32 of IEEE 802.3 and zlib (reflected polynomial 0xEDB88320, start 0xFFFFFFFF,
// result complemented), as KvBus uses it for its frames and for the tag-set check. Bytes
// may be added piece by piece: the tag-set check feeds one value at a time.
class KvBusCrc
{
public:
    void add(const void *data, int size);
    void addByte(quint8 byte);
    // Over no bytes at all this is 0.
    quint32 value() const { return ~m_state; }

    static quint32 of(const void *data, int size);

private:
    quint32 m_state = 0xFFFFFFFFu;
};
