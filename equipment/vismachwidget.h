#pragma once

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

// A bitmap of an equipment picture drawn at an offset (the zero point). With autoSize on
// the widget is exactly as large as the bitmap; with it off the widget keeps the size it
// was given and can be resized freely, so a picture can stick out of or sit inside it.
class VisMachWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VisMachWidget(QWidget *parent = nullptr);

    QPixmap pixmap() const { return m_pixmap; }
    QPoint zeroPoint() const { return m_zeroPoint; }
    // The size used while autoSize is off (not the current size).
    QSize storedSize() const { return m_storedSize; }
    bool autoSize() const { return m_autoSize; }

    void setPixmap(const QPixmap &pixmap);
    void setZeroPoint(int x, int y);
    void setSize(int width, int height);
    void setAutoSize(bool on);

    // Fixes the widget to the bitmap's size, or frees it and gives it the stored size.
    void applySize();

signals:
    void mouseDoubleClick();
    void mouseRelease();

protected:
    void paintEvent(QPaintEvent *event) override;
    // Neither hands the event on: the click belongs to the visual, not to the page below.
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPixmap m_pixmap;
    QPoint m_zeroPoint;
    QSize m_storedSize{0, 0};
    bool m_autoSize = true;
};
