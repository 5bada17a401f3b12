#pragma once

#include <QLine>
#include <QRect>
#include <QWidget>

class WemTimer;

// The painted symbol of a sensor: a rectangle, a circle or a circle with three rays,
// filled by the sensor's run state. A signalling alarm (3) and a fault (4) blink every
// 500 ms: the fill of the one, the outline of the other.
class VisMdtaWidget : public QWidget
{
    Q_OBJECT
public:
    // The drawing of the ray style in a widget of a given size: the circle's bounding
    // square and the middle, upper and lower ray.
    struct RayShape
    {
        QRect circle;
        QLine rays[3];
    };

    explicit VisMdtaWidget(QWidget *parent = nullptr);

    int style() const { return m_style; }
    // Stores the style (0 rectangle, 2 circle with rays, anything else a circle) and
    // repaints.
    void setStyle(int style);
    int state() const { return m_state; }
    // A new state is stored and painted; states 3 and 4 blink, any other stops the blink.
    void setState(int state);
    // The blink phase; it stays where it was when the blinking stops.
    bool blinkPhase() const { return m_blinkPhase; }
    bool isBlinking() const;

    static RayShape rayShape(const QSize &size);

signals:
    void mouseDoubleClick();
    void mouseRelease();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void blink();

    int m_style = 0;
    int m_state = 1;
    bool m_blinkPhase = false;
    WemTimer *m_blinkTimer = nullptr;
};
