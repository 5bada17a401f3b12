#include "editor/export/some_to_tn.h"

namespace Init {

QString hexText(int n, int digits)
{
    return QStringLiteral("%1").arg(n, digits, 16, QLatin1Char('0')).toUpper();
}

some_to_TN::~some_to_TN() = default;

QString some_to_TN::text() const
{
    return QString();
}

QString some_to_TN::recordHead(const char *kind) const
{
    return QStringLiteral("~%1:%2 %3 [%4]%5\r\n")
        .arg(hexText(number, 4), hexText(secondNumber, 4), QLatin1String(kind), deviceTag, deviceTitle);
}

QString some_to_TN::registerLines(const Register *registers, int count, const char *kind, int &address,
                                  int &save, QStringList &saveLines) const
{
    const QString module = hexText(secondNumber, 4);
    QString lines;
    for (int k = 0; k < count; ++k) {
        const Register &r = registers[k];
        const QString place = QStringLiteral("%1:%2.%3").arg(hexText(address, 4), module, hexText(r.code, 2));
        lines += QStringLiteral("@%1 %2 - - 00.%3_%4_%5\r\n")
                     .arg(place, QLatin1String(r.writable ? "RW" : "RO"), QLatin1String(kind), deviceTag,
                          QLatin1String(r.name));
        if (r.saved) {
            saveLines.append(QStringLiteral("$%1=%2.D\r\n").arg(place, hexText(save)));
            save += 2;
        }
        if (r.advances)
            ++address;
    }
    return lines;
}

} // namespace Init
