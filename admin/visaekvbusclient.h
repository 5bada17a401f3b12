#pragma once

#include "admin/visaeclientpanel.h"
#include "core/wemlink.h"

// The panel of a KvBusClient: connection settings and live tags.
class VisAEKvBusClient : public VisAEClientPanel
{
    Q_OBJECT
    Q_PROPERTY(WemLink kvBusClient READ kvBusClient WRITE setKvBusClient)
public:
    Q_INVOKABLE explicit VisAEKvBusClient(QObject *parent);
    Q_INVOKABLE VisAEKvBusClient();

    WemLink kvBusClient() const { return m_link; }
    void setKvBusClient(const WemLink &link) { m_link = link; }

    void copyContentTo(Component *target) override;
    // A page on the linked client; empty when the link names no KvBusClient.
    QWidget *createWidget() override;

private:
    WemLink m_link;
};
