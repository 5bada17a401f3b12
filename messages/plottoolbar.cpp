#include "messages/plottoolbar.h"

#include "core/wemfunctions.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

PlotToolBar::PlotToolBar()
    : layout(new QHBoxLayout)
{
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    auto add = [this](const char *icon, const char *tip) {
        QPushButton *button = toolButton(QString::fromLatin1(icon));
        button->setToolTip(QString::fromUtf8(tip));
        layout->addWidget(button);
        return button;
    };
    autoButton = add(":/images/plotdialog_play.bmp", "Автообновление");
    autoButton->setCheckable(true);
    refreshButton = add(":/images/plotdialog_refresh.bmp", "Обновить");
    refreshPeriodButton = add(":/images/refresh_time_24.bmp", "Интервал обновления");
    refreshPeriodButton->hide();
    printButton = add(":/images/plotdialog_print.bmp", "Печать");
    pdfButton = add(":/images/pdf.png", "Сохранить в PDF");
    layout->addSpacing(15);
    dateFormatButton = add(":/images/plotdialog_xlegend.bmp", "Показывать дату");
    dateFormatButton->setCheckable(true);
    layout->addSpacing(15);
    shorterButton = add(":/images/plotdialog_plus.bmp", "Уменьшить интервал");
    longerButton = add(":/images/plotdialog_minus.bmp", "Увеличить интервал");
    layout->addSpacing(15);
    intervalButton = add(":/images/plotdialog_interval.bmp", "Интервал времени");
    leftButton = add(":/images/plotdialog_left.bmp", "Назад");
    rightButton = add(":/images/plotdialog_right.bmp", "Вперёд");
    endButton = add(":/images/plotdialog_end.bmp", "Конец интервала");
    layout->addSpacing(15);
}

QPushButton *PlotToolBar::toolButton(const QString &icon)
{
    auto *button = new QPushButton;
    button->setIcon(QIcon(loadMaskedPixmap(icon)));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
