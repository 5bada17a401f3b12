/*
 * Keeps a group node's rows in step with one collection of the report, while subclasses supply the
 * collection itself. Binding rebuilds the rows from collection(), createChildNode() makes a row
 * for an object through makeNode(), and both moving and deleting an object take it out through
 * takeOut(). Rows and report change separately: moveChild() reorders rows only, moveReportChild()
 * reorders the report only, and isConsistent() tells whether the two agree.
 */
#include "reports/designer/rmogroupabstract.h"

#include "reports/engine/report.h"

RMOGroupAbstract::RMOGroupAbstract(QObject *parent) : ReportModelObject(parent) {}

void RMOGroupAbstract::setReportObject(QObject *object)
{
    m_report = qobject_cast<Report *>(object);
    clearChildren();
    if (m_report)
        appendChildNodes(collection());
}

ReportModelObject *RMOGroupAbstract::createChild(const QString &className)
{
    if (!canAddClass(className))
        return nullptr;
    return createOwnedChild(m_report, className);
}

ReportModelObject *RMOGroupAbstract::insertChild(int row, ReportModelObject *node)
{
    return placeChild(row, node);
}

ReportModelObject *RMOGroupAbstract::moveChild(int row, ReportModelObject *node)
{
    // Objects of a collection move only within it.
    if (!node || row < 0 || node->parentModelObject() != this || row >= m_children.size())
        return nullptr;
    // QList::move needs both positions inside the list, hence the checks on the row and the
    // parent.
    m_children.move(node->row(), row);
    return node;
}

bool RMOGroupAbstract::isConsistent() const
{
    if (!m_report)
        return false;
    const QList<QObject *> objects = collection();
    return childCount() == objects.size() && childrenShow(objects);
}

int RMOGroupAbstract::moveReportChild(QObject *object, int delta)
{
    if (!m_report)
        return 0;
    QList<QObject *> objects = collection();
    int first = 0;
    const int moved = shiftInList(objects, object, delta, &first);
    if (moved == 0)
        return 0;
    // The collection appends what it is offered: from the first changed place on, every
    // object goes out and comes back in the new order.
    for (int i = first; i < objects.size(); ++i) {
        // To turn A B C D into A D B C with first at 1, D, B and C go out and back in turn: A B C
        // D, A C D B, A D B C.
        takeOut(objects.at(i));
        m_report->addChild(objects.at(i));
    }
    return moved;
}

ReportModelObject *RMOGroupAbstract::createChildNode(QObject *object)
{
    if (!object)
        return nullptr;
    ReportModelObject *node = makeNode(object);
    if (!node)
        return nullptr;
    node->setParent(this);
    node->setReportObject(object);
    return node;
}

bool RMOGroupAbstract::deleteReportChild(QObject *object)
{
    if (!m_report || !object || !takeOut(object))
        return false;
    // Reached only once the collection has let the object go; a refused object stays alive.
    delete object;
    return true;
}
