#pragma once

#include <QString>

class QHBoxLayout;
class QIcon;
class QPushButton;

// The tool row of the plot windows (the trend viewer, the thermometry history): auto
// update, redraw, refresh period (hidden), print, PDF, time labels, shorter and longer
// interval, interval, back, forward and end time, in that order with their gaps. The
// window connects the buttons and adds what follows them; the row is for its layout.
class PlotToolBar
{
public:
    PlotToolBar();

    // A 24 x 24 button with the picture, taking no focus.
    static QPushButton *toolButton(const QIcon &icon);

    QHBoxLayout *layout = nullptr;
    QPushButton *autoButton = nullptr;
    QPushButton *refreshButton = nullptr;
    QPushButton *refreshPeriodButton = nullptr;
    QPushButton *printButton = nullptr;
    QPushButton *pdfButton = nullptr;
    QPushButton *dateFormatButton = nullptr;
    QPushButton *shorterButton = nullptr;
    QPushButton *longerButton = nullptr;
    QPushButton *intervalButton = nullptr;
    QPushButton *leftButton = nullptr;
    QPushButton *rightButton = nullptr;
    QPushButton *endButton = nullptr;
};
