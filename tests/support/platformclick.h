#pragma once

#include <QEvent>
#include <QPointF>
#include <QWidget>
#include <QWindow>

#include <functional>

// Qt's entry for the input of the windowing system, as Qt 5.15 exports it (its header is
// not installed). QTest hands its mouse events to the widgets at once; a click that waits
// in the platform's queue the way a real one does, until a turn of the event loop that
// takes user input, has to go in here.
class QWindowSystemInterface
{
public:
    class AsynchronousDelivery
    {
    };
    template<typename Delivery>
    static bool handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                 Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                 Qt::KeyboardModifiers mods, Qt::MouseEventSource source);
};

namespace wemtest {

// A left click in the middle of the widget, as the operator's mouse gives it: queued in
// the platform's input, where a turn of the event loop that takes user input delivers it
// and one that excludes user input leaves it waiting. Made on the GUI thread with the
// widget's window shown; the click it answers may be queued from any thread.
inline std::function<void()> platformClickOn(QWidget *widget)
{
    QWidget *top = widget->window();
    QWindow *window = top->windowHandle();
    const QPoint middle = widget->rect().center();
    const QPointF local = widget->mapTo(top, middle);
    const QPointF global = widget->mapToGlobal(middle);
    return [window, local, global] {
        using Interface = QWindowSystemInterface;
        const auto send = [&](Qt::MouseButtons state, QEvent::Type type) {
            Interface::handleMouseEvent<Interface::AsynchronousDelivery>(window, local, global, state, Qt::LeftButton,
                                                                         type, Qt::NoModifier,
                                                                         Qt::MouseEventNotSynthesized);
        };
        send(Qt::LeftButton, QEvent::MouseButtonPress);
        send(Qt::NoButton, QEvent::MouseButtonRelease);
    };
}

inline void queuePlatformClick(QWidget *widget)
{
    platformClickOn(widget)();
}

} // namespace wemtest
