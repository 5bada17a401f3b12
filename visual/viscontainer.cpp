#include "visual/viscontainer.h"

VisContainer::VisContainer(QObject *parent)
    : VisBase(parent)
{
}

VisContainer::~VisContainer()
{
    deleteChildren();
}

bool VisContainer::isStructural()
{
    return true;
}

void VisContainer::copyContentTo(Component *target)
{
    VisBase::copyContentTo(target);
    if (auto *container = qobject_cast<VisContainer *>(target))
        container->setTitle(m_title);
}

void VisContainer::setTitle(QString arg)
{
    m_title = arg;
    if (auto *container = qobject_cast<VisContainer *>(parent()))
        container->refreshChildInfo(this);
}

void VisContainer::showChildComponent(VisBase *)
{
    showMe();
}

void VisContainer::refreshChildInfo(VisBase *)
{
}
