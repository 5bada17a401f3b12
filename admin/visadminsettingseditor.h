#pragma once

#include "visual/visbaseeditor.h"

// The home of the project's settings panels, in the project's VisEditorsGroup: showEditor
// opens "Настройки проекта" with one page per panel child, built anew at every opening.
class VisAdminSettingsEditor : public VisBaseEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisAdminSettingsEditor(QObject *parent = nullptr);
    // The panels go before anything of the editor.
    ~VisAdminSettingsEditor() override;

    // Any candidate: whether it may really come is the child's own placement rule, and
    // only the panels accept this editor.
    bool canAddChild(Component *child) override;

public slots:
    // Runs the dialog modally over the active window, with the running project's settings
    // (none in the editor), and deletes it with its pages when it ends.
    void showEditor();
};
