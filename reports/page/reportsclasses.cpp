/*
 * Puts the report page's meta-object into the component class registry.
 */
#include "core/classregistry.h"

#include "reports/page/visreportpage.h"

void registerReportsClasses()
{
    registerComponentClass(&VisReportPage::staticMetaObject);
}
