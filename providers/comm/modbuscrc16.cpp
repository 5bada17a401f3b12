/*
 * Computes the checksum one byte at a time from a 256-entry table built at compile time, so it
 * needs no setup and holds no changing state.
 */
#include "providers/comm/modbuscrc16.h"

#include <array>

namespace {

constexpr std::array<quint16, 256> makeTable()
{
    std::array<quint16, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        quint16 crc = quint16(byte);
        // Bits are consumed lowest first: byte 1 becomes 0xA001 after one step and 0xC0C1 after
        // all eight.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> crcTable = makeTable();

} // namespace

quint16 modbusCrc16(const char *bytes, qsizetype length)
{
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < length; ++i)
        crc = quint16((crc >> 8) ^ crcTable[(crc ^ quint8(bytes[i])) & 0xFF]);
    return crc;
}

quint16 modbusCrc16(const QByteArray &bytes)
{
    return modbusCrc16(bytes.constData(), bytes.size());
}
