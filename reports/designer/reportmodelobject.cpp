/*
 * Holds the behaviour the designer tree's nodes share: default answers for a node without a report
 * object, and list handling that keeps m_children and the Qt parent in step. Adding runs from
 * createOwnedChild, where the template object accepts a new object and a node is made for it, to
 * placeChild or adoptChild, which list the node. Removal has two halves, both going through the
 * parent node: removeReportObject has the report object deleted, detachFromParent takes the node
 * out of the rows. Positions can be read from either side, row from the nodes and childPosition
 * from the template.
 */
#include "reports/designer/reportmodelobject.h"

#include "reports/engine/ilsfilterclass.h"
#include "reports/engine/rpclassfactory.h"

#include <QDebug>

ReportModelObject::ReportModelObject(QObject *parent) : QObject(parent) {}

QObject *ReportModelObject::reportObject() const
{
    return nullptr;
}

void ReportModelObject::setReportObject(QObject *object)
{
    Q_UNUSED(object)
}

QStringList ReportModelObject::childClassNames() const
{
    return {};
}

ReportModelObject *ReportModelObject::parentModelObject() const
{
    return qobject_cast<ReportModelObject *>(parent());
}

bool ReportModelObject::detachFromParent()
{
    ReportModelObject *parentNode = parentModelObject();
    return parentNode && parentNode->removeChild(this);
}

bool ReportModelObject::canAcceptChild(ReportModelObject *child) const
{
    return child && canAddObject(child->reportObject());
}

ReportModelObject *ReportModelObject::createChild(const QString &className)
{
    Q_UNUSED(className)
    return nullptr;
}

ReportModelObject *ReportModelObject::insertChild(int row, ReportModelObject *node)
{
    Q_UNUSED(row)
    Q_UNUSED(node)
    return nullptr;
}

ReportModelObject *ReportModelObject::moveChild(int row, ReportModelObject *node)
{
    Q_UNUSED(row)
    Q_UNUSED(node)
    return nullptr;
}

bool ReportModelObject::removeChild(ReportModelObject *node)
{
    const bool was = takeChild(node);
    emit childListChanged();
    return was;
}

QString ReportModelObject::displayText() const
{
    return QStringLiteral("Bad model object!");
}

bool ReportModelObject::removeReportObject()
{
    // The node is unbound only after the parent has deleted the object, so a refusal leaves it
    // bound as before, and after a success it keeps no pointer to a deleted object.
    ReportModelObject *parentNode = parentModelObject();
    if (!parentNode || !parentNode->deleteReportChild(reportObject()))
        return false;
    setReportObject(nullptr);
    return true;
}

int ReportModelObject::addReportChild(int row, QObject *object)
{
    Q_UNUSED(row)
    Q_UNUSED(object)
    return -1;
}

QObject *ReportModelObject::takeReportChild(QObject *object)
{
    Q_UNUSED(object)
    return nullptr;
}

int ReportModelObject::moveReportChild(QObject *object, int delta)
{
    Q_UNUSED(object)
    Q_UNUSED(delta)
    return 0;
}

int ReportModelObject::reportRow() const
{
    QObject *object = reportObject();
    return object ? childPosition(object->parent(), object) : -1;
}

bool ReportModelObject::canAddClass(const QString &className) const
{
    return childClassNames().contains(className, Qt::CaseSensitive);
}

bool ReportModelObject::canAddObject(QObject *object) const
{
    // The name is that of the object's own class, so an object of a class derived from a listed
    // one is refused unless the derived class is listed too.
    return object && canAddClass(QString::fromLatin1(object->metaObject()->className()));
}

ReportModelObject *ReportModelObject::createChildNode(QObject *object)
{
    Q_UNUSED(object)
    return nullptr;
}

bool ReportModelObject::deleteReportChild(QObject *object)
{
    Q_UNUSED(object)
    return false;
}

ReportModelObject *ReportModelObject::child(int row) const
{
    // QList::value gives null for a row outside the list, so callers may ask for a row that is not
    // there; childrenShow relies on it.
    return m_children.value(row);
}

int ReportModelObject::row() const
{
    ReportModelObject *parentNode = parentModelObject();
    return parentNode ? parentNode->m_children.indexOf(const_cast<ReportModelObject *>(this)) : -1;
}

void ReportModelObject::debugDump() const
{
    qDebug() << Q_FUNC_INFO << this << reportObject();
    for (ReportModelObject *node : m_children) {
        QObject *object = node->reportObject();
        qDebug() << node << node->parent() << object << (object ? object->parent() : nullptr);
    }
}

