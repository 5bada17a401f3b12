#pragma once

#include "admin/visaepanel.h"
#include "core/wemlink.h"

#include <QPointer>

class WemSettings;

// The panel of the project's serial lines and their modules. Its page edits the linked
// lines in place; each change is applied and saved in the line's or module's run-time
// settings once the administrator confirms it.
class VisAEComPorts : public VisAEPanel
{
    Q_OBJECT
    // Kept with the project; the page does not use it.
    Q_PROPERTY(WemLink dataProviderGroup READ dataProviderGroup WRITE setDataProviderGroup NOTIFY
                   dataProviderGroupChanged)
    Q_PROPERTY(WemLinkList ports READ ports WRITE setPorts NOTIFY portsChanged)
public:
    Q_INVOKABLE explicit VisAEComPorts(QObject *parent);
    Q_INVOKABLE VisAEComPorts();

    WemLink dataProviderGroup() const { return m_dataProviderGroup; }
    WemLinkList ports() const { return m_ports; }

    // Keeps the administrator settings; starts no children and connects no actions.
    void start(ProcessController *controller) override;
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;
    // A page on the linked lines; leaving the panel applies the page's pending changes.
    QWidget *createWidget() override;
    void leavePanel() override;

public slots:
    // Both signal on every call, changed or not.
    void setDataProviderGroup(const WemLink &link);
    void setPorts(const WemLinkList &ports);

signals:
    void dataProviderGroupChanged();
    void portsChanged();
    void fix();

private:
    QPointer<WemSettings> m_adminSettings;
    WemLink m_dataProviderGroup;
    WemLinkList m_ports;
};
