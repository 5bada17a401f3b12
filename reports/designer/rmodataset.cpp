/*
 * Restricts a leaf node to RpDataSet objects and finds the object's row in the report.
 */
#include "reports/designer/rmodataset.h"

#include "reports/engine/report.h"
#include "reports/engine/rpdataset.h"
#include "reports/engine/rpdatastorage.h"

RMODataSet::RMODataSet(QObject *parent) : RMOLeafAbstract(parent) {}

bool RMODataSet::takes(QObject *object) const
{
    return qobject_cast<RpDataSet *>(object);
}

int RMODataSet::reportRow() const
{
    // The report is reached as the data set's QObject parent; without one the row is -1.
    auto *report = reportObject() ? qobject_cast<Report *>(reportObject()->parent()) : nullptr;
    return report ? report->dataStorage()->dataSets().indexOf(static_cast<RpDataSet *>(reportObject())) : -1;
}
