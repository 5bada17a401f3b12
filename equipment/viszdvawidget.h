#pragma once

#include <QLabel>

// The picture of a valve on the scheme: a label that shows the bitmap of the valve's
// state and reports clicks.
class VisZDVAWidget : public QLabel
{
    Q_OBJECT
public:
    explicit VisZDVAWidget(QWidget *parent = nullptr);

signals:
    void mouseDoubleClick();
    void mouseRelease();

protected:
    // Neither hands the event on: the click belongs to the visual, not to the page below.
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// The diverter valve's picture widget is the same label.
class VisZDVTWidget : public VisZDVAWidget
{
public:
    using VisZDVAWidget::VisZDVAWidget;
};
