#pragma once

#include <QLabel>

// A label of the information panel that reports clicks on itself.
class WemInfoPanelLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WemInfoPanelLabel(QWidget *parent = nullptr);

signals:
    void MouseReleaseEvent();
    void mouseDoubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
