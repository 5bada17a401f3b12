#pragma once

#include "core/filetext.h"

#include <QListWidgetItem>
#include <QStandardItem>
#include <QTableWidgetItem>
#include <QTreeWidgetItem>
#include <QVariant>

// What a view lays out of a value of a file, a database or the plant: a text within the
// display bound, any other value as it is. The one bound of the models' Qt::DisplayRole.
inline QVariant captionData(const QVariant &value)
{
    return value.userType() == QMetaType::QString ? QVariant(filetext::caption(value.toString())) : value;
}

// The items of the item widgets for a text of a file, a database, a settings file or the
// plant: the view lays out filetext::caption() of the text (Qt::DisplayRole), the item
// holds it whole as Qt::EditRole. An editor of the cell opens with the whole text and sets
// it whole; whatever reads the text back (a save, a look-up, a command) reads Qt::EditRole.
// text() gives what is shown.
template <class Item>
class CaptionItem : public Item
{
public:
    using Item::Item;

    QVariant data(int role) const override
    {
        const QVariant value = Item::data(role);
        return role == Qt::DisplayRole ? captionData(value) : value;
    }
};

using CaptionTableItem = CaptionItem<QTableWidgetItem>;
using CaptionListItem = CaptionItem<QListWidgetItem>;
using CaptionStandardItem = CaptionItem<QStandardItem>;

// The same for a tree widget, whose items keep a text per column.
class CaptionTreeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    QVariant data(int column, int role) const override
    {
        const QVariant value = QTreeWidgetItem::data(column, role);
        return role == Qt::DisplayRole ? captionData(value) : value;
    }
};
