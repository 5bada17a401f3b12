#pragma once

#include <QList>
#include <QMetaType>
#include <QPoint>

// The screen positions of a picture, in the user's order.
class WemPositionSet : public QList<QPoint>
{
public:
    WemPositionSet() = default;
    WemPositionSet(const QList<QPoint> &points) : QList<QPoint>(points) {}
    WemPositionSet(std::initializer_list<QPoint> points) : QList<QPoint>(points) {}

    // Point i, or (0, 0) for an index outside the list: callers step through positions
    // without checking the count first.
    QPoint at(int i) const;
};

Q_DECLARE_METATYPE(WemPositionSet)
