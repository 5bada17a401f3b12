/*
 * Spreads the low 8 bits of a group over its input squares: group 2, bit 3 sets channel 19.
 */
#include "providers/comm/testdiowdg.h"

TestDioWdg::TestDioWdg(QWidget *parent)
    : TestIndicatorFrame(false, parent)
{
}

void TestDioWdg::showInputs(uint group, uint bits)
{
    if (group >= uint(groups))
        return;
    for (int i = 0; i < 8; ++i)
        showInputBit(int(8 * group + i), bits & (1u << i));
}
