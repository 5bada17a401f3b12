#pragma once

#include "admin/visaeclientpanel.h"
#include "core/wemlink.h"

// The panel of a TnSvrTcpClient: connection settings and live tags.
class VisAETnSvr : public VisAEClientPanel
{
    Q_OBJECT
    Q_PROPERTY(WemLink tnSvrClient READ tnSvrClient WRITE setTnSvrClient)
public:
    Q_INVOKABLE explicit VisAETnSvr(QObject *parent);
    Q_INVOKABLE VisAETnSvr();

    WemLink tnSvrClient() const { return m_link; }
    void setTnSvrClient(const WemLink &link) { m_link = link; }

    void copyContentTo(Component *target) override;
    // A page on the linked client; empty when the link names no TnSvrTcpClient.
    QWidget *createWidget() override;

private:
    WemLink m_link;
};
