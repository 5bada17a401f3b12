/*
 * Restricts a leaf node to RpDbIBPP objects and finds the object's row in the report.
 */
#include "reports/designer/rmodb.h"

#include "reports/engine/report.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpdbibpp.h"

RMODB::RMODB(QObject *parent) : RMOLeafAbstract(parent) {}

bool RMODB::takes(QObject *object) const
{
    return qobject_cast<RpDbIBPP *>(object);
}

int RMODB::reportRow() const
{
    // The row is -1 when the database's QObject parent is not a Report.
    auto *report = reportObject() ? qobject_cast<Report *>(reportObject()->parent()) : nullptr;
    return report ? report->dataStorage()->databases().indexOf(static_cast<RpDbIBPP *>(reportObject())) : -1;
}
