#pragma once

#include "providers/db/wemmessage.h"

#include <QDateTime>
#include <QString>

#include <memory>

// The message that the message processing raises for a watched tag and carries through
// came, went and acknowledged. Readers keep its address between refreshes, so it is
// never copied or moved: a message is one object for its whole life.
class WemAlarmMessage : public WemMessage
{
public:
    // Invalid time, empty text, state 0, no tag, user and place -1, a scheme of its own
    // with both colour codes 0.
    WemAlarmMessage();
    ~WemAlarmMessage() override;

    QDateTime dateTime() const override { return m_time; }
    void setTime(const QDateTime &time) { m_time = time; }
    QString text() const override { return m_text; }
    void setText(const QString &text) { m_text = text; }
    int state() const override { return m_state; }
    void setState(int state) { m_state = state; }
    int userId() const override { return m_userId; }
    void setUserId(int userId) { m_userId = userId; }
    int placeId() const override { return m_placeId; }
    void setPlaceId(int placeId) { m_placeId = placeId; }
    WemMessageTag *messageTag() const override { return m_messageTag; }
    void setMessageTag(WemMessageTag *tag) { m_messageTag = tag; }
    MessageSchemeWem *scheme() const override;

private:
    QDateTime m_time;
    QString m_text;
    int m_state = 0;
    int m_userId = -1;
    int m_placeId = -1;
    WemMessageTag *m_messageTag = nullptr;
    std::unique_ptr<MessageSchemeWem> m_scheme;
};
