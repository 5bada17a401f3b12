#include "admin/processes/x11windowlayer.h"

#include <QByteArray>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A window may vanish between the search and the raise; its errors must not end the
// station (Xlib's default handler exits).
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

QString windowTitle(Display *display, Window window)
{
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, netWmName, 0, 4096, False, utf8, &type, &format, &count, &rest,
                           &data) == Success
        && data) {
        const QString title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
        XFree(data);
        if (type == utf8)
            return title;
    }
    XTextProperty text;
    if (XGetWMName(display, window, &text) && text.value) {
        char **list = nullptr;
        int n = 0;
        QString title;
        if (Xutf8TextPropertyToTextList(display, &text, &list, &n) >= Success && list && n > 0)
            title = QString::fromUtf8(list[0]);
        if (list)
            XFreeStringList(list);
        XFree(text.value);
        return title;
    }
    return QString();
}

// Shown, or iconified by a window manager (which unmaps it but keeps its WM_STATE).
bool isShownOrIconic(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    if (attributes.map_state == IsViewable)
        return true;
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    if (wmState == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char *data = nullptr;
    bool iconic = false;
    if (XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &rest, &data)
            == Success
        && data) {
        iconic = format == 32 && count > 0 && reinterpret_cast<long *>(data)[0] == IconicState;
        XFree(data);
    }
    return iconic;
}

// The root's children are the top-level windows, or a window manager's frames with the
// program's window one or two levels below.
Window findByTitle(Display *display, Window parent, const QString &caption, int depth)
{
    Window root = 0;
    Window up = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        const Window window = children[i];
        if (windowTitle(display, window).compare(caption, Qt::CaseInsensitive) == 0
            && isShownOrIconic(display, window))
            found = window;
    }
    for (unsigned int i = 0; i < count && !found && depth > 0; ++i)
        found = findByTitle(display, children[i], caption, depth - 1);
    if (children)
        XFree(children);
    return found;
}

} // namespace

bool X11WindowLayer::raiseWindow(const QString &caption)
{
    if (caption.isEmpty())
        return false;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const auto previous = XSetErrorHandler(ignoreXError);
    const Window root = DefaultRootWindow(display);
    const Window window = findByTitle(display, root, caption, 2);
    if (window) {
        // Mapping undoes an iconified state; a window manager restores and activates the
        // window on _NET_ACTIVE_WINDOW (source 2: a pager-like request it honours).
        XMapRaised(display, window);
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(display, False);
    }
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return window != 0;
}
