#pragma once

#include "providers/comm/cpminputmodule.h"

// The DAT module: 64 inputs measured as frequencies, each with a fault bit. A poll reads
// the fault bits (request 0xA0), then the four groups of converter codes; a code b reads
// as the value 4000000 / (141 b + 4000), so 0 gives 1000 and 255 gives 100.
class CpmDat3 : public CpmInputModule
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CpmDat3(QObject *parent);
    Q_INVOKABLE CpmDat3();
    ~CpmDat3() override;

    // The value of a converter code.
    static int codeValue(quint8 code);

    // Under emulation nothing is asked and the readings stay as they are.
    bool poll(QSerialPort *port, bool emulation) override;
    // Both true on failure.
    bool request_20x(QSerialPort *port, quint8 code, QByteArray &answer);
    bool request_A0(QSerialPort *port, QByteArray &answer);
};
