#pragma once

#include "propedit/propedtpair.h"

// Row of a floating-point size.
class PropEdtSizeF : public PropEdtPair
{
    Q_OBJECT
public:
    PropEdtSizeF(QMetaProperty property, PropEdt *parentItem);
};
