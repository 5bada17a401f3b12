#pragma once

#include "visual/vissubunit.h"

#include <QColor>

class QWidget;

// Visuals for tests of the visual bases and containers. Each owns a small square widget
// filled with its colour, so that a grab shows which one lies on top.

// A device picture: it goes only into a WemUnit, its position is its widget's, and it
// counts its redraws.
class TestSubUnit : public VisSubUnit
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestSubUnit(QObject *parent = nullptr);

    int refreshes = 0;

    QPoint pos() override;
    bool canBeChildOf(Component *parent, int mode) override;

public slots:
    void setPos(QPoint pos) override;
    void refreshState() override;
};

// A device picture of another class, for copies across classes.
class TestOtherSubUnit : public VisSubUnit
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestOtherSubUnit(QObject *parent = nullptr);

    QPoint pos() override;
    bool canBeChildOf(Component *parent, int mode) override;

public slots:
    void setPos(QPoint pos) override;
    void refreshState() override {}
};

// A plain element (like a label or a button): it goes into any container.
class TestPlainVisual : public VisBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestPlainVisual(QObject *parent = nullptr);

    bool canBeChildOf(Component *parent, int mode) override;
};

namespace testvisuals {
// A widget of the given size filled with the colour.
QWidget *filledWidget(const QColor &color, int size = 20);
// Sets the fill colour of the visual's widget.
void setFill(VisBase *visual, const QColor &color);
} // namespace testvisuals
