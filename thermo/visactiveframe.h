#pragma once

#include <QColor>
#include <QFrame>

// A clickable colour swatch of the history dialog's sensor legend: it stands for one
// sensor (index 0 and up) or for all of them (-1), and shows its colour only while that
// sensor is shown.
class VisActiveFrame : public QFrame
{
    Q_OBJECT
public:
    explicit VisActiveFrame(QWidget *parent = nullptr);

    int active() const { return m_active; }
    void setActive(int active) { m_active = active; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // The window brush's colour.
    QColor color() const;
    // A solid window brush in every colour group.
    void setColor(const QColor &color);

signals:
    void MouseReleaseEvent(VisActiveFrame *activeFrame);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_active = 1;
    int m_index = -1;
};
