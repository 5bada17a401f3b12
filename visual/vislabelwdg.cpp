/*
 * Sets the starting text, frame, alignment and background fill of a framed label.
 */
#include "visual/vislabelwdg.h"

VisLabelWdg::VisLabelWdg(QWidget *parent)
    : VisFramedLabel(parent)
{
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    setAutoFillBackground(true);
    setText(QStringLiteral("TEXT"));
}
