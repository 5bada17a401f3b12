#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QStringList>
#include <QWidget>

// The font a sub-panel inherits inside the unit panel (its font's point size 10).
inline void useUnitPanelFont(QWidget *subPanel)
{
    QFont font = subPanel->font();
    font.setPointSize(10);
    subPanel->setFont(font);
}

// The captions of a panel laid out at the given width (and the height it asks for) that
// are cut: the texts of the visible labels and buttons wider than their widgets. Empty
// when every caption is whole.
inline QStringList cutCaptions(QWidget *panel, int width)
{
    panel->resize(width, panel->heightForWidth(width) > 0 ? panel->heightForWidth(width) : panel->sizeHint().height());
    if (QLayout *layout = panel->layout())
        layout->activate();
    panel->show();
    QApplication::processEvents();
    QStringList cut;
    const auto check = [&cut](QWidget *widget, const QString &text, int spare) {
        if (text.isEmpty() || !widget->isVisible())
            return;
        const int needed = QFontMetrics(widget->font()).horizontalAdvance(text);
        if (needed > widget->contentsRect().width() - spare)
            cut << QStringLiteral("%1 (%2 of %3)").arg(text).arg(needed).arg(widget->contentsRect().width());
    };
    for (QLabel *label : panel->findChildren<QLabel *>())
        if (!label->wordWrap())
            check(label, label->text(), 0);
    // A button's frame takes a few pixels on each side.
    for (QAbstractButton *button : panel->findChildren<QAbstractButton *>())
        check(button, button->text(), 6);
    panel->hide();
    return cut;
}
