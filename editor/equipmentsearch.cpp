/*
 * Walks an equipment tree recursively, reporting whole matches through a callback and collecting
 * partial ones for takeLastHit to hand out later.
 */
#include "editor/equipmentsearch.h"

#include "equipment/eqbase.h"

void searchEquipmentNames(QObject *start, const QString &text, const std::function<void(Component *)> &exact,
                          QList<QPointer<Component>> &partial)
{
    auto *equipment = qobject_cast<EqBase *>(start);
    if (!equipment)
        return;
    const QString name = equipment->objectName();
    if (name.compare(text, Qt::CaseInsensitive) == 0) {
        // The callback runs inside the caller's loop over the siblings, so it must not add or
        // delete any of them.
        exact(equipment);
        return;
    }
    if (name.contains(text, Qt::CaseInsensitive)) {
        partial.append(equipment);
        return;
    }
    for (QObject *child : equipment->children())
        searchEquipmentNames(child, text, exact, partial);
}

Component *takeLastHit(QList<QPointer<Component>> &hits)
{
    while (!hits.isEmpty()) {
        Component *hit = hits.takeLast();
        // A QPointer turns null when its object is deleted, so dead hits are dropped.
        if (hit)
            return hit;
    }
    return nullptr;
}
