#include "equipment/qactivelabel.h"

void QActiveLabel::setBackgroundColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(color));
    setPalette(pal);
    setAutoFillBackground(true);
}

void QActiveLabel::mouseReleaseEvent(QMouseEvent *)
{
    emit MouseReleaseEvent();
}
