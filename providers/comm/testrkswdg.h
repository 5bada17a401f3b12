#pragma once

#include "providers/comm/testindicatorframe.h"

// The indicator of the DAT and RKS testers: rows labelled with the channel number,
// inputs shown a channel at a time.
class TestRksWdg : public TestIndicatorFrame
{
    Q_OBJECT
public:
    explicit TestRksWdg(QWidget *parent = nullptr);

    // A channel above 63 changes nothing; a non-zero state (low 8 bits) is on.
    void showInput(uint channel, uint state);
};
