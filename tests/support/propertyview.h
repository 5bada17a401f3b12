#pragma once

#include "propedit/propertyeditormodel.h"
#include "propedit/wempropertydelegat.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QTreeView>

// For spies on the delegate's closeEditor.
Q_DECLARE_METATYPE(QAbstractItemDelegate::EndEditHint)

// Opens the cell's editor in a shown view as a click does, and gives the editor the
// focus (its line edit, when it hands the focus on); null when the cell has none.
inline QWidget *editWithFocus(QAbstractItemView *view, const QModelIndex &index)
{
    view->setFocus();
    view->setCurrentIndex(index);
    view->edit(index);
    QWidget *editor = view->indexWidget(index);
    if (editor)
        editor->setFocus();
    return editor;
}

// A property view as its hosts make it: a tree view over a property model with the
// property delegate. Editors are opened and committed as the view does it.
struct PropertyView
{
    PropertyEditorModel model;
    WemPropertyDelegat delegate;
    QTreeView view;

    explicit PropertyView(const QList<QObject *> &objects)
    {
        qRegisterMetaType<QAbstractItemDelegate::EndEditHint>();
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        model.setObjects(objects);
        view.expandAll();
    }

    // The value cell of the row with that name, under the parent row (the top level when
    // invalid); invalid when there is none.
    QModelIndex cell(const QString &name, const QModelIndex &parent = QModelIndex()) const
    {
        for (int row = 0; row < model.rowCount(parent); ++row)
            if (model.index(row, 0, parent).data().toString() == name)
                return model.index(row, 1, parent);
        return QModelIndex();
    }
    // The value cell of a sub-row: "size/width".
    QModelIndex cell(const QString &name, const QString &part) const
    {
        return cell(part, cell(name).siblingAtColumn(0));
    }
    QStringList rowNames(const QModelIndex &parent = QModelIndex()) const
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(parent); ++row)
            names << model.index(row, 0, parent).data().toString();
        return names;
    }

    // Opens the cell's editor as the view does; the editor stays until closeEditor.
    template <typename Editor = QWidget>
    Editor *openEditor(const QModelIndex &index)
    {
        view.openPersistentEditor(index);
        return qobject_cast<Editor *>(view.indexWidget(index));
    }
    // Commits the editor as focus-out or Enter does, then closes it.
    void commit(const QModelIndex &index, QWidget *editor)
    {
        emit delegate.commitData(editor);
        closeEditor(index);
    }
    void closeEditor(const QModelIndex &index) { view.closePersistentEditor(index); }
};
