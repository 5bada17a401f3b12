#pragma once

#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QString>
#include <QStringList>

// Reading a dialog's buttons the way an operator sees them.
namespace dialogprobe {

// The items of a button row in order: the button texts, "stretch" for a spacer, "?" for
// anything else; joined with ",".
inline QString buttonRowText(QLayout *row)
{
    QStringList items;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *item = row->itemAt(i);
        if (item->spacerItem())
            items << QStringLiteral("stretch");
        else if (auto *b = qobject_cast<QPushButton *>(item->widget()))
            items << b->text();
        else
            items << QStringLiteral("?");
    }
    return items.join(',');
}

// The first push button of the dialog (or any widget) with that text; null when none.
inline QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace dialogprobe
