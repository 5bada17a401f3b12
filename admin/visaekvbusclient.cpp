/*
 * Ties a project panel to a KvBusClient through a stored link, which is resolved each time a page
 * is made.
 */
#include "admin/visaekvbusclient.h"

#include "admin/visaekvbuswdg.h"
#include "providers/comm/kvbusclient.h"

VisAEKvBusClient::VisAEKvBusClient(QObject *parent)
    : VisAEClientPanel(parent)
{
}

VisAEKvBusClient::VisAEKvBusClient()
    : VisAEKvBusClient(nullptr)
{
}

void VisAEKvBusClient::copyContentTo(Component *target)
{
    VisAEClientPanel::copyContentTo(target);
    // A target of another class still gets what the base copies, but no link.
    if (auto *other = qobject_cast<VisAEKvBusClient *>(target))
        other->setKvBusClient(m_link);
}

QWidget *VisAEKvBusClient::createWidget()
{
    auto *page = new VisAEKvBusWdg;
    page->setup(qobject_cast<KvBusClient *>(m_link.object()), adminSettings(), fullName(), project());
    return page;
}
