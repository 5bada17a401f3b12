/*
 * Adds a link to an RKS module to the shared input module tester, which asks for the linked object
 * through the linkedModule() override.
 */
#pragma once

#include "providers/comm/visinputmoduletester.h"

// Tests a RKS module (counter inputs) on the test bench.
class VisTesterMdlRKS : public VisInputModuleTester
{
    Q_OBJECT
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(WemLink moduleTest READ moduleTest WRITE setModuleTest)
    Q_PROPERTY(WemLink moduleRks READ moduleRks WRITE setModuleRks)
public:
    Q_INVOKABLE explicit VisTesterMdlRKS(QObject *parent);
    Q_INVOKABLE VisTesterMdlRKS();

    WemLink moduleRks() const { return m_moduleRks; }
    void setModuleRks(const WemLink &link);

signals:
    // Sent on each setModuleRks() call, even when the link names the same object as before.
    void moduleRksChanged();

protected:
    CpmInputModule *linkedModule() const override;

private:
    WemLink m_moduleRks;
};
