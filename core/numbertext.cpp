#include "core/numbertext.h"

#include <QtMath>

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
    places = qBound(0, places, maxIntPlaces);
    if (places == 0)
        return QString::number(value);
    // An int has at most ten digits, well inside a double's exact range.
    return QString::number(value / qPow(10.0, places), 'f', places);
}

} // namespace numbertext
