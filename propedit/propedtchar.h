#pragma once

#include "propedit/propedt.h"

// Row of a character: shows the character and its code ("^ (0x5e)") and edits as text.
// The editor starts with a quote and the character, so an unchanged commit keeps it. A
// written text is a quote and a character, a single non-digit taken as itself, or a
// decimal code; any other text ("abc", "^^", a lone quote), an empty one and a code
// outside 1 to 65535 (NUL included) write nothing.
class PropEdtChar : public PropEdt
{
    Q_OBJECT
public:
    PropEdtChar(QMetaProperty property, PropEdt *parentItem);

    QVariant value(QObject *object, bool display) const override;
    void setValue(QObject *object, const QVariant &value) override;
};
