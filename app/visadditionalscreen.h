#pragma once

#include "app/visualproject.h"

#include <QPointer>

class ProcessController;

// The project's screens once more in a second window, for a second monitor at the same
// operator place: a copy of the running project's screen tree, refreshed by the same
// controller and acting for the user logged in on the main screen. The running project
// makes it at its start and deletes it at its stop; it is never read from a project file.
class VisAdditionalScreen : public VisualProject
{
    Q_OBJECT
public:
    explicit VisAdditionalScreen(QObject *parent = nullptr);

    // Makes this object a copy of the main project's screens, named after it with
    // "_<number>".
    void setup(VisualProject *main, int number);

    // Starts the copied screens without taking part in the login or the project's
    // settings, then shows the window where it was last.
    void start(ProcessController *controller) override;
    void workStop() override;
    // The user of the main screen, so that rights checks and journal records made here
    // are that user's.
    WemUser *user() override;
    // The main screen's place id: it is looked up at the login there, after this copy
    // was made.
    int placeId() const override;

    VisualProject *mainProject() const { return m_mainProject; }

public slots:
    // Ending the run here is ending it on the main screen: the same question, the main
    // screen's user logged out, the whole project stopped.
    void exitRequest() override;

public:

    // The window's place, under the screen's own name in the project's settings.
    void loadGeometry();
    void saveGeometry();

private:
    // The unit panels of the copy open over the copied visuals, and the work places of
    // the copy hide the copied components.
    void rebindEditors(Component *object);
    // The copy of a component of the main screens; null for one outside them.
    Component *copyOf(Component *original);

    QPointer<ProcessController> m_screenController;
    QPointer<VisualProject> m_mainProject;
};
