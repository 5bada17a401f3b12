#include "equipment/eqvalve.h"

#include "providers/comm/iwemcurrenttag.h"

EqValve::EqValve(QObject *parent)
    : EquipmentSubUnit(parent)
{
    // Declaration order is the order of the problems check; the refresh has its own.
    declareSuffixTag(&m_sost, QStringLiteral("_Sost"), ReadTag);
    declareSuffixTag(&m_control, QStringLiteral("_Control"), CommandTag);
    declareSuffixTag(&m_blok, QStringLiteral("_Blok"), CommandTag);
}

void EqValve::setControlBlocked(int value)
{
    m_blok.queueWrite(value);
}

bool EqValve::isBlocked() const
{
    return m_blok.value != 0;
}

void EqValve::refreshState()
{
    if (!tagsReady())
        return;
    IWemCurrentTag *tags = currentTag();
    const struct
    {
        EqTagBinding *binding;
        bool writes;
    } order[] = {{&m_sost, false}, {&m_blok, true}, {&m_control, true}};
    for (const auto &tag : order) {
        // Only a tag not looked up yet needs its name; a plant of many valves refreshes
        // the others straight by index.
        if (tag.binding->index == EqTagBinding::NotLookedUp)
            refreshTag(tag.binding);
        else
            tag.binding->exchange(tags, tag.writes);
    }
}
