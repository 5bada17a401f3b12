#pragma once

#include "admin/visaepanel.h"
#include "core/wemlink.h"

#include <QPointer>

// The panel of the version-5 thermometry modules of chosen silos: the modules' tree, the
// tag server's configuration text for a silo, the search of a suspension and a live test
// that forces one suspension of one module.
class VisAETermoST5 : public VisAEPanel
{
    Q_OBJECT
    Q_PROPERTY(WemLinkList eqSK READ eqSK WRITE setEqSK NOTIFY eqSKChanged)
public:
    Q_INVOKABLE explicit VisAETermoST5(QObject *parent);
    Q_INVOKABLE VisAETermoST5();

    WemLinkList eqSK() const { return m_eqSK; }

    // Keeps the controller for the journal of the pages' tests; starts no children and
    // connects no actions.
    void start(ProcessController *controller) override;
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;
    QWidget *createWidget() override;
    // Leaving the page ends a running test: every module back to normal mode.
    void leavePanel() override;

public slots:
    // Signals on every call, changed or not.
    void setEqSK(const WemLinkList &silos);

signals:
    void fix();
    void eqSKChanged();

private:
    WemLinkList m_eqSK;
    QPointer<ProcessController> m_controller;
};
