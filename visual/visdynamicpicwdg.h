#pragma once

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

// Draws one picture with its top-left corner at the zero point. With autoSize it is
// exactly as large as the picture; without, it keeps its stored size and clips the
// picture. Every change of the picture, the zero point, the stored size or autoSize
// applies that rule and repaints.
class VisDynamicPicWdg : public QWidget
{
    Q_OBJECT
public:
    explicit VisDynamicPicWdg(QWidget *parent = nullptr);

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);
    QPoint zeroPoint() const { return m_zeroPoint; }
    void setZeroPoint(const QPoint &point);
    QSize storedSize() const { return m_storedSize; }
    void setStoredSize(const QSize &size);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

signals:
    void mouseDoubleClick();
    void mouseRelease();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applySizing();

    QPixmap m_picture;
    QPoint m_zeroPoint;
    QSize m_storedSize{0, 0};
    bool m_autoSize = true;
};
