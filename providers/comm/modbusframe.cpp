/*
 * Builds request frames and checks and reads answers, without keeping state. The builders lay down
 * address, function and big-endian words and finish in withCrc, so what they return is ready to
 * send. On the way back, crcOk judges a whole frame and wordAt picks words out of it.
 */
#include "providers/comm/modbusframe.h"

#include "providers/comm/modbuscrc16.h"

namespace {

void modbusAppendWord(QByteArray &out, quint16 word)
{
    out.append(char(word >> 8));
    out.append(char(word & 0xFF));
}

} // namespace

QByteArray ModbusFrame::readRequest(quint8 address, quint16 reg, quint16 count)
{
    return request(address, readHolding, reg, count);
}

QByteArray ModbusFrame::request(quint8 address, quint8 function, quint16 reg, quint16 count)
{
    QByteArray out;
    out.append(char(address));
    out.append(char(function));
    modbusAppendWord(out, reg);
    modbusAppendWord(out, count);
    return withCrc(out);
}

QByteArray ModbusFrame::writeRequest(quint8 address, quint16 reg, const QVector<quint16> &words)
{
    QByteArray out;
    out.append(char(address));
    out.append(char(writeMultiple));
    modbusAppendWord(out, reg);
    modbusAppendWord(out, quint16(words.size()));
    // The byte count is a single byte, so it holds for at most 127 words (254).
    out.append(char(words.size() * 2));
    for (quint16 w : words)
        modbusAppendWord(out, w);
    return withCrc(out);
}

QByteArray ModbusFrame::withCrc(QByteArray frame)
{
    const quint16 crc = modbusCrc16(frame.constData(), frame.size());
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

bool ModbusFrame::crcOk(const QByteArray &frame)
{
    // At least one byte must stand before the CRC.
    if (frame.size() < 3)
        return false;
    const int n = frame.size() - 2;
    const quint16 crc = modbusCrc16(frame.constData(), n);
    return quint8(frame.at(n)) == (crc & 0xFF) && quint8(frame.at(n + 1)) == (crc >> 8);
}

quint16 ModbusFrame::wordAt(const QByteArray &bytes, int offset)
{
    // Zero is also a valid register value, so a caller that must tell the two apart checks the
    // size itself.
    if (offset < 0 || offset + 1 >= bytes.size())
        return 0;
    return quint16((quint8(bytes.at(offset)) << 8) | quint8(bytes.at(offset + 1)));
}

int ModbusFrame::answerSize(quint8 function, quint16 count)
{
    if (function == writeMultiple || function == 6)
        return 8;
    // Address, function, byte count and CRC make the 5: ten registers give 25 bytes.
    return 2 * count + 5;
}
