#pragma once

#include <QLabel>

class QLCDNumber;

// A seven-segment number on a coloured background. The digits are drawn light on a dark
// background and dark on a light one.
class LCDPanel : public QLabel
{
    Q_OBJECT
public:
    explicit LCDPanel(QWidget *parent = nullptr);

    QLCDNumber *number() const { return m_number; }
    // The background; an invalid colour paints black. `dark` asks for light digits.
    void setColour(const QColor &colour, bool dark);
    // The name written into the number's style sheet: "#rrggbb", black when invalid.
    static QString colourName(const QColor &colour);

signals:
    void mouseDoubleClick();
    void mouseRelease();

public slots:
    void updateValue(int ival);

protected:
    // Neither hands the event on: the click belongs to the visual, not to the page below.
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QLCDNumber *m_number;
};
