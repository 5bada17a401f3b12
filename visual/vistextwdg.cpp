/*
 * Boxes a plain-text editor that starts read-only and turns a released mouse button into a signal.
 */
#include "visual/vistextwdg.h"

VisTextWdg::VisTextWdg(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setReadOnly(true);
}

void VisTextWdg::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    emit mouseRelease();
}
