#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

class QPainter;

// Draws a line figure inside its rectangle: any of the four edges and the two diagonals,
// with the edges split at a vertical centre line (x = |centerH|) and a horizontal one
// (y = |centerV|) so that steps and corners can be drawn. A centre line's sign picks the
// halves of the edges it crosses; a centre line that is not 0 is always drawn itself.
// It takes no mouse events of its own: a click goes on to the page below.
class VisSimpleLineWidget : public QWidget
{
    Q_OBJECT
public:
    // The parts of the figure; the values are those of the lines' option property.
    enum Part {
        PartLeft = 1,
        PartRight = 2,
        PartTop = 4,
        PartBottom = 8,
        PartLeftToRight = 16,
        PartRightToLeft = 32,
    };

    explicit VisSimpleLineWidget(QWidget *parent = nullptr);

    int option() const { return m_option; }
    Qt::PenStyle penStyle() const { return m_style; }
    int centerH() const { return m_centerH; }
    int centerV() const { return m_centerV; }
    int lineWidth() const { return m_lineWidth; }
    QColor lineColor() const { return m_lineColor; }
    QColor backgroundColor() const;

    // Each stores the value and repaints.
    void setOption(int option);
    // A style above Qt::CustomDashLine's neighbour (5) is a solid line.
    void setPenStyle(int style);
    void setCenterH(int centerH);
    void setCenterV(int centerV);
    void setLineWidth(int width);
    // The window brush of every colour group.
    void setBackgroundColor(const QColor &color);

    // Draws the figure of a widget of the size into the painter.
    static void drawFigure(QPainter &painter, const QSize &size, int option, int centerH, int centerV);

signals:
    // Kept for the stored form's sake; nothing emits it.
    void moved(QPoint dPos);

public slots:
    void setLineColor(QColor color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_option = PartLeft | PartRight | PartTop | PartBottom;
    Qt::PenStyle m_style = Qt::SolidLine;
    int m_centerH = 0;
    int m_centerV = 0;
    int m_lineWidth = 1;
    QColor m_lineColor = Qt::white;
};
