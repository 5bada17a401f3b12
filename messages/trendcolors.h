#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The colours of trend curves: Qt's named colours dark enough to read on white, in
// Qt's alphabetical order, and the colour text of a trend set.
class TrendColors
{
public:
    // Every name of QColor::colorNames() whose luma (0.299 R + 0.587 G + 0.114 B) / 255
    // is at most 0.5 (but "transparent"); the list begins black, blue, blueviolet, brown.
    static QStringList darkColorNames();
    // The colour after c in that list (after the last, the first); blue when no entry
    // is c.
    static QColor nextDarkColor(const QColor &c);
    // The colour a set's colour text names (an SVG keyword or "#" and hex digits); blue
    // for an empty or unknown text.
    static QColor colorFromText(const QString &text);
};
