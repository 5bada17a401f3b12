#pragma once

#include "visual/vislinebase.h"
#include "visual/vissimplelinewidget.h"

// A static line figure of a free page: edges, diagonals, steps and corners of its
// rectangle (see VisSimpleLineWidget). It has no state and reacts to nothing.
class VisSimpleLine : public VisLineBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(int lineWidth READ lineWidth WRITE setLineWidth)
    Q_PROPERTY(int centerH READ centerH WRITE setCenterH)
    Q_PROPERTY(int centerV READ centerV WRITE setCenterV)
    Q_PROPERTY(VisLineBase::Option option READ option WRITE setOption)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(Qt::PenStyle style READ style WRITE setStyle)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool autoFillBackground READ autoFillBackground WRITE setAutoFillBackground)
public:
    Q_INVOKABLE explicit VisSimpleLine(QObject *parent = nullptr);

    VisSimpleLineWidget *lineWidget() const { return figureWidget(); }
    int centerH() const;

    // Only on a free page (a container that is not structural).
    bool canBeChildOf(Component *parent, int mode) override;
    // After the component's copy: the figure and its colours, not centerH.
    void copyContentTo(Component *target) override;

public slots:
    void setCenterH(int newCenterH);
};
