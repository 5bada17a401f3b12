#pragma once

#include "visual/visbase.h"
#include "visual/vissimplelinewidget.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QSize>

// A static line figure of a free page: edges, diagonals, steps and corners of its
// rectangle (see VisSimpleLineWidget). It has no state and reacts to nothing.
class VisSimpleLine : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(int lineWidth READ lineWidth WRITE setLineWidth)
    Q_PROPERTY(int centerH READ centerH WRITE setCenterH)
    Q_PROPERTY(int centerV READ centerV WRITE setCenterV)
    Q_PROPERTY(Option option READ option WRITE setOption)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(Qt::PenStyle style READ style WRITE setStyle)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool autoFillBackground READ autoFillBackground WRITE setAutoFillBackground)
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

    Q_INVOKABLE explicit VisSimpleLine(QObject *parent = nullptr);

    VisSimpleLineWidget *lineWidget() const { return m_widget; }

    QPoint pos() const;
    QSize size() const;
    int lineWidth() const;
    int centerH() const;
    int centerV() const;
    Option option() const;
    QColor lineColor() const;
    Qt::PenStyle style() const;
    QColor backgroundColor() const;
    bool autoFillBackground() const;

    // Only on a free page (a container that is not structural).
    bool canBeChildOf(Component *parent, int mode) override;
    // After the component's copy: the figure and its colours, not centerH.
    void copyContentTo(Component *target) override;

public slots:
    void setPos(QPoint pos);
    void setSize(QSize size);
    void setOption(int option);
    void setStyle(Qt::PenStyle style);
    void setCenterH(int newCenterH);
    void setCenterV(int centerV);
    void setLineWidth(int width);
    void setAutoFillBackground(bool on);
    void setBackgroundColor(QColor color);
    void setLineColor(QColor color);

private:
    QPointer<VisSimpleLineWidget> m_widget;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VisSimpleLine::Option)
