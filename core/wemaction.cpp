/*
 * Holds the two texts and the receiver of one connection, and on destruction has its holder
 * release it, so that no dangling pointer stays listed.
 */
#include "core/wemaction.h"

#include "core/component.h"

WemAction::WemAction(QObject *parent)
    : QObject(parent)
{
}

WemAction::~WemAction()
{
    if (m_holder)
        m_holder->releaseAction(this);
}

QString WemAction::signal() const
{
    return m_signal;
}

void WemAction::setSignal(const QString &signal)
{
    m_signal = signal;
}

QString WemAction::slot() const
{
    return m_slot;
}

void WemAction::setSlot(const QString &slot)
{
    m_slot = slot;
}

QObject *WemAction::receiver() const
{
    return m_receiver.data();
}

void WemAction::setReceiver(QObject *receiver)
{
    // Only watched through a QPointer, which turns null when the receiver is deleted; the action
    // does not own it.
    m_receiver = receiver;
}

bool WemAction::equals(const WemAction *other) const
{
    return other && m_signal == other->m_signal && m_slot == other->m_slot
           && receiver() == other->receiver();
}

Component *WemAction::holder() const
{
    return m_holder;
}
