/*
 * Provides coloured test visuals: each constructor passes a filled square to setOwnedWidget, and
 * canBeChildOf tests the parent's type with qobject_cast, so a null parent is refused.
 */
#include "tests/support/testvisuals.h"

#include "app/wemunit.h"
#include "visual/viscontainer.h"

#include <QWidget>

namespace testvisuals {

QWidget *filledWidget(const QColor &color, int size)
{
    // It has no parent, so the caller must take ownership.
    auto *w = new QWidget;
    w->resize(size, size);
    // Without this a child widget would not paint its palette's Window brush and its parent would
    // show through.
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    // All covers the active, inactive and disabled groups, so the colour stays when the widget's
    // state changes.
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(color));
    w->setPalette(palette);
    return w;
}

void setFill(VisBase *visual, const QColor &color)
{
    QWidget *w = visual ? visual->widget() : nullptr;
    if (!w)
        return;
    QPalette palette = w->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(color));
    w->setPalette(palette);
}

} // namespace testvisuals

TestSubUnit::TestSubUnit(QObject *parent)
    : VisSubUnit(parent)
{
    setOwnedWidget(testvisuals::filledWidget(Qt::yellow, 10));
}

QPoint TestSubUnit::pos()
{
    return widgetPos();
}

void TestSubUnit::setPos(QPoint pos)
{
    moveWidget(pos);
}

bool TestSubUnit::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

void TestSubUnit::refreshState()
{
    ++refreshes;
}

TestOtherSubUnit::TestOtherSubUnit(QObject *parent)
    : VisSubUnit(parent)
{
    setOwnedWidget(testvisuals::filledWidget(Qt::magenta, 10));
}

QPoint TestOtherSubUnit::pos()
{
    return widgetPos();
}

void TestOtherSubUnit::setPos(QPoint pos)
{
    moveWidget(pos);
}

bool TestOtherSubUnit::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

TestPlainVisual::TestPlainVisual(QObject *parent)
    : VisBase(parent)
{
    // The default side of 20 is twice that of the sub-units.
    setOwnedWidget(testvisuals::filledWidget(Qt::blue));
}

bool TestPlainVisual::canBeChildOf(Component *parent, int)
{
    return qobject_cast<VisContainer *>(parent) != nullptr;
}
