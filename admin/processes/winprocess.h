#pragma once

#include "admin/processes/extprocess.h"

// The working external program: a start raises the open window titled with the caption,
// or else starts the program. Made in code by its owners, never from a project file; it
// has no meta-object of its own.
class WinProcess : public ExtProcess
{
public:
    explicit WinProcess(QObject *parent = nullptr);

    void start() override;
    using ExtProcess::start;

    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
};
