#pragma once

#include <QLabel>

// A label that reports clicks and can be given a filled background: the title bars and
// clickable fields of the control panels.
class QActiveLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // Every colour group, and the background is filled from now on.
    void setBackgroundColor(const QColor &color);

signals:
    void MouseReleaseEvent();

protected:
    // Not handed on: the click is the label's.
    void mouseReleaseEvent(QMouseEvent *event) override;
};
