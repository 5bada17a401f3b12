#pragma once

#include "admin/processes/extprocess.h"

#include <memory>

class WinProcess;

// One service program under a ServicesGroup. What runs is an inner program made by the
// unit: the unit's own process and flags stay unused, and the inner program never gets a
// caption, so its start always starts the program.
class CServiceUnit : public ExtProcess
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CServiceUnit(QObject *parent = nullptr);
    ~CServiceUnit() override;

    // Hands the path, the parameters and the daemon flag to the inner program; the
    // controller is not kept.
    void start(ProcessController *controller) override;
    void workStop() override;
    void resetStart() override;
    void start() override;
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;

    // The inner program's flags.
    bool isRunning();
    bool isStarted() const;
    bool isFinishedOk() const;
    WinProcess *program() const { return m_program.get(); }

private:
    void handOver();

    std::unique_ptr<WinProcess> m_program;
};
