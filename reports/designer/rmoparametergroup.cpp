/*
 * Supplies the report's parameters to the general group node. collection() reads them by index in
 * the report's order, takeOut() removes one without deleting it, and makeNode() wraps one in a
 * row. The base class does the binding, moving and deleting on top of these.
 */
#include "reports/designer/rmoparametergroup.h"

#include "reports/designer/rmoparameter.h"
#include "reports/engine/report.h"
#include "reports/engine/rpparameter.h"

RMOParameterGroup::RMOParameterGroup(QObject *parent) : RMOGroupAbstract(parent) {}

QStringList RMOParameterGroup::childClassNames() const
{
    static const QStringList names{QStringLiteral("RpPrmInt"), QStringLiteral("RpPrmDate"), QStringLiteral("RpPrmTime"),
                                   QStringLiteral("RpPrmComboBox"), QStringLiteral("RpPrmSqlComboBox")};
    return names;
}

ReportModelObject *RMOParameterGroup::moveChild(int row, ReportModelObject *node)
{
    return adoptChild(row, node);
}

bool RMOParameterGroup::removeChild(ReportModelObject *node)
{
    takeChild(node);
    return true;
}

QList<QObject *> RMOParameterGroup::collection() const
{
    QList<QObject *> objects;
    if (report()) {
        for (int i = 0; i < report()->parameterCount(); ++i)
            objects.append(report()->parameter(i));
    }
    return objects;
}

bool RMOParameterGroup::takeOut(QObject *object)
{
    // The report is used unchecked: moveReportChild() and deleteReportChild() return early when
    // there is none.
    return report()->removeParameter(qobject_cast<RpParameter *>(object));
}

ReportModelObject *RMOParameterGroup::makeNode(QObject *object)
{
    // The node starts without a parent; createChildNode() makes the group its owner and binds it.
    return qobject_cast<RpParameter *>(object) ? new RMOParameter : nullptr;
}
