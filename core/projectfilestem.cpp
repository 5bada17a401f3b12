#include "core/projectfilestem.h"

QString projectFileStem(const QString &path)
{
    const int nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const int dot = path.indexOf(QLatin1Char('.'), nameStart);
    return dot < 0 ? path : path.left(dot);
}
