#pragma once

#include "reports/engine/rpband.h"

// The band at the bottom of every page.
class RpPageFooter : public RpBand
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit RpPageFooter(QObject *parent = nullptr);
};
