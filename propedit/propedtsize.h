#pragma once

#include "propedit/propedtpair.h"

// Row of a size (width x height in whole numbers).
class PropEdtSize : public PropEdtPair
{
    Q_OBJECT
public:
    PropEdtSize(QMetaProperty property, PropEdt *parentItem);
};
