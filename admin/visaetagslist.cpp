/*
 * A panel for the settings editor that supplies the tag list page as its widget and takes its data
 * link along when it is copied.
 */
#include "admin/visaetagslist.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaetaglistwidget.h"

VisAETagsList::VisAETagsList(QObject *parent)
    : VisAEPanel(parent)
{
}

VisAETagsList::VisAETagsList()
    : VisAETagsList(nullptr)
{
}

bool VisAETagsList::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

void VisAETagsList::copyContentTo(Component *target)
{
    VisAEPanel::copyContentTo(target);
    if (auto *other = qobject_cast<VisAETagsList *>(target))
        other->setGetDataLink(m_dataLink);
}

QWidget *VisAETagsList::createWidget()
{
    // Created without a parent; the caller has to take it over.
    return new VisAETagListWidget;
}
