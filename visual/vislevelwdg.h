#pragma once

#include <QColor>
#include <QWidget>

// The bar of the level indicator: a framed background rectangle whose lower part, in
// proportion to the percentage, is filled in the level colour. Scripts reach its public
// slots through the global "lbl".
class VisLevelWdg : public QWidget
{
    Q_OBJECT
public:
    explicit VisLevelWdg(QWidget *parent = nullptr);

    int percent() const { return m_percent; }
    QColor levelColor() const { return m_levelColor; }
    QColor frameColor() const { return m_frameColor; }
    QColor bgColor() const { return m_bgColor; }
    bool backgroundOn() const { return m_backgroundOn; }
    void setBackgroundOn(bool on);

    // The height of the level fill for a height and a percentage (clamped to 0 .. 100).
    static int fillHeight(int height, int percent);

signals:
    void mouseRelease();

public slots:
    // Repaints only when the value differs.
    void setPercent(int percent);
    void setBgColor(QColor color);
    void setLevelColor(QColor color);
    void setFrameColor(QColor color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_percent = 50;
    QColor m_levelColor{0, 240, 240};
    QColor m_frameColor{0, 0, 0};
    QColor m_bgColor{0, 128, 128};
    bool m_backgroundOn = true;
};
