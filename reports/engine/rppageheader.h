#pragma once

#include "reports/engine/rpband.h"

// The band at the top of every page.
class RpPageHeader : public RpBand
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit RpPageHeader(QObject *parent = nullptr);
};
