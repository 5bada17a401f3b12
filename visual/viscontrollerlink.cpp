/*
 * Remembers both the controller found by resolve and whether the link led to an object at all. The
 * pair tells a control without a controller, which may act, from one whose linked target cannot
 * confirm, which is refused.
 */
#include "visual/viscontrollerlink.h"

#include "core/classlogger.h"
#include "core/component.h"
#include "core/filetext.h"
#include "visual/useractioncontroller.h"

void VisControllerLink::resolve(const WemLink &link, const Component *owner)
{
    Component *target = link.object();
    m_controller = qobject_cast<UserActionController *>(target);
    m_linked = target != nullptr;
    if (m_linked && !m_controller)
        logWarning(QStringLiteral("%1: связь controller ведёт к %2, это не контроллер действий; действия оператора "
                                  "будут отклонены")
                       .arg(filetext::cut(Component::fullName(owner)), filetext::cut(Component::fullName(target))),
                   WEM_SENDER);
}

UserActionController *VisControllerLink::controller() const
{
    return m_controller;
}

void VisControllerLink::clear()
{
    m_controller = nullptr;
    m_linked = false;
}

bool VisControllerLink::refuses(const Component *owner) const
{
    // When a linked controller is deleted, the guarded pointer turns null while m_linked stays
    // set, so the next action is refused until resolve or clear runs.
    if (!m_linked || m_controller)
        return false;
    logWarning(QStringLiteral("%1: связь controller не ведёт к контроллеру действий, нажатие отклонено")
                   .arg(filetext::cut(Component::fullName(owner))),
               WEM_SENDER);
    return true;
}
