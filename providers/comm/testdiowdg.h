#pragma once

#include "providers/comm/testindicatorframe.h"

// The indicator of the output and input module tester: rows labelled with the bit
// number, inputs shown a group at a time.
class TestDioWdg : public TestIndicatorFrame
{
    Q_OBJECT
public:
    explicit TestDioWdg(QWidget *parent = nullptr);

    // A group above 7 changes nothing; only the low 8 bits count.
    void showInputs(uint group, uint bits);
};
