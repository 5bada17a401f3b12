/*
 * Counts refreshes and appends the probe's name to a log that several probes can share, which then
 * shows their refresh order.
 */
#include "tests/support/refreshprobe.h"

#include "core/processcontroller.h"

RefreshProbe::RefreshProbe(int group, QObject *parent)
    : Component(parent)
    , group(group)
{
}

void RefreshProbe::start(ProcessController *controller)
{
    Component::start(controller);
    if (controller)
        controller->registerRefresh(this);
}

void RefreshProbe::refreshState()
{
    ++refreshCount;
    if (sharedLog)
        *sharedLog << objectName();
}
