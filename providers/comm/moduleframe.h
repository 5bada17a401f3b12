#pragma once

#include <QByteArray>
#include <QtGlobal>

// The framed byte protocol of the discrete and counter modules. A frame starts with
// startByte; every later byte is escaped on the wire (0x55 as 0xAA 0x00, 0xAA as 0xAA
// 0x01). The byte after the start is the request byte: request code plus module address.
// A write frame carries its payload and a sum byte (the address plus every payload
// byte); an answer carries no start byte, and its last byte is such a sum where the
// request has one.
class ModuleFrame
{
public:
    static constexpr quint8 startByte = 0x55;
    static constexpr quint8 escapeByte = 0xAA;
    static constexpr quint8 writeCode = 0x20;

    static void appendEscaped(QByteArray &out, quint8 byte);
    // Start byte and request byte; the DIO module takes its request byte unescaped.
    static QByteArray readRequest(quint8 requestByte, bool escaped = true);
    // Start byte, request byte writeCode + address, payload and sum, all escaped.
    static QByteArray writeFrame(quint8 address, const QByteArray &payload);
    // The address plus every byte.
    static quint8 sum(quint8 address, const QByteArray &bytes);
    // The address plus bytes 0 .. n-2 equals the last byte.
    static bool sumOk(quint8 address, const QByteArray &answer);

    // Undoes the escapes byte by byte; the mark of an escape survives between arrivals.
    class Unescaper
    {
    public:
        // False while the byte only marks the next one.
        bool take(quint8 in, quint8 *out);
        void reset() { m_marked = false; }

    private:
        bool m_marked = false;
    };
};
