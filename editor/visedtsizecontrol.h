#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class VisEdtElement;

// The marks of one selected visual's widget in the visual editor: four corner handles
// and four edge lines, or one frame when several visuals are selected. The elements are
// re-placed after every change through a deferred refresh, so a move or resize is drawn
// once the event that caused it is done. A target or an element that goes (its page
// deleted with it) is dropped, not touched.
class VisEdtSizeControl : public QObject
{
    Q_OBJECT
public:
    explicit VisEdtSizeControl(QObject *parent = nullptr);
    ~VisEdtSizeControl() override;

    QWidget *target() const { return m_target; }
    // Drops the old elements; for a target, makes the new ones (the corner handles, or
    // the frame, get the event filter) and places them.
    void setTarget(QWidget *target, QObject *eventFilter, bool frameOnly);
    // The living elements in the order they were made.
    QList<VisEdtElement *> elements() const;

    bool removeMark() const { return m_removeMark; }
    void setRemoveMark(bool on) { m_removeMark = on; }

    QPoint startPos() const { return m_startPos; }
    void setStartPos(const QPoint &pos) { m_startPos = pos; }
    // Moves the target to the start position plus the offset.
    void moveTarget(int dx, int dy);

signals:
    void changed();

public slots:
    void refresh();

private:
    // Re-places the elements once the event that changed the target is done.
    void queueRefresh();
    void dropElements();
    VisEdtElement *addElement(int kind, QObject *eventFilter);

    QPointer<QWidget> m_target;
    QList<QPointer<VisEdtElement>> m_elements;
    bool m_removeMark = false;
    QPoint m_startPos;
};
