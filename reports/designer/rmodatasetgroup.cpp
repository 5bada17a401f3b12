/*
 * Lists the report's data sets as child rows, removes them through the report and makes an
 * RMODataSet node for each.
 */
#include "reports/designer/rmodatasetgroup.h"

#include "reports/designer/rmodataset.h"
#include "reports/engine/report.h"
#include "reports/engine/rpdataset.h"
#include "reports/engine/rpdatastorage.h"

RMODataSetGroup::RMODataSetGroup(QObject *parent) : RMOGroupAbstract(parent) {}

QStringList RMODataSetGroup::childClassNames() const
{
    static const QStringList names{QStringLiteral("RpDataSetCsv"), QStringLiteral("RpDataSetExt"),
                                   QStringLiteral("RpDataSetSql"), QStringLiteral("RpDataSetTest")};
    return names;
}

QList<QObject *> RMODataSetGroup::collection() const
{
    QList<QObject *> objects;
    // Without a report the group is simply empty.
    if (report()) {
        for (RpDataSet *dataSet : report()->dataStorage()->dataSets())
            objects.append(dataSet);
    }
    return objects;
}

bool RMODataSetGroup::takeOut(QObject *object)
{
    // Needs a report: unlike collection, this does not test for null.
    return report()->removeDataSet(qobject_cast<RpDataSet *>(object));
}

ReportModelObject *RMODataSetGroup::makeNode(QObject *object)
{
    // The cast lets in every subclass of RpDataSet. The new node has neither parent nor report
    // object yet; the caller must supply both.
    return qobject_cast<RpDataSet *>(object) ? new RMODataSet : nullptr;
}
