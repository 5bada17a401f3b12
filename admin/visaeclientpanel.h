#pragma once

#include "admin/visaepanel.h"

#include <QPointer>

class VisualProject;
class WemSettings;

// Base of the TCP client panels: keeps the administrator settings, where the pages keep
// their filter text, and finds the project whose user the pages' tag writes name.
class VisAEClientPanel : public VisAEPanel
{
    Q_OBJECT
public:
    explicit VisAEClientPanel(QObject *parent = nullptr);

    // Keeps the administrator settings; starts no children and connects no actions.
    void start(ProcessController *controller) override;
    // Only under a VisAdminSettingsEditor.
    bool canBeChildOf(Component *parent, int mode) override;

protected:
    WemSettings *adminSettings() const;
    // The project of the administration component above, or null.
    VisualProject *project() const;

private:
    QPointer<WemSettings> m_adminSettings;
};
