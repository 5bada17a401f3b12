#pragma once

#include <QByteArray>
#include <QtGlobal>

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final inversion
// ("123456789" gives 0x4B37; no bytes give 0xFFFF). Modbus RTU frames carry it low byte
// first; the TnSvr protocol writes it as a hexadecimal number.
quint16 modbusCrc16(const char *bytes, qsizetype length);
quint16 modbusCrc16(const QByteArray &bytes);
