/*
 * A panel for the settings editor that creates the tag table page and passes it the equipment
 * project and the server client its two links point to.
 */
#include "admin/visaetagtbl.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaetagtblwdg.h"
#include "equipment/equipmentproject.h"
#include "providers/comm/tnsvrtcpclient.h"

VisAETagTbl::VisAETagTbl(QObject *parent)
    : VisAEPanel(parent)
{
}

VisAETagTbl::VisAETagTbl()
    : VisAETagTbl(nullptr)
{
}

void VisAETagTbl::start(ProcessController *controller)
{
    Q_UNUSED(controller)
}

bool VisAETagTbl::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

void VisAETagTbl::copyContentTo(Component *target)
{
    VisAEPanel::copyContentTo(target);
    if (auto *other = qobject_cast<VisAETagTbl *>(target)) {
        other->setEquProject(m_equProject);
        other->setTnSvrClient(m_tnSvrClient);
    }
}

QWidget *VisAETagTbl::createWidget()
{
    auto *page = new VisAETagTblwdg;
    // The links are resolved once, here. One that points to nothing or to another type gives null,
    // which setup accepts; without a project the page loads nothing.
    page->setup(qobject_cast<EquipmentProject *>(m_equProject.object()),
                qobject_cast<TnSvrTcpClient *>(m_tnSvrClient.object()));
    return page;
}
