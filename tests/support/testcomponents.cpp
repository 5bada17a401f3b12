/*
 * Test components whose placement answers come from public switches and whose slots log each call
 * as text. emitAll fires the signals, and a component wired to them shows in its log what arrived
 * and in which order.
 */
#include "tests/support/testcomponents.h"

TestComponent::TestComponent(QObject *parent)
    : Component(parent)
{
}

bool TestComponent::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return acceptsParents && parent;
}

bool TestComponent::canAddChild(Component *child)
{
    return acceptsChildren && child;
}

bool TestComponent::canAddAction(WemAction *action)
{
    return acceptsActions && action;
}

void TestComponent::start(ProcessController *controller)
{
    if (onStart)
        onStart(this);
    Component::start(controller);
}

void TestComponent::emitAll(int value, const QString &text)
{
    // With the matching slots connected directly, emitAll(5, "abc") logs "onPing", "setValue 5",
    // "setText abc".
    emit ping();
    emit valueChanged(value);
    emit textChanged(text);
}

void TestComponent::onPing()
{
    calls << QStringLiteral("onPing");
}

void TestComponent::setValue(int value)
{
    // The parameter hides the member of the same name, hence this->.
    this->value = value;
    calls << QStringLiteral("setValue %1").arg(value);
}

void TestComponent::setText(const QString &text)
{
    this->text = text;
    calls << QStringLiteral("setText %1").arg(text);
}

TestDerivedComponent::TestDerivedComponent(QObject *parent)
    : TestComponent(parent)
{
}

TestNoConstructorComponent::TestNoConstructorComponent(QObject *parent)
    : TestComponent(parent)
{
}
