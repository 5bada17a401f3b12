#pragma once

#include "visual/visbase.h"
#include "visual/vissimplelinewidget.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QSize>

// What the two line visuals share: the figure kept in their widget (geometry, parts,
// pen and background) with its accessors. Each class declares its own stored properties
// over them.
class VisLineBase : public VisBase
{
    Q_OBJECT
public:
    enum OptionPart {
        Left = VisSimpleLineWidget::PartLeft,
        Right = VisSimpleLineWidget::PartRight,
        Top = VisSimpleLineWidget::PartTop,
        Bottom = VisSimpleLineWidget::PartBottom,
        LeftToRight = VisSimpleLineWidget::PartLeftToRight,
        RightToLeft = VisSimpleLineWidget::PartRightToLeft,
    };
    Q_DECLARE_FLAGS(Option, OptionPart)
    Q_FLAG(Option)

    // Takes the widget as its companion widget.
    VisLineBase(VisSimpleLineWidget *widget, QObject *parent);

    QPoint pos() const;
    QSize size() const;
    int lineWidth() const;
    int centerV() const;
    Option option() const;
    QColor lineColor() const;
    Qt::PenStyle style() const;
    QColor backgroundColor() const;
    bool autoFillBackground() const;

public slots:
    void setPos(QPoint pos);
    void setSize(QSize size);
    void setOption(int option);
    void setStyle(Qt::PenStyle style);
    void setCenterV(int centerV);
    void setLineWidth(int width);
    void setAutoFillBackground(bool on);
    void setBackgroundColor(QColor color);
    void setLineColor(QColor color);

protected:
    VisSimpleLineWidget *figureWidget() const { return m_figure; }
    // Geometry, width, centerV, parts, style, line and background colours, fill.
    void copyFigureTo(VisLineBase *target) const;

private:
    QPointer<VisSimpleLineWidget> m_figure;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VisLineBase::Option)
