#pragma once

#include "providers/comm/cpminputmodule.h"

// The RKS module: 64 counter inputs whose 7-bit readings are scaled to values, with a
// fault bit per channel in bit 7 of each reading. The scale is fixed: 0 stays 0, 1 .. 20
// become a quarter rounded half up (at least 1), 21 .. 127 lose 16.
class CpmRKS3 : public CpmInputModule
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CpmRKS3(QObject *parent);
    Q_INVOKABLE CpmRKS3();
    ~CpmRKS3() override;

    // The value of a 7-bit reading on this module's scale.
    int scaledValue(int d) const;

    // Under emulation nothing is asked and the readings stay as they are.
    bool poll(QSerialPort *port, bool emulation) override;
    // True on failure.
    bool request_20x(QSerialPort *port, quint8 code, QByteArray &answer);

private:
    const int m_divisor = 4;
    const int m_offset = 16;
    const int m_multiplier = 4;
    const int m_threshold = 20;
};
