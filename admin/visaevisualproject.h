#pragma once

#include "admin/visaepanel.h"
#include "core/wemlink.h"

// The page of a linked project's work place and full-screen mode.
class VisAEVisualProject : public VisAEPanel
{
    Q_OBJECT
    Q_PROPERTY(WemLink visualProject READ visualProject WRITE setVisualProject)
public:
    Q_INVOKABLE explicit VisAEVisualProject(QObject *parent = nullptr);

    WemLink visualProject() const { return m_visualProject; }
    void setVisualProject(const WemLink &link) { m_visualProject = link; }

    // The panel's copy, and the link: the copy edits the same project.
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;
    QWidget *createWidget() override;

private:
    WemLink m_visualProject;
};
