#pragma once

#include <QString>

// The platform's top-level windows, as far as the external programs need them: find a
// window by its whole title (case ignored), restore it and bring it to the front. Under
// X11 it works through Xlib; on any other platform (offscreen included) it finds nothing,
// so the program is started instead.
class WindowLayer
{
public:
    virtual ~WindowLayer();

    // True when a top-level window titled caption (case ignored) was found, restored and
    // raised; false when there is none.
    virtual bool raiseWindow(const QString &caption) = 0;

    // The layer in use: the one a test set, else the platform's own.
    static WindowLayer *current();
    // A test's layer; null gives the platform's back. The caller keeps ownership.
    static void setCurrent(WindowLayer *layer);
};
