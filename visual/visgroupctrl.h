#pragma once

#include "visual/visbase.h"

// Keeps a project's operator action controllers together, directly under the project's
// screens; it takes nothing but controllers.
class VisGroupCtrl : public VisBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisGroupCtrl(QObject *parent = nullptr);
    ~VisGroupCtrl() override;

    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
};
