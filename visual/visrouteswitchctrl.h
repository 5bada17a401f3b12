#pragma once

#include "visual/useractioncontroller.h"

#include <QPointer>
#include <QString>

class VisualProject;

// What the route start and stop controllers share: the project's rights check for
// "object~text" (right 3, with the card confirmation the user's rules ask for), a refusal
// told in the controller's own words after the check's own, and the journal record in the
// controller's texts and colours. Object and text come from a VisButton (its ctrlInfo and
// released caption), else "?" and the default text.
class VisRouteSwitchCtrl : public UserActionController
{
    Q_OBJECT
public:
    // Keeps the project found above; the base start.
    void start(ProcessController *controller) override;
    // Forgets the project.
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;

    bool doAction(QObject *visual, UserActionParams params) override;
    // A route switch confirms nothing else and records nothing else.
    bool confirmAction(UserActionParams) override { return false; }
    bool actionDone(UserActionParams) override { return false; }

protected:
    struct Texts
    {
        QString defaultText;
        QString message;
        int textColour;
        int backColour;
        QString refusal;
    };
    VisRouteSwitchCtrl(const Texts &texts, QObject *parent);

private:
    Texts m_texts;
    QPointer<VisualProject> m_project;
};
