#pragma once

#include "core/wemlink.h"

#include <QPointer>

class Component;
class UserActionController;

// The controller link of an operator control as resolved at the start of work. A link
// that leads to something that is no operator action controller, or to a controller that
// has gone since, refuses the operator's actions: what the engineer meant to be
// confirmed cannot be confirmed, so nothing is sent unconfirmed.
class VisControllerLink
{
public:
    // Resolves the link; a target of another class is logged under the owner's name.
    void resolve(const WemLink &link, const Component *owner);
    void clear();
    // The living controller; null without one.
    UserActionController *controller() const;
    // True when a link was given and leads to no living controller; the refused action
    // is logged under the owner's name.
    bool refuses(const Component *owner) const;

private:
    QPointer<UserActionController> m_controller;
    bool m_linked = false;
};
