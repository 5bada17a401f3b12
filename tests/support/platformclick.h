#pragma once

#include "core/wemclock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPushButton>
#include <QTimer>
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
    static bool handleWheelEvent(QWindow *window, const QPointF &local, const QPointF &global, QPoint pixelDelta,
                                 QPoint angleDelta, Qt::KeyboardModifiers mods, Qt::ScrollPhase phase,
                                 Qt::MouseEventSource source);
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

// Notches of the mouse wheel over the middle of the widget (positive turns away from the
// operator), as the operator's mouse gives them: the window finds the widget under the
// pointer, and a notch the widget leaves goes on to its parents, as only a notch of the
// windowing system does (one sent to a widget stops there). The widget's window is
// shown; the notches are delivered before this returns.
inline void platformWheel(QWidget *widget, int notches)
{
    QWidget *top = widget->window();
    const QPoint middle = widget->rect().center();
    QWindowSystemInterface::handleWheelEvent(top->windowHandle(), QPointF(widget->mapTo(top, middle)),
                                             QPointF(widget->mapToGlobal(middle)), QPoint(), QPoint(0, 120 * notches),
                                             Qt::NoModifier, Qt::NoScrollPhase, Qt::MouseEventNotSynthesized);
    QCoreApplication::processEvents();
}

// A screen behind work that the operator must not enter while it waits: one button, its
// clicks counted, and apart those that came while the work still waited. The test sets
// waiting to false as the wait returns; a click held back then comes with the next turn.
struct ScreenWithAButton
{
    QWidget screen;
    QPushButton button{QStringLiteral("Пуск"), &screen};
    bool waiting = true;
    int clicks = 0;
    int clicksWhileWaiting = 0;

    ScreenWithAButton()
    {
        screen.resize(300, 200);
        button.setGeometry(20, 20, 120, 30);
        screen.show();
        QObject::connect(&button, &QPushButton::clicked, &button, [this] {
            ++clicks;
            if (waiting)
                ++clicksWhileWaiting;
        });
    }
    void queueClick() { queuePlatformClick(&button); }

    // For a wait that its own time-out on the test clock ends: once held() says the work
    // waits on its peer, the click, a few turns of the loop, then the clock moved on 50 ms
    // at each turn. Turns are counted from the first held one; stop() as the wait returns.
    void clickThenRunTheClock(std::function<bool()> held)
    {
        QObject::connect(&operatorAndClock, &QTimer::timeout, &button, [this, held = std::move(held)] {
            if (!held())
                return;
            if (++turns == 1)
                queueClick();
            else if (turns > 10)
                WemClock::advance(50);
        });
        operatorAndClock.start(2);
    }
    void stop()
    {
        waiting = false;
        operatorAndClock.stop();
    }
    QTimer operatorAndClock;
    int turns = 0;
};

} // namespace wemtest
