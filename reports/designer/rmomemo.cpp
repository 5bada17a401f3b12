/*
 * Holds the graphic object through a QPointer, so a destroyed object, like one of another type,
 * leaves the node unbound.
 */
#include "reports/designer/rmomemo.h"

#include "reports/engine/rpgraphicobject.h"

RMOMemo::RMOMemo(QObject *parent) : ReportModelObject(parent) {}

QObject *RMOMemo::reportObject() const
{
    return m_object.data();
}

void RMOMemo::setReportObject(QObject *object)
{
    m_object = qobject_cast<RpGraphicObject *>(object);
}

QString RMOMemo::displayText() const
{
    return m_object ? m_object->objectName() : QStringLiteral("Bad memo object!");
}
