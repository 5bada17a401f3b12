#pragma once

#include "admin/visaepanel.h"

#include <QPointer>

class WemProject;
class WemSettings;

// The page of the configuration problems that the components of the project above the
// panel report themselves (a device without a provider, a tag the provider does not know).
class VisAECompsProbl : public VisAEPanel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit VisAECompsProbl(QObject *parent);
    Q_INVOKABLE VisAECompsProbl();

    // Keeps the administrator settings only.
    void start(ProcessController *controller) override;
    bool canBeChildOf(Component *parent, int mode) override;
    QWidget *createWidget() override;

    // The first WemProject among the panel and its component ancestors; null when none.
    WemProject *findProject() const;
    // The project found when the page was last built.
    WemProject *project() const;

private:
    QPointer<WemSettings> m_adminSettings;
    QPointer<WemProject> m_project;
};
