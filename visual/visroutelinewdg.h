#pragma once

#include "visual/vissimplelinewidget.h"

// The route line's figure: the simple line's, without a vertical centre line, and it
// reports every released mouse button.
class VisRouteLineWdg : public VisSimpleLineWidget
{
    Q_OBJECT
public:
    explicit VisRouteLineWdg(QWidget *parent = nullptr);

signals:
    void mouseRelease();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
