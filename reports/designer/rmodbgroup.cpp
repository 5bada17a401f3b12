/*
 * Lists the report's databases as child rows, removes them through the report and makes their
 * RMODB nodes.
 */
#include "reports/designer/rmodbgroup.h"

#include "reports/designer/rmodb.h"
#include "reports/engine/report.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpdbibpp.h"

RMODbGroup::RMODbGroup(QObject *parent) : RMOGroupAbstract(parent) {}

QStringList RMODbGroup::childClassNames() const
{
    static const QStringList names{QStringLiteral("RpDbIBPP")};
    return names;
}

QList<QObject *> RMODbGroup::collection() const
{
    QList<QObject *> objects;
    if (report()) {
        for (RpDbIBPP *database : report()->dataStorage()->databases())
            objects.append(database);
    }
    return objects;
}

bool RMODbGroup::takeOut(QObject *object)
{
    // Needs a report, which collection does without.
    return report()->removeDatabase(qobject_cast<RpDbIBPP *>(object));
}

ReportModelObject *RMODbGroup::makeNode(QObject *object)
{
    // canAddObject decides here, not a cast; a refused object gets null and so no node.
    return canAddObject(object) ? new RMODB : nullptr;
}
