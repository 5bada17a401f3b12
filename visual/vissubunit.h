#pragma once

#include "visual/visbase.h"

#include <QPoint>

// The picture of one device of an equipment unit. It lies inside a WemUnit, but its
// widget lies on the page beside the unit's anchor, so its position is in page
// coordinates.
class VisSubUnit : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
public:
    explicit VisSubUnit(QObject *parent = nullptr);

    // The search switch of the visuals' own names.
    static constexpr int VisualNameFlag = 6;

    virtual QPoint pos();

    // With the visual-name switch of the search: the object name, ignoring case.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    // Also the position, whatever the target's sub-unit class.
    void copyContentTo(Component *target) override;

public slots:
    virtual void setPos(QPoint pos);
    // Redraws the visual from the state of its bound device.
    virtual void refreshState() = 0;

protected:
    // The usual pos()/setPos of a concrete sub-unit: the widget's position.
    QPoint widgetPos();
    void moveWidget(QPoint pos);
};
