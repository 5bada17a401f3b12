#pragma once

#include "visual/visbase.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QFrame;
class QScrollArea;

// What the module finder and the module testers share as visuals: a frame of their own,
// placed and sized by the project, that goes into any container.
class VisServiceFrame : public VisBase
{
    Q_OBJECT
public:
    // The narrowest side a frame shows: the editor's shrink stops there, and a stored side
    // below it (a file saved while the shrink went further) takes a new frame's side.
    static constexpr int smallestSide = 1;

    QWidget *widget() override;
    bool canBeChildOf(Component *parent, int mode) override;
    // As the project placed it, even where the container leaves less room; a move or
    // resize of the widget that is not the fit's own (the editor's) changes it.
    QPoint pos() const;
    QSize size() const;

public slots:
    void setPos(QPoint pos);
    void setSize(QSize size);

signals:
    void posChanged();
    void sizeChanged();

protected:
    explicit VisServiceFrame(QObject *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QFrame *m_frame;

private:
    // The stored rectangle with what was done to the widget since the last fit taken in.
    void placed(QPoint &pos, QSize &size) const;
    bool laidOut() const;
    void takeEdits();
    void fitRoom();

    // What shows of the frame: the project's rectangle cut to its container, the content
    // scrolling in it where it needs more.
    QScrollArea *m_room;
    QPointer<QWidget> m_container;
    QPoint m_pos;
    QSize m_size;
    QSize m_madeSize;
    // The room's geometry after the last fit, as Qt made it.
    QRect m_fitted;
    bool m_fitting = false;
};
