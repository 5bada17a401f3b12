/*
 * Maps logical channels to physical positions for the readers and builds the group request for the
 * derived modules. The setters take physical positions unchecked, while the readers take logical
 * channels and go through the table, so callers must keep the two numberings apart.
 */
#include "providers/comm/cpminputmodule.h"

#include "providers/comm/moduleframe.h"

namespace {

// Logical channels 8g .. 8g+7 (one row per g) to physical positions.
const int cpmChannelOrder[CpmInputModule::channelCount] = {
    24, 0, 8,  16, 48, 32, 56, 40, //
    26, 2, 10, 18, 50, 34, 58, 42, //
    25, 1, 9,  17, 49, 33, 57, 41, //
    28, 4, 12, 20, 52, 36, 60, 44, //
    27, 3, 11, 19, 51, 35, 59, 43, //
    29, 5, 13, 21, 53, 37, 61, 45, //
    30, 6, 14, 22, 54, 38, 62, 46, //
    31, 7, 15, 23, 55, 39, 63, 47, //
};

} // namespace

CpmInputModule::CpmInputModule(QObject *parent)
    : ComPortModule(parent)
{
}

int CpmInputModule::physicalChannel(int ch)
{
    if (ch < 0 || ch >= channelCount)
        return -1;
    return cpmChannelOrder[ch];
}

bool CpmInputModule::channelValid(quint8 ch) const
{
    const int p = physicalChannel(ch);
    if (p < 0)
        return false;
    // Logical channel 0 sits at position 24, so its fault is bit 0 of byte 3.
    return (m_faultBits[size_t(p / 8)] & (1u << (p % 8))) == 0;
}

int CpmInputModule::channelValue(quint8 ch) const
{
    const int p = physicalChannel(ch);
    return p < 0 ? 0 : m_values[size_t(p)].load();
}

void CpmInputModule::setFaultBit(int p, bool on)
{
    const quint8 mask = quint8(1u << (p % 8));
    if (on)
        m_faultBits[size_t(p / 8)] |= mask;
    else
        m_faultBits[size_t(p / 8)] &= quint8(~mask);
}

bool CpmInputModule::requestGroup(QSerialPort *port, quint8 code, QByteArray &answer, int pauseMs,
                                  const char *signature)
{
    // Code and address share one byte: code 0x40 and address 3 give 0x43, so an address from 0x20
    // up would run into the next group's code.
    const QByteArray request = ModuleFrame::readRequest(quint8(code + adress()));
    return frameTransaction(port, request, groupAnswerSize, true, pauseMs, answer, signature, true, code);
}
