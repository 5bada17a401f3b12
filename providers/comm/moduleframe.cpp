/*
 * Turns payloads into escaped frames and received bytes back into plain ones. Escaping is applied
 * last when sending and undone first when receiving, so sum and sumOk work on plain bytes only.
 * The start byte is written raw, which keeps it unique on the wire.
 */
#include "providers/comm/moduleframe.h"

void ModuleFrame::appendEscaped(QByteArray &out, quint8 byte)
{
    if (byte == startByte) {
        out.append(char(escapeByte));
        out.append(char(0x00));
    } else if (byte == escapeByte) {
        out.append(char(escapeByte));
        out.append(char(0x01));
    } else {
        out.append(char(byte));
    }
}

QByteArray ModuleFrame::readRequest(quint8 requestByte, bool escaped)
{
    QByteArray out(1, char(startByte));
    if (escaped)
        appendEscaped(out, requestByte);
    else
        out.append(char(requestByte));
    return out;
}

QByteArray ModuleFrame::writeFrame(quint8 address, const QByteArray &payload)
{
    QByteArray out(1, char(startByte));
    // The sum is escaped too: address 0x35 gives 0x55 here and leaves as 0xAA 0x00.
    appendEscaped(out, quint8(writeCode + address));
    for (char c : payload)
        appendEscaped(out, quint8(c));
    appendEscaped(out, sum(address, payload));
    return out;
}

quint8 ModuleFrame::sum(quint8 address, const QByteArray &bytes)
{
    quint8 s = address;
    for (char c : bytes)
        s = quint8(s + quint8(c));
    return s;
}

bool ModuleFrame::sumOk(quint8 address, const QByteArray &answer)
{
    if (answer.isEmpty())
        return false;
    // A lone byte passes when it equals the address.
    return sum(address, answer.left(answer.size() - 1)) == quint8(answer.at(answer.size() - 1));
}

bool ModuleFrame::Unescaper::take(quint8 in, quint8 *out)
{
    // The byte after a mark is decoded even if it is 0xAA itself; any value but 0x00 yields 0xAA.
    if (m_marked) {
        m_marked = false;
        *out = in == 0x00 ? startByte : escapeByte;
        return true;
    }
    if (in == escapeByte) {
        m_marked = true;
        return false;
    }
    *out = in;
    return true;
}
