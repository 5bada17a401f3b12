/*
 * Builds the command lines for the server, converts numbers to and from the hexadecimal text used
 * in both directions, and sorts short answer texts. Each command built here gets its CR LF from
 * one helper. Only the filter command takes free text, so it alone checks for characters that
 * would break the line; the others consist of fixed words and hexadecimal numbers.
 */
#include "providers/comm/tnsvrprotocol.h"

#include "core/classlogger.h"
#include "core/cp1251.h"
#include "providers/comm/modbuscrc16.h"

#include <algorithm>
#include <limits>

namespace {

// Accepts ASCII digits only; QChar's own digit test would also let other scripts' digits through.
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

QByteArray line(const QByteArray &text)
{
    return text + "\r\n";
}

// A character that a server may take for the end of a line, or that has no business in a
// command: C0 and C1 controls, DEL, and the Unicode line and paragraph separators.
bool endsLine(QChar c)
{
    const ushort u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

// The text with such characters written as escapes, so that a log line stays one line.
QString visibleText(const QString &text)
{
    QString visible;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r'))
            visible += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            visible += QLatin1String("\\n");
        else if (endsLine(c))
            visible += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            visible += c;
    }
    return visible;
}

} // namespace

// Writes sign and magnitude, not two's complement, without prefix or padding: 26 gives "1A" and
// -26 gives "-1A".
QString TnSvrProtocol::hexText(qint64 value)
{
    // The magnitude of the most negative value only fits the unsigned type.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude, 16).toUpper();
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// Takes either letter case and one leading minus, but no plus, blank or "0x". *value is written
// only on success, so a caller's preset stays after a failure.
bool TnSvrProtocol::parseHex(QStringView text, qint64 *value)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text = text.mid(1);
    if (text.isEmpty())
        return false;
    // One more than the largest magnitude, so that the most negative value is accepted.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (const QChar c : text) {
        const int digit = hexDigit(c);
        // Tests for overflow before it can happen: magnitude * 16 + digit passes the limit exactly
        // when magnitude is above this rounded-down quotient.
        if (digit < 0 || magnitude > (limit - quint64(digit)) / 16)
            return false;
        magnitude = magnitude * 16 + quint64(digit);
    }
    *value = negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
    return true;
}

bool TnSvrProtocol::parseHex(QStringView text, int *value)
{
    // Parsed wide first, then checked against int: "-80000000" fits, while "FFFFFFFF" is
    // 4294967295 and is refused, not read as -1.
    qint64 wide = 0;
    if (!parseHex(text, &wide) || wide < std::numeric_limits<int>::min()
        || wide > std::numeric_limits<int>::max())
        return false;
    *value = int(wide);
    return true;
}

QString TnSvrProtocol::crcText(const QString &text)
{
    return hexText(modbusCrc16(toCp1251(text)));
}

// Makes one CRC over bits 8 to 15 of the values and one over bits 0 to 7, and joins them, high
// part first. 0x1234 adds 0x12 to one and 0x34 to the other; higher bits do not count.
QString TnSvrProtocol::checkText(const QVector<int> &values)
{
    QByteArray high, low;
    high.reserve(values.size());
    low.reserve(values.size());
    for (const int value : values) {
        high.append(char((value >> 8) & 0xFF));
        low.append(char(value & 0xFF));
    }
    return hexText(modbusCrc16(high)) + hexText(modbusCrc16(low));
}

// The parameter named line hides the helper of that name, hence the call through ::line.
bool TnSvrProtocol::setFilterCommand(const QString &filter, QByteArray *line)
{
    if (std::any_of(filter.cbegin(), filter.cend(), endsLine)) {
        logWarning(QStringLiteral("tag filter \"%1\" refused: a line break or other control character "
                                  "in it would end the SETFILTER command early and send the rest to "
                                  "the server as commands of its own")
                       .arg(visibleText(filter)),
                   WEM_SENDER);
        // Leaves no earlier command in the buffer for a caller that sends it regardless of the
        // result.
        line->clear();
        return false;
    }
    *line = ::line("SETFILTER " + toCp1251(filter));
    return true;
}

QByteArray TnSvrProtocol::createTagListCommand()
{
    return line("CREATETAGLIST");
}

QByteArray TnSvrProtocol::tagNamesCommand(int start)
{
    return line("GETTAGLIST " + hexText(start).toLatin1());
}

QByteArray TnSvrProtocol::fixAllCommand()
{
    return line("FIXALL");
}

// The command words end in a blank that parts them from the start index: AllValues from 26 gives
// "GETALL 1A". A code without a page command gives an empty array, without even a CR LF.
QByteArray TnSvrProtocol::pageCommand(Code code, int start)
{
    const char *command = nullptr;
    switch (code) {
    case AllValues: command = "GETALL "; break;
    case ChangedValues: command = "GETCHG "; break;
    case TagProps: command = "GETPROPS "; break;
    default: return QByteArray();
    }
    return line(command + hexText(start).toLatin1());
}

QByteArray TnSvrProtocol::writeValueCommand(int index, int value)
{
    return protectedArguments("WNM", index, value);
}

QByteArray TnSvrProtocol::setFlagCommand(int index, int state)
{
    return protectedArguments("SETFLAG", index, state);
}

QByteArray TnSvrProtocol::checkTextCommand()
{
    return line("GETCRC");
}

QByteArray TnSvrProtocol::messageCommand()
{
    return line("GETMSG");
}

// The whole text must match, so "OK" with anything after it is not an acceptance.
bool TnSvrProtocol::isFilterAccepted(const QString &answerText)
{
    return answerText == QLatin1String("OK");
}

bool TnSvrProtocol::isTaken(const QString &answerText)
{
    return answerText == QLatin1String("!");
}

TnSvrProtocol::MessageAction TnSvrProtocol::messageAction(const QString &answerText)
{
    // Tested first and anywhere in the text, so "RELOAD 400" stops the asking and does not reload.
    if (answerText.contains(QLatin1String("400")))
        return StopAskingMessages;
    if (answerText.startsWith(QLatin1String("RELOAD")))
        return ReloadTagList;
    return IgnoreMessage;
}

// The CRC covers both numbers and the blank between them, but not the command word: index 26 and
// value -1 are summed as "1A -1", and the CRC follows after another blank.
QByteArray TnSvrProtocol::protectedArguments(const char *command, int index, int value)
{
    const QString arguments = hexText(index) + QLatin1Char(' ') + hexText(value);
    return line(command + QByteArray(" ") + (arguments + QLatin1Char(' ') + crcText(arguments)).toLatin1());
}
