/*
 * Keeps child containers as pages of a QStackedWidget, one visible at a time. addChild() appends a
 * page, and showChildComponent() raises it. Moving children is deliberately empty, so the page
 * order stays that of adding.
 */
#include "visual/vispagebox.h"

#include <QStackedWidget>

VisPageBox::VisPageBox(QObject *parent)
    : VisContainer(parent)
    , m_stack(new QStackedWidget)
{
    setOwnedWidget(m_stack);
}

int VisPageBox::currentPage() const
{
    return m_stack->currentIndex();
}

void VisPageBox::setCurrentPage(int index)
{
    // QStackedWidget ignores an index outside its pages.
    m_stack->setCurrentIndex(index);
}

bool VisPageBox::canBeChildOf(Component *parent, int)
{
    auto *container = qobject_cast<VisContainer *>(parent);
    return container && container->isStructural() && nestsWithinBound(parent, this);
}

bool VisPageBox::canAddChild(Component *child)
{
    return qobject_cast<VisContainer *>(child) != nullptr;
}

Component *VisPageBox::addChild(Component *child)
{
    Component *added = VisContainer::addChild(child);
    auto *visual = qobject_cast<VisBase *>(added);
    // Works on what the base class returned, so a null result adds no page.
    if (QWidget *w = visual ? visual->widget() : nullptr)
        m_stack->addWidget(w);
    return added;
}

void VisPageBox::moveChild(int, int)
{
}

void VisPageBox::showChildComponent(VisBase *child)
{
    VisContainer::showChildComponent(child);
    QWidget *w = child ? child->widget() : nullptr;
    // A widget that is not a page leaves the current page as it is.
    if (w && m_stack->indexOf(w) >= 0)
        m_stack->setCurrentWidget(w);
}

void VisPageBox::refreshChildInfo(VisBase *)
{
}
