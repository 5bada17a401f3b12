#pragma once

#include "visual/useractioncontroller.h"

#include <QPointer>

class VisualProject;

// Confirms a change of route parameters made on a button, radio button or check box:
// the user's card where the rules ask for it, then the right "Параметры" (right 15),
// then the journal record "Изменение параметров маршрута".
class VisChangeRouteCtrl : public UserActionController
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisChangeRouteCtrl(QObject *parent = nullptr);

    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;

    bool doAction(QObject *visual, UserActionParams params) override;
    bool confirmAction(UserActionParams) override { return false; }
    bool actionDone(UserActionParams) override { return false; }

private:
    QPointer<VisualProject> m_project;
};
