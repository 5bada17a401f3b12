/*
 * Filters Qt's named colours by brightness and steps through the resulting list by comparing
 * colour values, not names, so a colour given as hex digits finds its place too.
 */
#include "messages/trendcolors.h"

QStringList TrendColors::darkColorNames()
{
    // Built at the first call and kept for the process; later calls hand out the same implicitly
    // shared list.
    static const QStringList names = [] {
        QStringList dark;
        const QStringList all = QColor::colorNames();
        for (const QString &name : all) {
            const QColor c(name);
            // "transparent" is dark by its numbers, but a curve in it cannot be seen.
            if (c.alpha() == 255 && (0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue()) / 255.0 <= 0.5)
                dark.append(name);
        }
        return dark;
    }();
    return names;
}

QColor TrendColors::nextDarkColor(const QColor &c)
{
    const QStringList names = darkColorNames();
    for (int i = 0; i < names.size(); ++i) {
        if (QColor(names.at(i)) == c)
            return QColor(names.value(i + 1, names.value(0)));
    }
    return QColor(names.value(1, QStringLiteral("blue")));
}

QColor TrendColors::colorFromText(const QString &text)
{
    const QColor c(text.trimmed());
    return c.isValid() ? c : QColor(Qt::blue);
}
