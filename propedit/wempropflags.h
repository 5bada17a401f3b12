#pragma once

#include <QString>
#include <QStringList>

// Common base of the property value types of the toolkit.
class WemPropertyBase
{
public:
    virtual ~WemPropertyBase();
};

// A flag set that writes itself as "[Name1, Name2]" and reads itself back from such a text.
class WemPropFlags : public WemPropertyBase
{
public:
    ~WemPropFlags() override;

    virtual QString toString() const;
    // A flag is set when its name occurs anywhere in the text, so a name that is part of
    // another name is also set when only the longer one is listed.
    virtual void fromString(const QString &text);

    // The flag names, in flag order.
    virtual QStringList flagNames() const = 0;
    virtual bool flag(int i) const = 0;
    virtual void setFlag(int i, bool on) = 0;
};
