#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class Component;
class QObject;

// The editor's search of the equipment tree by object name, ignoring case, depth first,
// a parent before its children: a whole-name match goes to `exact` at once, a partial one
// is appended to `partial`; below a match nothing is searched, and only equipment objects
// are searched at all (the start object included).
void searchEquipmentNames(QObject *start, const QString &text, const std::function<void(Component *)> &exact,
                          QList<QPointer<Component>> &partial);

// The last hit still alive, taken off the list; null when none is left. Hits are so
// visited from the last found to the first.
Component *takeLastHit(QList<QPointer<Component>> &hits);