void ReportModelObject::clearChildren()
{
    // The Qt children are gathered instead of m_children, so a node made by createOwnedChild but
    // not yet listed is deleted as well. The list is emptied before the deletion, so it holds no
    // pointer to a deleted node meanwhile.
    const QList<ReportModelObject *> nodes = findChildren<ReportModelObject *>(QString(), Qt::FindDirectChildrenOnly);
    m_children.clear();
    qDeleteAll(nodes);
}

void ReportModelObject::appendChildNodes(const QList<QObject *> &objects)
{
    for (QObject *object : objects) {
        if (ReportModelObject *node = createChildNode(object))
            m_children.append(node);
    }
}

bool ReportModelObject::takeChild(ReportModelObject *node)
{
    if (!node || !m_children.removeOne(node))
        return false;
    // Without a Qt parent the node is no longer deleted along with this one; whoever took it out
    // now has to place or delete it.
    node->setParent(nullptr);
    return true;
}

ReportModelObject *ReportModelObject::placeChild(int row, ReportModelObject *node)
{
    if (!node || row < 0)
        return nullptr;
    // setParent leaves the former Qt parent but does not touch that node's m_children, so a listed
    // node must be taken out first, as adoptChild does.
    node->setParent(this);
    // With three children, row 7 becomes row 3, the end of the list.
    m_children.insert(qMin(row, m_children.size()), node);
    return node;
}

ReportModelObject *ReportModelObject::adoptChild(int row, ReportModelObject *node)
{
    // The checks come before the removal, so a node refused here stays where it was.
    if (!node || row < 0 || !canAcceptChild(node))
        return nullptr;
    if (ReportModelObject *oldParent = node->parentModelObject()) {
        // The old parent must list the node: one fresh from createOwnedChild has a Qt parent but
        // no row, so the base removeChild returns false for it and it has to go through
        // placeChild.
        if (!oldParent->removeChild(node))
            return nullptr;
    }
    // The row counts after the removal: in A, B, C, moving A to row 2 first leaves B, C and then
    // gives B, C, A.
    return placeChild(row, node);
}

ReportModelObject *ReportModelObject::placeAnnounced(int row, ReportModelObject *node)
{
    ReportModelObject *placed = placeChild(row, node);
    // The signal follows the insertion, so a listener that reads the rows already finds the node.
    if (placed)
        announceChildList();
    return placed;
}

ReportModelObject *ReportModelObject::adoptAnnounced(int row, ReportModelObject *node)
{
    ReportModelObject *placed = adoptChild(row, node);
    if (placed)
        announceChildList();
    return placed;
}

void ReportModelObject::announceChildList()
{
    emit childListChanged();
}

bool ReportModelObject::childrenShow(const QList<QObject *> &objects, int firstRow) const
{
    // Only the rows that the objects take up are compared: two objects with firstRow 1 check rows
    // 1 and 2.
    for (int i = 0; i < objects.size(); ++i) {
        ReportModelObject *node = child(firstRow + i);
        if (!node || node->reportObject() != objects.at(i) || !node->isConsistent())
            return false;
    }
    return true;
}

ReportModelObject *ReportModelObject::createOwnedChild(QObject *owner, const QString &className)
{
    auto *filterOwner = qobject_cast<ILSFilterClass *>(owner);
    if (!filterOwner)
        return nullptr;
    QObject *object = createReportObject(className);
    if (!object)
        return nullptr;
    if (!filterOwner->addChild(object)) {
        // Made here and refused: nobody else holds it, whatever its Qt parent became.
        delete object;
        return nullptr;
    }
    ReportModelObject *node = createChildNode(object);
    if (node)
        node->setParent(this);
    return node;
}

int ReportModelObject::shiftInList(QList<QObject *> &list, QObject *object, int delta, int *firstChanged)
{
    const int from = list.indexOf(object);
    if (from < 0 || list.isEmpty())
        return 0;
    // In a list of four, position 2 with delta 5 stops at 3 and returns 1; position 1 with delta
    // -3 stops at 0 and returns -1.
    const int to = qBound(0, from + delta, list.size() - 1);
    if (to != from)
        list.move(from, to);
    // Everything between the two places shifts by one, so the lower one is the first to change: a
    // move from 3 to 1 gives 1. It is not written when the object is absent.
    if (firstChanged)
        *firstChanged = qMin(from, to);
    return to - from;
}

int ReportModelObject::childPosition(QObject *owner, QObject *object)
{
    auto *filterOwner = qobject_cast<ILSFilterClass *>(owner);
    if (!filterOwner || !object)
        return -1;
    for (int i = 0;; ++i) {
        QObject *child = filterOwner->child(i);
        // The children are not counted beforehand; the first null marks their end.
        if (!child)
            return -1;
        if (child == object)
            return i;
    }
}
