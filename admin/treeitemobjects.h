#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QTreeWidgetItem;

// The objects behind the items of a settings page's tree. An item carries its object's
// address only, so that an object deleted while the page is open is never followed: it
// is looked up among the live objects the page attached.
class TreeItemObjects
{
public:
    // Stores the object under the item's user role.
    void attach(QTreeWidgetItem *item, QObject *object);
    // The item's object while it lives, else null (also for a null item).
    QObject *object(QTreeWidgetItem *item) const;

private:
    QList<QPointer<QObject>> m_objects;
};
