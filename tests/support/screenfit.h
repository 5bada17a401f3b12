#pragma once

// Whether a window or panel fits the smallest screen of a station, 1280 × 1024, at its
// default size, with every caption in it (labels, buttons, tabs) shown whole.

#include <QAbstractButton>
#include <QLabel>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace screenfit {

inline QSize smallestScreen()
{
    return QSize(1280, 1024);
}

// The size the widget opens with: the size it was given, else the one its layout asks.
inline QSize defaultSize(QWidget *widget)
{
    return widget->testAttribute(Qt::WA_Resized) ? widget->size() : widget->sizeHint().expandedTo(widget->minimumSize());
}

// The captions that the widget, laid out at its default size, cuts: "class 'text'" for
// each. The widget is shown offscreen for the layout and hidden again.
inline QStringList cutCaptions(QWidget *widget)
{
    const bool wasVisible = widget->isVisible();
    widget->resize(defaultSize(widget));
    widget->show();
    QStringList cut;
    for (QLabel *label : widget->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
            continue;
        if (label->width() < label->minimumSizeHint().width())
            cut << QStringLiteral("QLabel '%1'").arg(label->text());
    }
    for (QAbstractButton *button : widget->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
        if (button->width() < textWidth)
            cut << QStringLiteral("%1 '%2'").arg(QString::fromLatin1(button->metaObject()->className()), button->text());
    }
    for (QTabBar *bar : widget->findChildren<QTabBar *>()) {
        if (!bar->isVisible())
            continue;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            // A tab narrower than its text is elided; one past the bar's end is scrolled away.
            if (tab.width() < bar->fontMetrics().horizontalAdvance(bar->tabText(i)) || !bar->rect().contains(tab))
                cut << QStringLiteral("tab '%1'").arg(bar->tabText(i));
        }
    }
    if (!wasVisible)
        widget->hide();
    return cut;
}

inline bool fits(QWidget *widget)
{
    const QSize size = defaultSize(widget);
    return size.width() <= smallestScreen().width() && size.height() <= smallestScreen().height();
}

} // namespace screenfit
