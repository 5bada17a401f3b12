/*
 * Holds the condition of a message and checks an integer against it: the rule number picks both
 * the comparison in test() and its label in ruleName(), so the case numbers of the two switches
 * must stay in step.
 */
#include "core/wemmessagedescription.h"

void WemMessageDescription::assign(WemMessageDescription &target) const
{
    target.text = text;
    target.tagName = tagName;
    target.rule = rule;
    target.value = value;
}

QString WemMessageDescription::ruleName(int rule)
{
    switch (rule) {
    case 0:
        return QStringLiteral("=");
    case 1:
        return QStringLiteral("<>");
    case 2:
        return QStringLiteral(">=");
    case 3:
        return QStringLiteral("<=");
    case 4:
        return QStringLiteral("(x&val)=0");
    case 5:
        return QStringLiteral("(x&val)>0");
    default:
        return QString();
    }
}

QString WemMessageDescription::ruleText() const
{
    return ruleName(rule);
}

bool WemMessageDescription::test(int x) const
{
    switch (rule) {
    case 0:
        return x == value;
    case 1:
        return x != value;
    case 2:
        return x >= value;
    case 3:
        return x <= value;
    // With the mask 6 (binary 0110), x = 9 (1001) meets this rule, while x = 12 (1100) shares the
    // bit of value 4 and does not.
    case 4:
        return (x & value) == 0;
    case 5:
        // Any common bit counts, the sign bit included, whatever the name's ">0" says.
        return (x & value) != 0;
    default:
        return false;
    }
}

bool WemMessageDescription::operator==(const WemMessageDescription &other) const
{
    return text == other.text && tagName == other.tagName && rule == other.rule
        && value == other.value;
}
