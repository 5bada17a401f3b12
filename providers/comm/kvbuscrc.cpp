/*
 * Computes a CRC-32 through a 256-entry table built at compile time; add and addByte advance the
 * same running state, so splitting the data into pieces does not change the result.
 */
#include "providers/comm/kvbuscrc.h"

#include <array>

namespace {

constexpr std::array<quint32, 256> makeKvBusCrcTable()
{
    std::array<quint32, 256> entries{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        // Eight shifts take one byte value through the polynomial, lowest bit first.
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        entries[n] = c;
    }
    return entries;
}

constexpr std::array<quint32, 256> kvBusCrcTable = makeKvBusCrcTable();

} // namespace

void KvBusCrc::add(const void *data, int size)
{
    const auto *p = static_cast<const uchar *>(data);
    quint32 c = m_state;
    for (int i = 0; i < size; ++i)
        c = kvBusCrcTable[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    m_state = c;
}

void KvBusCrc::addByte(quint8 byte)
{
    m_state = kvBusCrcTable[(m_state ^ byte) & 0xFFu] ^ (m_state >> 8);
}

quint32 KvBusCrc::of(const void *data, int size)
{
    KvBusCrc crc;
    crc.add(data, size);
    return crc.value();
}
