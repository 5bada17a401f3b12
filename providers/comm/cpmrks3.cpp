/*
 * Polls the four groups in turn and stores each answer's readings at their physical positions, so
 * a failed group ends the poll with the earlier groups renewed and the later ones as they were.
 */
#include "providers/comm/cpmrks3.h"

CpmRKS3::CpmRKS3(QObject *parent)
    : CpmInputModule(parent)
{
}

CpmRKS3::CpmRKS3()
    : CpmRKS3(nullptr)
{
}

CpmRKS3::~CpmRKS3()
{
    stopPolling();
}

int CpmRKS3::scaledValue(int d) const
{
    const unsigned divisor = unsigned(m_divisor == 0 ? 1 : m_divisor);
    // Reading 21 gives (21 - 16) * 4 / 4 = 5, the same as reading 20, so the scale does not jump
    // at the threshold.
    const int x = d > m_threshold ? (d - m_offset) * m_multiplier : d;
    const unsigned q = unsigned(x) / divisor;
    const unsigned r = unsigned(x) % divisor;
    // Reading 1 has quotient 0 and remainder 1, which the rounding below would turn into 0.
    if (q == 0 && r > 0)
        return 1;
    return int(r >= 2 ? q + 1 : q);
}

bool CpmRKS3::poll(QSerialPort *port, bool emulation)
{
    if (!enable() || emulation || !port)
        return true;
    QByteArray answer;
    for (int g = 0; g < 4; ++g) {
        if (request_20x(port, groupCode(g), answer)) {
            setNoLink(true);
            return false;
        }
        for (int j = 0; j < groupSize; ++j) {
            const quint8 byte = quint8(answer.at(j));
            const int p = groupSize * g + j;
            setFaultBit(p, byte & 0x80);
            setValue(p, scaledValue(byte & 0x7F));
        }
    }
    setNoLink(false);
    return true;
}

bool CpmRKS3::request_20x(QSerialPort *port, quint8 code, QByteArray &answer)
{
    return requestGroup(port, code, answer, 0, "CpmRKS3::request_20x");
}
