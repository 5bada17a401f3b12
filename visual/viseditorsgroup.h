#pragma once

#include "visual/visbase.h"

// The home of the pop-up control panels of a running project. At the start of work it
// offers every component of the project to its panels, children before their parents;
// a panel that serves a visual binds its click, and every visual no panel takes closes
// the open panels when clicked. It has no widget of its own.
class VisEditorsGroup : public VisBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisEditorsGroup(QObject *parent = nullptr);
    // The panels go before the base releases anything.
    ~VisEditorsGroup() override;

    // The panels start first; then, under a VisualProject only, the binding walk.
    void start(ProcessController *controller) override;
    // Every panel is closed before the stop goes down the tree.
    void workStop() override;
    // Only directly under the VisualProject.
    bool canBeChildOf(Component *parent, int mode) override;
    // Anything: the panels refuse a wrong parent themselves.
    bool canAddChild(Component *child) override;

    // Offers the component's subtree to the panels, children first, the component last.
    void bindVisuals(QObject *component);

public slots:
    void closeAllEditors();
};
