/*
 * Tests tag values against a rule and keeps the colour codes of its three states. The colour
 * arrays are indexed by state minus 1, so each access first passes isColourState(), which holds
 * the index between 0 and 2.
 */
#include "providers/db/wemmessagerule.h"

#include "providers/db/messageschemewem.h"

#include <QtGlobal>

bool WemMessageRule::test(int value) const
{
    const qint32 x = value;
    const qint32 r = m_reference;
    // The masked value is read as signed on purpose: with bit 31 in the mask a value
    // that has it set gives a negative number and the bit tests fail.
    const qint32 masked = x & r;
    switch (m_testKind) {
    case Equal:
        return x == r;
    case AtLeast:
        return x >= r;
    case AtMost:
        return x <= r;
    case AllBitsSet:
        // With reference 0 the masked value is 0, so this kind and NoBitSet hold for every value.
        return masked == r;
    case NoBitSet:
        return masked == 0;
    case AnyBitSet:
        return masked > 0;
    case SomeBitsSet:
        // With reference 6, the value 4 holds (masked 4), while 6 (all bits) and 1 (masked 0)
        // fail.
        return masked > 0 && masked != r;
    case NotEqual:
        return r >= 0 && x != r;
    default:
        return false;
    }
}

void WemMessageRule::setStateColors(int state, int textColor, int backgroundColor)
{
    if (!isColourState(state))
        return;
    m_textColors[state - 1] = textColor;
    m_backgroundColors[state - 1] = backgroundColor;
}

int WemMessageRule::textColorCode(int state) const
{
    return isColourState(state) ? m_textColors[state - 1] : 0;
}

int WemMessageRule::backgroundColorCode(int state) const
{
    return isColourState(state) ? m_backgroundColors[state - 1] : 0;
}

void WemMessageRule::applyStateColors(int state, QObject *scheme) const
{
    if (!isColourState(state))
        return;
    // The cast gives null for a null scheme and for an object of another class alike.
    auto *target = qobject_cast<MessageSchemeWem *>(scheme);
    if (!target)
        return;
    target->setTextColorCode(m_textColors[state - 1]);
    target->setBackgroundColorCode(m_backgroundColors[state - 1]);
}
