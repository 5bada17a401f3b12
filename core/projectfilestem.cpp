#include "core/projectfilestem.h"

QString projectFileStem(const QString &path)
{
    // A project file named on Windows may come with either separator, or both.
    const int nameStart = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    const int dot = path.indexOf(QLatin1Char('.'), nameStart);
    return dot < 0 ? path : path.left(dot);
}
