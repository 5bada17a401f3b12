/*
 * Splits a server line into code and text, and unwraps a text that ends in a CRC. The result of
 * the unwrapping carries either the data or the reason for refusing it, so a caller tests ok
 * first.
 */
#include "providers/comm/tnsvranswer.h"

#include "providers/comm/modbuscrc16.h"
#include "providers/comm/tnsvrprotocol.h"

#include "core/cp1251.h"

TnSvrAnswer TnSvrAnswer::fromLine(const QString &line)
{
    TnSvrAnswer answer;
    // Only the first blank splits: "104 A B" gives the code "104" and the text "A B".
    const int blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        answer.m_code = line;
    } else {
        answer.m_code = line.left(blank);
        answer.m_text = line.mid(blank + 1);
    }
    return answer;
}

bool TnSvrAnswer::hasCode(int code) const
{
    return m_code == QString::number(code);
}

TnSvrProtectedText TnSvrAnswer::protectedText() const
{
    TnSvrProtectedText result;
    const int equals = m_text.lastIndexOf(QLatin1Char('='));
    const int tilde = m_text.lastIndexOf(QLatin1Char('~'));
    // A marker that is absent gives -1, so the maximum is negative only when both are.
    const int marker = qMax(equals, tilde);
    if (marker < 0) {
        result.error = QStringLiteral("no \"=\" or \"~\" before the CRC");
        return result;
    }
    const QStringView crcField = QStringView(m_text).mid(marker + 1);
    // Held in 64 bits: "1FFFF" stays larger than a 16-bit CRC and is refused, not cut down to
    // FFFF.
    qint64 crc = 0;
    if (!TnSvrProtocol::parseHex(crcField, &crc)) {
        result.error = QStringLiteral("CRC \"%1\" is not hexadecimal").arg(crcField.toString());
        return result;
    }
    const QString data = m_text.left(marker);
    const quint16 computed = modbusCrc16(toCp1251(data));
    if (crc != computed) {
        result.error = QStringLiteral("CRC %1 does not match the data (%2)")
                           .arg(crcField.toString(), TnSvrProtocol::hexText(computed));
        return result;
    }
    result.ok = true;
    result.data = data;
    result.lastPage = marker == equals;
    return result;
}
