#pragma once

#include "providers/db/messagetag.h"

#include <QString>

// One watched tag row of a message rule. The message store builds it with the rule set,
// tag index -1 and state 0; a new tag has all numbers 0, empty texts and no rule.
class WemMessageTag : public MessageTag
{
public:
    WemMessageTag() = default;

    int id() const override { return m_id; }
    void setId(int id) { m_id = id; }
    int tagIndex() const override { return m_tagIndex; }
    void setTagIndex(int index) override { m_tagIndex = index; }
    int placeId() const override { return m_placeId; }
    void setPlaceId(int placeId) override { m_placeId = placeId; }
    int state() const override { return m_state; }
    void setState(int state) override { m_state = state; }
    QString tagName() const override { return m_tagName; }
    void setTagName(const QString &name) { m_tagName = name; }
    QString description() const override { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    WemMessageRule *rule() const override { return m_rule; }
    void setRule(WemMessageRule *rule) { m_rule = rule; }

private:
    int m_id = 0;
    int m_tagIndex = 0;
    int m_placeId = 0;
    int m_state = 0;
    QString m_tagName;
    QString m_description;
    WemMessageRule *m_rule = nullptr;
};
