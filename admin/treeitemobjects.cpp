/*
 * Ties tree items to objects by address and resolves the address through guarded pointers, so a
 * lookup returns only living objects.
 */
#include "admin/treeitemobjects.h"

#include <QTreeWidgetItem>

void TreeItemObjects::attach(QTreeWidgetItem *item, QObject *object)
{
    item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(object));
    m_objects.append(object);
}

QObject *TreeItemObjects::object(QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    // Only compared, never followed.
    const void *address = item->data(0, Qt::UserRole).value<void *>();
    // The entry of a deleted object has turned null and is passed over.
    for (const QPointer<QObject> &live : m_objects) {
        if (live && live.data() == address)
            return live.data();
    }
    return nullptr;
}
