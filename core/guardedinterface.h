#pragma once

#include <QObject>
#include <QPointer>

// An interface pointer to a project object (a provider, a card reader) held across event
// loops: a window that stays open while the project is stopped still runs its timers,
// and must not reach into the object deleted with the project. It answers null once
// the object behind the interface is gone. Every object that implements one of the
// program's interfaces is a QObject.
template<class Interface>
class GuardedInterface
{
public:
    GuardedInterface() = default;
    explicit GuardedInterface(Interface *target) { reset(target); }

    void reset(Interface *target)
    {
        m_target = target;
        m_owner = dynamic_cast<QObject *>(target);
    }
    // The interface while its object lives, else null.
    Interface *get() const { return m_owner ? m_target : nullptr; }
    // Whether this is the pointer last handed to reset, alive or not (compared only,
    // never followed).
    bool isHolding(const Interface *target) const { return target == m_target; }

private:
    Interface *m_target = nullptr;
    QPointer<QObject> m_owner;
};
