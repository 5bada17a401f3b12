/*
 * Chooses the window layer: one given to setCurrent first, then X11 on the xcb platform, else one
 * that raises nothing.
 */
#include "admin/processes/windowlayer.h"

#include "admin/processes/x11windowlayer.h"

#include <QGuiApplication>

namespace {

class NoWindowLayer : public WindowLayer
{
public:
    bool raiseWindow(const QString &) override { return false; }
};

WindowLayer *testLayer = nullptr;

} // namespace

WindowLayer::~WindowLayer() = default;

WindowLayer *WindowLayer::current()
{
    if (testLayer)
        return testLayer;
    static NoWindowLayer none;
    static X11WindowLayer x11;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return &x11;
    return &none;
}

// The layer is not owned and must outlive its use; null restores the platform's choice.
void WindowLayer::setCurrent(WindowLayer *layer)
{
    testLayer = layer;
}
