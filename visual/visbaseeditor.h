#pragma once

#include "core/component.h"

class VisualProject;
class WemUser;

// Base of the pop-up control panels. A panel lives in the project's VisEditorsGroup,
// which offers it every component of the running project at the start of work.
class VisBaseEditor : public Component
{
    Q_OBJECT
public:
    explicit VisBaseEditor(QObject *parent = nullptr);

    // The group offers a component; true means the panel took it (connected its click),
    // and no later panel is asked.
    virtual bool bindVisual(QObject *component);
    // Hides the panel's window and stops its refresh.
    virtual void closeEditor();

    // Only inside a VisEditorsGroup.
    bool canBeChildOf(Component *parent, int mode) override;

    // The nearest VisualProject above the panel; the climb gives up at the first
    // ancestor that is no component.
    VisualProject *visualProject() const;
    // The current user of that project; null without a project.
    WemUser *currentUser() const;
};
