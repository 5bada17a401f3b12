/*
 * Turns a flag set into text and back, using just the names and the per-flag access that a derived
 * class supplies.
 */
#include "propedit/wempropflags.h"

WemPropertyBase::~WemPropertyBase() = default;

WemPropFlags::~WemPropFlags() = default;

QString WemPropFlags::toString() const
{
    const QStringList names = flagNames();
    QStringList set;
    for (int i = 0; i < names.size(); ++i) {
        if (flag(i))
            set << names.at(i);
    }
    return QLatin1Char('[') + set.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void WemPropFlags::fromString(const QString &text)
{
    const QStringList names = flagNames();
    // Each flag is written, on or off, so one missing from the text is cleared.
    for (int i = 0; i < names.size(); ++i)
        setFlag(i, text.contains(names.at(i), Qt::CaseSensitive));
}
