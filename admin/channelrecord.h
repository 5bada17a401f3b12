#pragma once

#include <QString>

// One use of a module's channel by a settings row of an equipment unit.
struct ChannelRecord
{
    int module = 0;
    int channel = 0;
    QString unitTitle;
    QString caption;
    // The last heading row before the channel row in the same unit.
    QString heading;
};
