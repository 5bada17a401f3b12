/*
 * Reads the fault bytes and then the converter codes of the module, turning each code into a
 * value; the first failed request ends the poll.
 */
#include "providers/comm/cpmdat3.h"

#include "providers/comm/moduleframe.h"

#include <cmath>

CpmDat3::CpmDat3(QObject *parent)
    : CpmInputModule(parent)
{
}

CpmDat3::CpmDat3()
    : CpmDat3(nullptr)
{
}

CpmDat3::~CpmDat3()
{
    stopPolling();
}

int CpmDat3::codeValue(quint8 code)
{
    // Rounded to the nearest integer: code 100 gives 4000000 / 18100 = 220.99, so 221.
    return int(std::lround(4000000.0 / (141.0 * code + 4000.0)));
}

bool CpmDat3::poll(QSerialPort *port, bool emulation)
{
    if (!enable() || emulation || !port)
        return true;
    QByteArray answer;
    if (request_A0(port, answer)) {
        setNoLink(true);
        return false;
    }
    for (int i = 0; i < 8; ++i)
        setFaultByte(i, quint8(answer.at(i)));
    for (int g = 0; g < 4; ++g) {
        if (request_20x(port, groupCode(g), answer)) {
            // Groups read before the failure keep their new values, the others their old ones.
            setNoLink(true);
            return false;
        }
        for (int i = 0; i < groupSize; ++i)
            setValue(groupSize * g + i, codeValue(quint8(answer.at(i))));
    }
    setNoLink(false);
    return true;
}

bool CpmDat3::request_20x(QSerialPort *port, quint8 code, QByteArray &answer)
{
    return requestGroup(port, code, answer, 1, "CpmDat3::request_20x");
}

bool CpmDat3::request_A0(QSerialPort *port, QByteArray &answer)
{
    const QByteArray request = ModuleFrame::readRequest(quint8(0xA0 + adress()));
    // Nine bytes are eight fault bytes and the sum; address 5 is asked with 0xA5.
    return frameTransaction(port, request, 9, true, 50, answer, "CpmDat3::request_A0", false, 0xA0);
}
