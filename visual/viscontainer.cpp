/*
 * Bounds how deeply screen containers nest and passes titles and show requests up the parent
 * chain. Depth is counted from an object up to the root, height over the containers held inside;
 * nestsWithinBound adds the two, and placementRefusal puts its refusal into words.
 */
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

namespace {

// The containers from the object up to the root, the object included.
int containerDepth(const QObject *object)
{
    int depth = 0;
    for (; object; object = object->parent()) {
        if (qobject_cast<const VisContainer *>(object))
            ++depth;
    }
    return depth;
}

// The levels of the container with the containers it holds: a container offered with its
// content (a paste, a move) brings its own levels along.
int containerHeight(const VisContainer *container)
{
    int height = 1;
    const int ownDepth = containerDepth(container);
    // The search takes in all descendants, not just direct children. A container at depth 3 whose
    // deepest inner container stands at depth 5 has height 5 - 3 + 1 = 3.
    for (const VisContainer *inner : container->findChildren<VisContainer *>())
        height = qMax(height, containerDepth(inner) - ownDepth + 1);
    return height;
}

} // namespace

bool VisContainer::nestsWithinBound(Component *parent, VisContainer *container)
{
    const int above = containerDepth(parent);
    if (above >= maxScreenNesting)
        return false;
    // Under a parent at depth 62 a container of height 2 reaches 64 and fits; one of height 3
    // would reach 65 and is refused.
    return above + containerHeight(container) <= maxScreenNesting;
}

QString VisContainer::placementRefusal(Component *parent)
{
    if (nestsWithinBound(parent, this))
        return QString();
    const int above = containerDepth(parent);
    if (above >= maxScreenNesting)
        return QStringLiteral("screens nest at most %1 levels deep, it would stand at level %2")
            .arg(maxScreenNesting)
            .arg(above + 1);
    // Here the container itself would still fit, so the message names the depth of its deepest
    // inner container.
    return QStringLiteral("screens nest at most %1 levels deep, the containers it holds would reach level %2")
        .arg(maxScreenNesting)
        .arg(above + containerHeight(this));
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
