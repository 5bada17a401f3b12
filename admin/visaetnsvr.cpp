/*
 * Holds a link to a client and resolves it when the page is made; a link to anything but a
 * TnSvrTcpClient gives the page a null client. Copying the panel passes on the link.
 */
#include "admin/visaetnsvr.h"

#include "admin/visaetnsvrwdg.h"
#include "providers/comm/tnsvrtcpclient.h"

VisAETnSvr::VisAETnSvr(QObject *parent)
    : VisAEClientPanel(parent)
{
}

VisAETnSvr::VisAETnSvr()
    : VisAETnSvr(nullptr)
{
}

void VisAETnSvr::copyContentTo(Component *target)
{
    VisAEClientPanel::copyContentTo(target);
    if (auto *other = qobject_cast<VisAETnSvr *>(target))
        other->setTnSvrClient(m_link);
}

QWidget *VisAETnSvr::createWidget()
{
    auto *page = new VisAETnSvrWdg;
    page->setup(qobject_cast<TnSvrTcpClient *>(m_link.object()), adminSettings(), fullName(), project());
    return page;
}
