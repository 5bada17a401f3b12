#pragma once

#include "admin/visaepanel.h"
#include "core/wemlink.h"

#include <QPointer>

class WemSettings;

// The panel of the module address table: which equipment unit uses which channel of one
// I/O module. Read-only.
class VisAEAddressEditor : public VisAEPanel
{
    Q_OBJECT
    Q_PROPERTY(WemLink equProject READ equProject WRITE setEquProject)
public:
    Q_INVOKABLE explicit VisAEAddressEditor(QObject *parent);
    Q_INVOKABLE VisAEAddressEditor();

    WemLink equProject() const { return m_equProject; }
    void setEquProject(const WemLink &link) { m_equProject = link; }

    // Keeps the administrator settings; starts no children and connects no actions.
    void start(ProcessController *controller) override;
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;
    // A page on the linked equipment project (none when the link names no project).
    QWidget *createWidget() override;

private:
    WemLink m_equProject;
    QPointer<WemSettings> m_adminSettings;
};
