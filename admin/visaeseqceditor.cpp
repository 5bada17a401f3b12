/*
 * Holds the four connection texts of the routes database and hands them to a new editor page on
 * each opening. The panel itself opens no connection.
 */
#include "admin/visaeseqceditor.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaeseqcedtwdg.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"

VisAESEQCEditor::VisAESEQCEditor(QObject *parent)
    : VisAEPanel(parent)
{
}

VisAESEQCEditor::VisAESEQCEditor()
    : VisAESEQCEditor(nullptr)
{
}

void VisAESEQCEditor::start(ProcessController *controller)
{
    m_adminSettings = controller ? controller->adminSettings() : nullptr;
}

bool VisAESEQCEditor::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisAdminSettingsEditor *>(parent) != nullptr;
}

void VisAESEQCEditor::copyContentTo(Component *target)
{
    VisAEPanel::copyContentTo(target);
    if (auto *other = qobject_cast<VisAESEQCEditor *>(target)) {
        other->setGetHost(m_host);
        other->setGetPath(m_path);
        other->setGetUser(m_user);
        // The password is copied with the rest, so the copy can connect on its own.
        other->setGetPassword(m_password);
    }
}

QWidget *VisAESEQCEditor::createWidget()
{
    // The page's constructor already starts the connection attempt, so the texts must be complete
    // when they are passed here.
    return new VisAESEQCEdtWdg(nullptr, m_host, m_path, m_user, m_password);
}
