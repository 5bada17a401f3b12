#pragma once

#include "admin/visaepanel.h"

class VisualProject;

// The page of the users, passwords and privileges of the message database that the
// running project above the panel names as its user store.
class VisAEUsers : public VisAEPanel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisAEUsers(QObject *parent = nullptr);

    bool canBeChildOf(Component *parent, int mode) override;
    QWidget *createWidget() override;

    // The nearest VisualProject among the panel and its component ancestors.
    VisualProject *findVisualProject();
};
