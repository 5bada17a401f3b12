/*
 * Answers questions about a unit by asking its children: the blocked and manual checks walk the
 * child list and stop at the first device that says yes, with nothing cached between calls. The
 * title, the one field kept here, is carried through renaming, searching and copying.
 */
#include "equipment/equipmentunit.h"

#include "equipment/equipmentgroup.h"
#include "equipment/equipmentsubunit.h"

EquipmentUnit::EquipmentUnit(QObject *parent)
    : EqBase(parent)
{
}

EquipmentUnit::~EquipmentUnit()
{
    deleteChildren();
}

bool EquipmentUnit::isBlocked()
{
    // A child that is not an EquipmentSubUnit gives a null cast and is skipped, so a unit without
    // devices counts as not blocked.
    for (int i = 0; i < childCount(); ++i) {
        auto *device = qobject_cast<EquipmentSubUnit *>(child(i));
        if (device && device->isBlocked())
            return true;
    }
    return false;
}

bool EquipmentUnit::isManual()
{
    for (int i = 0; i < childCount(); ++i) {
        auto *device = qobject_cast<EquipmentSubUnit *>(child(i));
        if (device && device->isManual())
            return true;
    }
    return false;
}

void EquipmentUnit::replaceInName(const QString &from, const QString &to, int flags)
{
    EqBase::replaceInName(from, to, flags);
    // The replacement runs before the underscore step, so text it brings into the title goes
    // through that step too.
    replaceNamePart(m_title, from, to, flags);
    underscoresToDots(m_title, flags);
}

void EquipmentUnit::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    // A whole match ends the search; a partial one lets a later text still match whole.
    auto compare = [&](const QString &text) { return matchTextWhole(text, pattern, result); };
    if (flags.flag(2) && compare(m_title))
        return;
    if (flags.flag(7))
        compare(objectName());
}

void EquipmentUnit::copyContentTo(Component *target)
{
    EqBase::copyContentTo(target);
    if (auto *copy = qobject_cast<EquipmentUnit *>(target))
        copy->m_title = m_title;
}

bool EquipmentUnit::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<EquipmentGroup *>(parent) != nullptr;
}

bool EquipmentUnit::canAddChild(Component *child)
{
    return child != nullptr;
}
