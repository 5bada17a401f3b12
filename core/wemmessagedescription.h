#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// A message that a message object raises when its tag's value meets a condition.
class WemMessageDescription
{
public:
    QString text;
    QString tagName;
    // Condition kind 0 to 5 (see ruleName); any other number is never met.
    int rule = 0;
    // A rule that is never met: a description whose stored rule or value could not be read.
    static constexpr int ruleNever = -1;
    // Comparison value, or the bit mask of rules 4 and 5.
    int value = 0;

    // Copies this description into the target.
    void assign(WemMessageDescription &target) const;

    static QString ruleName(int rule);
    QString ruleText() const;
    bool test(int x) const;

    bool operator==(const WemMessageDescription &other) const;
    bool operator!=(const WemMessageDescription &other) const { return !(*this == other); }
};

using WemMessageDescriptionList = QList<WemMessageDescription>;

Q_DECLARE_METATYPE(WemMessageDescription)
Q_DECLARE_METATYPE(WemMessageDescriptionList)
