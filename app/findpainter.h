#pragma once

#include <QLabel>

class WemTimer;

// The blinking highlight the run-time search lays over a hit: a translucent coral box
// with a red outline, 4 pixels larger than the target on every side. It blinks every
// 200 ms and deletes itself at its twelfth beat, 2.4 s after it was made.
class FindPainter : public QLabel
{
    Q_OBJECT
public:
    explicit FindPainter(QWidget *parent);

    // x, y in the parent's coordinates.
    void placeAround(int x, int y, int width, int height);
    int blinkCount() const { return m_blinks; }

public slots:
    // One beat of the blink (it hides QWidget::update on purpose: the timer drives it).
    void update();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WemTimer *m_timer;
    int m_blinks = 0;
};
