/*
 * Builds the row of plot buttons in one pass: each is made by toolButton, given its tip and
 * appended to the layout, so the order of the statements is the order on screen. Nothing is
 * connected here.
 */
#include "messages/plottoolbar.h"

#include "core/wemfunctions.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

// The layout and its buttons start without a parent, and this class declares no destructor: they
// get their owner when a window puts the layout into its own.
PlotToolBar::PlotToolBar()
    : layout(new QHBoxLayout)
{
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    auto add = [this](const QIcon &icon, const char *tip) {
        QPushButton *button = toolButton(icon);
        button->setToolTip(QString::fromUtf8(tip));
        layout->addWidget(button);
        return button;
    };
    autoButton = add(plotToolIcon(QStringLiteral("play")), "Автообновление");
    autoButton->setCheckable(true);
    refreshButton = add(plotToolIcon(QStringLiteral("refresh")), "Обновить");
    refreshPeriodButton = add(QIcon(loadMaskedPixmap(QStringLiteral(":/images/refresh_time_24.bmp"))), "Интервал обновления");
    // The hidden button keeps its place in the row, so a window that shows it finds it between
    // redraw and print.
    refreshPeriodButton->hide();
    printButton = add(plotToolIcon(QStringLiteral("print")), "Печать");
    pdfButton = add(QIcon(loadMaskedPixmap(QStringLiteral(":/images/pdf.png"))), "Сохранить в PDF");
    layout->addSpacing(15);
    dateFormatButton = add(plotToolIcon(QStringLiteral("xlegend")), "Показывать дату");
    dateFormatButton->setCheckable(true);
    layout->addSpacing(15);
    shorterButton = add(plotToolIcon(QStringLiteral("plus")), "Уменьшить интервал");
    longerButton = add(plotToolIcon(QStringLiteral("minus")), "Увеличить интервал");
    layout->addSpacing(15);
    intervalButton = add(plotToolIcon(QStringLiteral("interval")), "Интервал времени");
    leftButton = add(plotToolIcon(QStringLiteral("left")), "Назад");
    rightButton = add(plotToolIcon(QStringLiteral("right")), "Вперёд");
    endButton = add(plotToolIcon(QStringLiteral("end")), "Конец интервала");
    layout->addSpacing(15);
}

QPushButton *PlotToolBar::toolButton(const QIcon &icon)
{
    auto *button = new QPushButton;
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(24, 24);
    // A click leaves the keyboard focus where it was in the window.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
