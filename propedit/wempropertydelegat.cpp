#include "propedit/wempropertydelegat.h"

#include "propedit/propedt.h"
#include "propedit/propertyeditormodel.h"

namespace {

bool itemMakesEditor(const PropEdt *item)
{
    return item
           && (item->editorKind() == PropEdt::ItemEditor || item->editorKind() == PropEdt::SelfCommitting);
}

} // namespace

WemPropertyDelegat::WemPropertyDelegat(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void WemPropertyDelegat::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const PropEdt *item = PropertyEditorModel::itemOf(index);
    if (index.column() == 1 && item && item->paint(painter, option, index))
        return;
    QStyledItemDelegate::paint(painter, option, index);
}

QSize WemPropertyDelegat::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    // The text is not measured: every row is an icon high, plus a little air.
    return QSize(option.decorationSize.width(), option.decorationSize.height() + 4);
}

QWidget *WemPropertyDelegat::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    PropEdt *item = PropertyEditorModel::itemOf(index);
    if (item) {
        auto *self = const_cast<WemPropertyDelegat *>(this);
        connect(item, &PropEdt::commitData, self, &WemPropertyDelegat::commit, Qt::UniqueConnection);
        connect(item, &PropEdt::closeEditor, self, &WemPropertyDelegat::rollback, Qt::UniqueConnection);
        if (QWidget *editor = item->createEditor(parent))
            return editor;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void WemPropertyDelegat::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    PropEdt *item = PropertyEditorModel::itemOf(index);
    if (itemMakesEditor(item)) {
        item->setEditorData(editor, index.model()->data(index, Qt::EditRole));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void WemPropertyDelegat::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const PropEdt *item = PropertyEditorModel::itemOf(index);
    if (itemMakesEditor(item)) {
        // An editor that holds nothing to write (a colour text naming no colour, an
        // untouched password) leaves every object as it is.
        const QVariant value = item->editorData(editor);
        if (value.isValid())
            model->setData(index, value, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void WemPropertyDelegat::commit(QWidget *editor)
{
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void WemPropertyDelegat::rollback(QWidget *editor)
{
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
