/*
 * Turns mouse releases and double clicks into signals without arguments; only the release is also
 * passed on to QLabel.
 */
#include "app/weminfopanellabel.h"

WemInfoPanelLabel::WemInfoPanelLabel(QWidget *parent)
    : QLabel(parent)
{
}

void WemInfoPanelLabel::mouseReleaseEvent(QMouseEvent *event)
{
    emit MouseReleaseEvent();
    QLabel::mouseReleaseEvent(event);
}

void WemInfoPanelLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    emit mouseDoubleClicked();
}
