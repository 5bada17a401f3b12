#pragma once

#include "admin/visaepanel.h"
#include "core/wemlink.h"

// The panel of the tag table: the equipment's channels on their boards and the
// controller server's channel tags that no equipment uses.
class VisAETagTbl : public VisAEPanel
{
    Q_OBJECT
    Q_PROPERTY(WemLink equProject READ equProject WRITE setEquProject)
    Q_PROPERTY(WemLink tnSvrClient READ tnSvrClient WRITE setTnSvrClient)
public:
    Q_INVOKABLE explicit VisAETagTbl(QObject *parent);
    Q_INVOKABLE VisAETagTbl();

    WemLink equProject() const { return m_equProject; }
    void setEquProject(const WemLink &link) { m_equProject = link; }
    WemLink tnSvrClient() const { return m_tnSvrClient; }
    void setTnSvrClient(const WemLink &link) { m_tnSvrClient = link; }

    // Starts no children and connects no actions.
    void start(ProcessController *controller) override;
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;
    QWidget *createWidget() override;

private:
    WemLink m_equProject;
    WemLink m_tnSvrClient;
};
