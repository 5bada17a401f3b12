#pragma once

#include "admin/processes/windowlayer.h"

// The window layer of an X11 desktop. Each call opens a display connection of its own
// (the one of the GUI toolkit is not Xlib's), looks through the top-level windows and
// their frames, and closes it again.
class X11WindowLayer : public WindowLayer
{
public:
    bool raiseWindow(const QString &caption) override;
};
