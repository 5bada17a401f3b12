#pragma once

#include "core/component.h"

#include <QStringList>

// A component of the refresh cycle with a chosen refresh group. It registers itself
// with the controller when started and logs its object name on every refresh.
class RefreshProbe : public Component
{
    Q_OBJECT
public:
    explicit RefreshProbe(int group = 2, QObject *parent = nullptr);

    int group;
    int refreshCount = 0;
    // When set, receives the object name on every refresh.
    QStringList *sharedLog = nullptr;

    int refreshGroup() override { return group; }
    // Any parent: tests place it where they need it.
    bool canBeChildOf(Component *parent, int) override { return parent != nullptr; }
    void start(ProcessController *controller) override;

public slots:
    void refreshState();
};
