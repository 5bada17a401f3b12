/*
 * Checks the channel, then reduces its state to on or off: 0x100 shows as off.
 */
#include "providers/comm/testrkswdg.h"

TestRksWdg::TestRksWdg(QWidget *parent)
    : TestIndicatorFrame(true, parent)
{
}

void TestRksWdg::showInput(uint channel, uint state)
{
    if (channel >= 64)
        return;
    showInputBit(int(channel), (state & 0xFF) != 0);
}
