#pragma once

#include "propedit/propedtpair.h"

// Row of a floating-point point.
class PropEdtPointF : public PropEdtPair
{
    Q_OBJECT
public:
    PropEdtPointF(QMetaProperty property, PropEdt *parentItem);
};
