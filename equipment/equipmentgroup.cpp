/*
 * Implements the nesting rules of the tree's folders and the upward search for a bell tag.
 */
#include "equipment/equipmentgroup.h"

EquipmentGroup::EquipmentGroup(QObject *parent)
    : EqBase(parent)
{
}

EquipmentGroup::~EquipmentGroup()
{
    deleteChildren();
}

bool EquipmentGroup::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EquipmentGroup *>(parent) != nullptr;
}

bool EquipmentGroup::canAddChild(Component *child)
{
    return child != nullptr;
}

QString effectiveBeepTagName(QObject *object)
{
    QString name;
    while (object && name.isEmpty()) {
        if (auto *group = qobject_cast<EquipmentGroup *>(object))
            name = group->beepTagName();
        // A parent that is not an EqBase casts to null, which ends the climb with the name still
        // empty.
        object = qobject_cast<EqBase *>(object->parent());
    }
    return name;
}
