/*
 * Creates each message's own scheme and frees it here, where MessageSchemeWem is a complete type.
 */
#include "messages/wemalarmmessage.h"

#include "providers/db/messageschemewem.h"

WemAlarmMessage::WemAlarmMessage()
    : m_scheme(std::make_unique<MessageSchemeWem>())
{
}

WemAlarmMessage::~WemAlarmMessage() = default;

MessageSchemeWem *WemAlarmMessage::scheme() const
{
    return m_scheme.get();
}
