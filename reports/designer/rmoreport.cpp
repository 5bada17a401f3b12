/*
 * Builds the top of the designer's tree from a report. Each binding drops the old rows and creates
 * the three groups and the page node anew, so node pointers taken earlier must not be kept across
 * it. The groups share the report itself, while the page node is bound to the report's page
 * template.
 */
#include "reports/designer/rmoreport.h"

#include "reports/designer/rmodatasetgroup.h"
#include "reports/designer/rmodbgroup.h"
#include "reports/designer/rmopage.h"
#include "reports/designer/rmoparametergroup.h"
#include "reports/engine/report.h"
#include "reports/engine/rppage.h"

#include <algorithm>

RMOReport::RMOReport(QObject *parent) : ReportModelObject(parent) {}

QObject *RMOReport::reportObject() const
{
    return m_report;
}

void RMOReport::setReportObject(QObject *object)
{
    m_report = qobject_cast<Report *>(object);
    // Reset before the early return, so that an unbound root does not keep pointing to the page
    // node of the old rows.
    m_pageNode = nullptr;
    clearChildren();
    if (!m_report)
        return;
    const QList<ReportModelObject *> groups{new RMOParameterGroup(this), new RMODbGroup(this),
                                            new RMODataSetGroup(this)};
    for (ReportModelObject *group : groups) {
        group->setReportObject(m_report);
        m_children.append(group);
    }
    m_pageNode = new RMOPage(this);
    m_pageNode->setReportObject(m_report->pageTemplate());
    m_children.append(m_pageNode);
}

bool RMOReport::isConsistent() const
{
    return std::all_of(m_children.cbegin(), m_children.cend(),
                       [](const ReportModelObject *node) { return node->isConsistent(); });
}

QString RMOReport::displayText() const
{
    return m_report ? m_report->objectName() : QStringLiteral("Bad report object!");
}
