/*
 * Binds a leaf node only to an object that the concrete node's takes() accepts; null or a refused
 * object unbinds it.
 */
#include "reports/designer/rmoleafabstract.h"

RMOLeafAbstract::RMOLeafAbstract(QObject *parent) : ReportModelObject(parent) {}

void RMOLeafAbstract::setReportObject(QObject *object)
{
    m_object = object && takes(object) ? object : nullptr;
}

QString RMOLeafAbstract::displayText() const
{
    return m_object ? m_object->objectName() : unboundText();
}
