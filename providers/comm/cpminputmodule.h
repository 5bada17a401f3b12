#pragma once

#include "providers/comm/comportmodule.h"

#include <array>
#include <atomic>

// What the DAT and RKS modules share: 64 input channels, each with a value and a fault
// bit, read in four groups of 16 (request codes 0x20, 0x40, 0x60, 0x80). Channels are
// counted as the operator counts them (logical, 0 .. 63); the wiring puts logical channel
// ch at a physical position, which is where its value and fault bit are kept.
class CpmInputModule : public ComPortModule
{
    Q_OBJECT
public:
    static constexpr int channelCount = 64;
    static constexpr int groupSize = 16;
    // Bytes of a group answer: 16 channels and the sum.
    static constexpr int groupAnswerSize = 17;

    // The physical position of a logical channel; -1 above 63.
    static int physicalChannel(int ch);

    // False above channel 63; else whether the channel's fault bit is clear.
    bool channelValid(quint8 ch) const;
    // 0 above channel 63.
    int channelValue(quint8 ch) const;

protected:
    explicit CpmInputModule(QObject *parent = nullptr);

    // Request code of group g (0 .. 3).
    static quint8 groupCode(int g) { return quint8(0x20 * (g + 1)); }
    // The read transaction of one group.
    bool requestGroup(QSerialPort *port, quint8 code, QByteArray &answer, int pauseMs, const char *signature);

    void setFaultByte(int i, quint8 bits) { m_faultBits[size_t(i)] = bits; }
    void setFaultBit(int p, bool on);
    void setValue(int p, int value) { m_values[size_t(p)] = value; }

private:
    std::array<std::atomic<quint8>, 8> m_faultBits{};
    std::array<std::atomic_int, channelCount> m_values{};
};
