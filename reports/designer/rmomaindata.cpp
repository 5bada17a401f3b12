/*
 * Shows a data band as rows and routes changes to the right owner. rowObjects() alone fixes which
 * objects have rows and in what order, so binding and isConsistent() measure against the same
 * list. Header and footer rows are plain band nodes told apart by their kind, which the lookups by
 * number rely on; other objects are left to RMOBand.
 */
#include "reports/designer/rmomaindata.h"

#include "reports/engine/rpdatafooter.h"
#include "reports/engine/rpdataheader.h"
#include "reports/engine/rpmaindata.h"

RMOMainData::RMOMainData(QObject *parent) : RMOBand(parent) {}

QList<QObject *> RMOMainData::rowObjects(RpMainData *data)
{
    QList<QObject *> objects;
    if (data->dataHeader())
        objects.append(data->dataHeader());
    objects.append(graphicObjectsOf(data));
    if (data->dataFooter())
        objects.append(data->dataFooter());
    return objects;
}

RpMainData *RMOMainData::mainData() const
{
    return qobject_cast<RpMainData *>(band());
}

void RMOMainData::setReportObject(QObject *object)
{
    auto *data = qobject_cast<RpMainData *>(object);
    bind(data);
    clearChildren();
    if (data)
        appendChildNodes(rowObjects(data));
    // Sent after the rows are complete, and also when the node was unbound and has none.
    emit childListChanged();
}

QStringList RMOMainData::childClassNames() const
{
    static const QStringList names{QStringLiteral("RpMemo"), QStringLiteral("RpShape"), QStringLiteral("RpDataHeader"),
                                   QStringLiteral("RpDataFooter")};
    return names;
}

bool RMOMainData::isConsistent() const
{
    RpMainData *data = mainData();
    if (!data)
        return false;
    const QList<QObject *> objects = rowObjects(data);
    return childCount() == objects.size() && childrenShow(objects);
}

ReportModelObject *RMOMainData::createChildNode(QObject *object)
{
    // -1 stands for neither header nor footer, and such an object goes to the base class.
    int kind = -1;
    if (qobject_cast<RpDataHeader *>(object))
        kind = DataHeader;
    else if (qobject_cast<RpDataFooter *>(object))
        kind = DataFooter;
    if (kind < 0)
        return RMOBand::createChildNode(object);
    auto *node = new RMOBand(this);
    node->setKind(kind);
    node->setReportObject(object);
    return node;
}

bool RMOMainData::deleteReportChild(QObject *object)
{
    RpMainData *data = mainData();
    // Without the check of object, null would equal the header of a band that has none and count
    // as removed.
    if (data && object) {
        if (object == data->dataHeader()) {
            data->removeDataHeader();
            return true;
        }
        if (object == data->dataFooter()) {
            data->removeDataFooter();
            return true;
        }
    }
    return RMOBand::deleteReportChild(object);
}

RMOBandAbstract *RMOMainData::dataHeaderChild(int n) const
{
    return bandChildOfKind(DataHeader, n);
}

RMOBandAbstract *RMOMainData::dataFooterChild(int n) const
{
    return bandChildOfKind(DataFooter, n);
}

RMOBandAbstract *RMOMainData::bandChildOfKind(int kind, int n) const
{
    if (n < 0)
        return nullptr;
    for (ReportModelObject *node : m_children) {
        auto *bandNode = qobject_cast<RMOBandAbstract *>(node);
        // n counts down only on nodes of the wanted kind, because && stops before n-- for others.
        // With n = 1 the first match lowers it to 0 and the second is returned.
        if (bandNode && bandNode->kind() == kind && n-- == 0)
            return bandNode;
    }
    return nullptr;
}
