#pragma once

#include "core/component.h"

#include <QStringList>
#include <functional>

// A component for tests: takes any component as child and as parent and any action (each
// switchable), and has a few signals and slots that record what they receive.
class TestComponent : public Component
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestComponent(QObject *parent = nullptr);

    bool acceptsChildren = true;
    bool acceptsParents = true;
    bool acceptsActions = true;
    // Called at the beginning of start(), before the children start.
    std::function<void(TestComponent *self)> onStart;

    // What the slots received, in order ("onPing", "setValue 5", "setText abc").
    QStringList calls;
    int value = 0;
    QString text;

    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
    bool canAddAction(WemAction *action) override;
    void start(ProcessController *controller) override;

    void emitAll(int value, const QString &text);

signals:
    void ping();
    void valueChanged(int value);
    void textChanged(const QString &text);

public slots:
    void onPing();
    void setValue(int value);
    void setText(const QString &text);
};

// Derives from TestComponent and can be created by name.
class TestDerivedComponent : public TestComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TestDerivedComponent(QObject *parent = nullptr);
};

// A component class without an invokable constructor: known by name, never created.
class TestNoConstructorComponent : public TestComponent
{
    Q_OBJECT
public:
    explicit TestNoConstructorComponent(QObject *parent = nullptr);
};

// A new T named `name`, added under parent when the placement rules let it.
template <typename T>
T *addNamedChild(Component *parent, const QString &name)
{
    auto *child = new T;
    child->setObjectName(name);
    parent->addChild(child);
    return child;
}
