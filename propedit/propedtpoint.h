#pragma once

#include "propedit/propedtpair.h"

// Row of a point (x, y in whole numbers).
class PropEdtPoint : public PropEdtPair
{
    Q_OBJECT
public:
    PropEdtPoint(QMetaProperty property, PropEdt *parentItem);
};
