#pragma once

#include <QSize>
#include <QWidget>

// The moistener's display: the required moisture in percent above the water flow in
// litres per hour, each in a box sized for "0000000.0" in the widget's font (narrower
// when the display leaves no room for the unit), with its unit to the right. Both boxes
// turn red while the moistener reports an alarm.
class VisDA301Widget : public QWidget
{
    Q_OBJECT
public:
    explicit VisDA301Widget(QWidget *parent = nullptr);

    // The size given by the visual's property; the widget takes it at once.
    QSize storedSize() const { return m_storedSize; }
    void setSize(int width, int height);

    int requiredDampness() const { return m_requiredDampness; }
    int waterFlow() const { return m_waterFlow; }
    int alarm() const { return m_alarm; }
    // Tenths of a percent, litres per hour, the alarm word; repaints.
    void setValues(int requiredDampness, int waterFlow, int alarm);

    // The rectangle of one box (0 the moisture, 1 the flow) in the current font.
    QRect boxRect(int box) const;
    // The texts shown in the boxes.
    QString dampnessText() const;
    QString waterFlowText() const;

signals:
    void mouseDoubleClick();
    void mouseRelease();

protected:
    void paintEvent(QPaintEvent *event) override;
    // Neither hands the event on: the click belongs to the visual, not to the page below.
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QSize m_storedSize{80, 50};
    int m_requiredDampness = 0;
    int m_waterFlow = 0;
    int m_alarm = 0;
};
