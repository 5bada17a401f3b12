/*
 * Opens the settings dialog for the panels among its children, building it at each call and
 * passing the settings before the pages.
 */
#include "admin/visadminsettingseditor.h"

#include "admin/visadmindialog.h"
#include "admin/visaepanel.h"
#include "app/visualproject.h"
#include "core/wemmodal.h"

#include <QApplication>
#include <QPointer>

VisAdminSettingsEditor::VisAdminSettingsEditor(QObject *parent)
    : VisBaseEditor(parent)
{
}

VisAdminSettingsEditor::~VisAdminSettingsEditor()
{
    // Done here because once the base destructors run, virtual calls no longer reach this class.
    deleteChildren();
}

bool VisAdminSettingsEditor::canAddChild(Component *child)
{
    Q_UNUSED(child)
    return true;
}

void VisAdminSettingsEditor::showEditor()
{
    QPointer<VisAdminDialog> dialog = new VisAdminDialog(QApplication::activeWindow());
    VisualProject *project = visualProject();
    dialog->setSettings(project ? project->projectSettings() : nullptr);
    for (int i = 0; i < childCount(); ++i) {
        // Other children are passed over, so page numbers count panels, not children.
        if (auto *panel = qobject_cast<VisAEPanel *>(child(i)))
            dialog->addPanel(panel);
    }
    WemModal::exec(dialog);
    // The active window may have taken the dialog with it meanwhile.
    delete dialog.data();
}
