/*
 * Adds a link to a DAT module to the shared input module tester, which reaches the linked object
 * through the linkedModule() override.
 */
#pragma once

#include "providers/comm/visinputmoduletester.h"

// Tests a DAT module (frequency inputs) on the test bench.
class VisTesterMdlDat : public VisInputModuleTester
{
    Q_OBJECT
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(WemLink moduleTest READ moduleTest WRITE setModuleTest)
    Q_PROPERTY(WemLink moduleDat READ moduleDat WRITE setModuleDat)
public:
    Q_INVOKABLE explicit VisTesterMdlDat(QObject *parent);
    Q_INVOKABLE VisTesterMdlDat();

    WemLink moduleDat() const { return m_moduleDat; }
    void setModuleDat(const WemLink &link);

signals:
    // Goes out on each setModuleDat() call, so it does not prove that the linked object changed.
    void moduleDatChanged();

protected:
    CpmInputModule *linkedModule() const override;

private:
    WemLink m_moduleDat;
};
