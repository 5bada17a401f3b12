#pragma once

#include "visual/visbase.h"

// Keeps a project's route tests together, directly under the project's screens.
class VisGroupTest : public VisBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisGroupTest(QObject *parent = nullptr);
    ~VisGroupTest() override;

    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
};
