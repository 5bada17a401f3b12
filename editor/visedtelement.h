#pragma once

#include <QPointer>
#include <QWidget>

// One mark of a selected visual in the visual editor: a corner handle that resizes its
// target by the mouse, an edge line, or the frame of a multi-selection (kinds below).
// It lies beside the target in the target's parent widget, so it scrolls and clips
// with it; it is no part of the project.
class VisEdtElement : public QWidget
{
    Q_OBJECT
public:
    enum Kind {
        TopLeft = 0,
        TopRight = 1,
        BottomLeft = 2,
        BottomRight = 3,
        RightEdge = 4,
        LeftEdge = 5,
        TopEdge = 6,
        BottomEdge = 7,
        Frame = 8,
    };

    explicit VisEdtElement(QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    QWidget *target() const { return m_target; }
    bool isDragging() const { return m_dragging; }

    // Sizes, places, stacks and shows or hides the element around the target.
    void placeAround(QWidget *target);
    void beginDrag(int x, int y);
    void endDrag();
    // Resizes the target by the corner's offset from the drag's start. A corner dragged
    // past the opposite one stops one pixel short of it: the target never gets an empty
    // or negative size from a drag.
    void dragTo(int dx, int dy);

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_kind = BottomRight;
    QPointer<QWidget> m_target;
    bool m_dragging = false;
    QPoint m_press;
    QPoint m_startPos;
    QSize m_startSize{-1, -1};
    // The target geometry and kind of the last placement.
    QRect m_placedFor;
    int m_placedKind = -1;
    QPointer<QWidget> m_placedTarget;
};
