#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// Modbus RTU frames of the thermometry modules: [address][function][register][count]
// with the words high byte first, closed by the CRC-16/MODBUS low byte first.
class ModbusFrame
{
public:
    static constexpr quint8 readHolding = 3;
    static constexpr quint8 writeMultiple = 16;

    // A request of register and count with its CRC (the read functions, 8 bytes).
    static QByteArray request(quint8 address, quint8 function, quint16 reg, quint16 count);
    // Function 3: count registers from reg.
    static QByteArray readRequest(quint8 address, quint16 reg, quint16 count);
    // Function 16: the words from reg.
    static QByteArray writeRequest(quint8 address, quint16 reg, const QVector<quint16> &words);
    // The frame with its CRC appended.
    static QByteArray withCrc(QByteArray frame);
    // The last two bytes are the CRC of the bytes before them.
    static bool crcOk(const QByteArray &frame);
    // The big-endian word at a byte offset; 0 beyond the end.
    static quint16 wordAt(const QByteArray &bytes, int offset);
    // How many bytes the answer to a request has: 8 for the write functions, else
    // 5 + 2 per register read.
    static int answerSize(quint8 function, quint16 count);
};
