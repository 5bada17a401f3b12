/*
 * Passes each text through m_caption, which hands QLabel the part to lay out, and turns mouse
 * releases into a signal.
 */
#include "equipment/qactivelabel.h"

QActiveLabel::QActiveLabel(QWidget *parent)
    : QLabel(parent)
{
}

QActiveLabel::QActiveLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    // Through setText, so that m_caption holds the whole text from the start.
    setText(text);
}

void QActiveLabel::setText(const QString &text)
{
    QLabel::setText(m_caption.set(text));
}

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
