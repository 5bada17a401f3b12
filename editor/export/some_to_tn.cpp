/*
 * Builds the text pieces that machine and sensor records have in common: hexadecimal numbers, the
 * record's head line and the register lines. The caller's address and save counters pass by
 * reference through one device after another, so the order of the calls decides which addresses a
 * device gets.
 */
#include "editor/export/some_to_tn.h"

namespace Init {

void appendHex(QString &text, int n, int digits)
{
    char reversed[2 * sizeof(unsigned)];
    int length = 0;
    unsigned value = unsigned(n);
    // The lowest digit comes out first, so the digits are collected reversed and copied back to
    // front. The loop runs at least once, so 0 gives "0"; 26 with four digits gives "001A".
    do {
        reversed[length++] = "0123456789ABCDEF"[value % 16];
        value /= 16;
    } while (value != 0);
    for (int k = length; k < digits; ++k)
        text += QLatin1Char('0');
    while (length > 0)
        text += QLatin1Char(reversed[--length]);
}

QString hexText(int n, int digits)
{
    QString text;
    appendHex(text, n, digits);
    return text;
}

some_to_TN::~some_to_TN() = default;

QString some_to_TN::text() const
{
    return QString();
}

QString some_to_TN::recordHead(const char *kind) const
{
    QString head = QStringLiteral("~");
    appendHex(head, number, 4);
    head += QLatin1Char(':');
    appendHex(head, secondNumber, 4);
    head += QLatin1Char(' ') + QLatin1String(kind) + QStringLiteral(" [") + deviceTag + QLatin1Char(']') + deviceTitle
            + QStringLiteral("\r\n");
    return head;
}

QString some_to_TN::registerLines(const Register *registers, int count, const char *kind, int &address, int &save,
                                  QStringList &saveLines) const
{
    // Written piece by piece: an export of thousands of devices makes these lines by the
    // hundred thousand.
    const QString prefix = QStringLiteral(" - - 00.") + QLatin1String(kind) + QLatin1Char('_') + deviceTag
                           + QLatin1Char('_');
    QString lines;
    lines.reserve(count * (prefix.size() + 32));
    for (int k = 0; k < count; ++k) {
        const Register &r = registers[k];
        // Built before the counter moves, because the save line repeats the same place. Address
        // 0x10, second number 1 and code 7 give "0010:0001.07"; with save 10 the save line is
        // "$0010:0001.07=A.D".
        QString place;
        appendHex(place, address, 4);
        place += QLatin1Char(':');
        appendHex(place, secondNumber, 4);
        place += QLatin1Char('.');
        appendHex(place, r.code, 2);
        lines += QLatin1Char('@') + place + QLatin1Char(' ') + QLatin1String(r.writable ? "RW" : "RO") + prefix
                 + QLatin1String(r.name) + QStringLiteral("\r\n");
        if (r.saved) {
            QString line = QLatin1Char('$') + place + QLatin1Char('=');
            appendHex(line, save, 0);
            line += QStringLiteral(".D\r\n");
            saveLines.append(line);
            save += 2;
        }
        if (r.advances)
            ++address;
    }
    return lines;
}

} // namespace Init
