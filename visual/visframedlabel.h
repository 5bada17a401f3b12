#pragma once

#include <QColor>
#include <QLabel>

// The framed text of the scheme labels and indicators. It reports every released mouse
// button (whichever) and keeps the event to itself; its two colours are the palette's
// window text and window, read from the current colour group and written into all
// groups as solid brushes.
class VisFramedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit VisFramedLabel(QWidget *parent = nullptr);

    QColor textColor() const;
    void setTextColor(const QColor &color);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);

    // The look of the value indicators: right-aligned white "0.0" in Verdana 8 on teal,
    // a sunken panel of 52 x 20.
    void setValueIndicatorLook();

signals:
    void mouseRelease();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
