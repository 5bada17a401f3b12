#pragma once

#include "admin/visaepanel.h"
#include "users/userexadmingate.h"

#include <QPointer>
#include <QString>

class ProcessController;
class VisualProject;

// The user administration frame as a page of the administration dialog. Its store and
// card reader are those the running project links (userEx, cardReader). Every opening of
// the dialog builds a new frame, filled at the next refresh while the controller works
// and the logged-in user may administer users.
class VisAEUserEx : public VisAEPanel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisAEUserEx(QObject *parent = nullptr);

    // Keeps the controller and registers for refresh; like every settings panel it
    // starts no children and connects no actions.
    void start(ProcessController *controller) override;
    // The open pages empty before the base stop breaks their connections.
    void workStop() override;
    // Only under a VisAdminSettingsEditor.
    bool canBeChildOf(Component *parent, int mode) override;
    QWidget *createWidget() override;

    // The project's gate, from the start on; null without a project above.
    UserExAdminGate *gate() const { return m_gate; }
    // The first VisualProject from the panel upwards while the parents are components.
    VisualProject *findVisualProject() const;

signals:
    void refresh(bool isWorked);
    // Why the pages must stay empty; empty when they may fill.
    void refusal(const QString &why);

public slots:
    void refreshState();

private:
    void applyState();

    QPointer<ProcessController> m_controller;
    QPointer<UserExAdminGate> m_gate;
};
