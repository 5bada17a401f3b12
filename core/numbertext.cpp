#include "core/numbertext.h"

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace numbertext {

int boundedPlaces(int places)
{
    if (places < 0)
        return 6;
    return qMin(places, maxPlaces);
}

QString fixed(double value, int places)
{
    return QString::number(value, 'f', boundedPlaces(places));
}

QString impliedDecimals(int value, int places)
{
    if (places <= 0)
        return QString::number(value);
    // Through qint64: the magnitude of INT_MIN is no int.
    const qint64 whole = value;
    QString digits = QString::number(qAbs(whole));
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    if (places <= maxPlaces) {
        if (digits.size() <= places)
            digits.prepend(QString(places + 1 - digits.size(), QLatin1Char('0')));
        digits.insert(digits.size() - places, QLatin1Char('.'));
        return sign + digits;
    }
    if (value == 0)
        return QStringLiteral("0");
    const qint64 exponent = qint64(digits.size() - 1) - places;
    if (digits.size() > 1)
        digits.insert(1, QLatin1Char('.'));
    return sign + digits + QLatin1Char('e') + QString::number(exponent);
}

double shifted(double value, int places)
{
    // In steps that a double's powers of ten hold: 10 to the 309th is infinite, and a
    // division by it would give 0 for a quotient a double still holds. A value that has
    // become 0 stays 0, so even INT_MAX places take a few steps.
    while (places > 0 && value != 0 && std::isfinite(value)) {
        const int step = qMin(places, std::numeric_limits<double>::max_exponent10);
        value /= std::pow(10.0, step);
        places -= step;
    }
    return value;
}

} // namespace numbertext
