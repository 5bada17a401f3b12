/*
 * Ties the settings page to the trend-set file: the link is resolved when the page is made, and
 * the page gets the resulting path.
 */
#include "messages/visaetrends.h"

#include "admin/visadminsettingseditor.h"
#include "messages/visaetrendswidget.h"
#include "messages/visgraphcontroller.h"

VisAETrends::VisAETrends(QObject *parent)
    : VisAEPanel(parent)
{
}

VisAETrends::VisAETrends()
    : VisAETrends(nullptr)
{
}

bool VisAETrends::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

void VisAETrends::copyContentTo(Component *target)
{
    VisAEPanel::copyContentTo(target);
    // The link is copied only into a target of this type; the base part is copied before that.
    if (auto *other = qobject_cast<VisAETrends *>(target))
        other->setGraphCtrl(m_graphCtrl);
}

QWidget *VisAETrends::createWidget()
{
    auto *page = new VisAETrendsWidget;
    // Null for an unset link as well as for an object of another type; both fall back to the
    // default file.
    auto *controller = qobject_cast<VisGraphController *>(m_graphCtrl.object());
    // A controller whose file name is refused gives no path: the page then neither reads
    // nor writes.
    page->setFilePath(controller ? controller->trendsIniPath() : QStringLiteral("trends.ini"));
    return page;
}
