/*
 * Emits showEditor() and currentItemChanged() from overridden handlers, leaving everything but the
 * keypad's Enter to QTreeView.
 */
#include "editor/wemtreeview.h"

#include <QKeyEvent>

WemTreeView::WemTreeView(QWidget *parent)
    : QTreeView(parent)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void WemTreeView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Enter) {
        emit showEditor();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void WemTreeView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    const QModelIndex current = currentIndex();
    // The previous row is not known here, so the current index stands in both places.
    emit currentItemChanged(current, current);
}
