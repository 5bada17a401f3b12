/*
 * Sorts components into three lists, then connects them in one pass; one added after connectAll()
 * is not connected by that call.
 */
#include "core/signalreorderer.h"

#include "core/component.h"

SignalReorderer::SignalReorderer(QObject *parent)
    : QObject(parent)
{
}

void SignalReorderer::add(Component *component)
{
    if (!component)
        return;
    switch (component->refreshGroup()) {
    case 0:
        m_first.append(component);
        break;
    case 1:
        m_second.append(component);
        break;
    default:
        m_last.append(component);
        break;
    }
}

void SignalReorderer::connectAll(QObject *source)
{
    if (!source)
        return;
    for (const QList<Component *> *group : {&m_first, &m_second, &m_last}) {
        // The connections are not unique: a second call with the same source makes each refresh()
        // reach a component twice.
        for (Component *component : *group)
            QObject::connect(source, SIGNAL(refresh()), component, SLOT(refreshState()));
    }
}
