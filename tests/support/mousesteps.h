#pragma once

// Mouse events sent to a widget as the window system sends them, with their screen
// positions: Qt 5's QTest::mouseMove only moves the cursor, and the visual editor reads
// the screen position of every press, move and release.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace mousesteps {

// A press or release of the button, or a move while it is held.
inline void send(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, w->mapFromGlobal(global), global, type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      modifiers);
    QApplication::sendEvent(w, &event);
}

inline QPoint centre(QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

// Press on the widget's centre, one move by the offset, release there; all to the
// pressed widget, as a grabbed mouse sends them.
inline void drag(QWidget *w, const QPoint &offset, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint start = centre(w);
    send(w, QEvent::MouseButtonPress, start, Qt::LeftButton, modifiers);
    send(w, QEvent::MouseMove, start + offset, Qt::LeftButton, modifiers);
    send(w, QEvent::MouseButtonRelease, start + offset, Qt::LeftButton, modifiers);
}

inline void click(QWidget *w, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
{
    send(w, QEvent::MouseButtonPress, centre(w), button, modifiers);
    send(w, QEvent::MouseButtonRelease, centre(w), button, modifiers);
}

} // namespace mousesteps
