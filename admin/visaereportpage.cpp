/*
 * Connects a project panel to a report page through a stored link. The link is resolved only in
 * createWidget(), so one that names no VisReportPage is kept as given and its widget receives
 * null.
 */
#include "admin/visaereportpage.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaereportpagewdg.h"
#include "reports/page/visreportpage.h"

VisAEReportPage::VisAEReportPage(QObject *parent)
    : VisAEPanel(parent)
{
}

VisAEReportPage::VisAEReportPage()
    : VisAEReportPage(nullptr)
{
}

void VisAEReportPage::setReportPage(const WemLink &link)
{
    m_reportPage = link;
    emit reportPageChanged();
}

bool VisAEReportPage::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

void VisAEReportPage::copyContentTo(Component *target)
{
    VisAEPanel::copyContentTo(target);
    // Copying through the setter makes the target emit reportPageChanged.
    if (auto *other = qobject_cast<VisAEReportPage *>(target))
        other->setReportPage(m_reportPage);
}

QWidget *VisAEReportPage::createWidget()
{
    auto *page = new VisAEReportPageWdg;
    page->setReportPage(qobject_cast<VisReportPage *>(m_reportPage.object()));
    return page;
}
