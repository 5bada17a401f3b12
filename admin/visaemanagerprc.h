#pragma once

#include "admin/visaepanel.h"
#include "core/wemlink.h"

#include <QPointer>

class WemSettings;

// The process manager's page: a table of programs with their start parameters, kept in
// the project's administrator settings "wemadmin.ini" under the panel's full name.
class VisAEManagerPrc : public VisAEPanel
{
    Q_OBJECT
    // Kept in the project file with the panel; nothing reads it.
    Q_PROPERTY(WemLink getServiceProvider READ getServiceProvider WRITE setGetServiceProvider)
public:
    Q_INVOKABLE explicit VisAEManagerPrc(QObject *parent);
    Q_INVOKABLE VisAEManagerPrc();

    WemLink getServiceProvider() const { return m_serviceProvider; }
    void setGetServiceProvider(const WemLink &link) { m_serviceProvider = link; }

    // Keeps the administrator settings only.
    void start(ProcessController *controller) override;
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;
    QWidget *createWidget() override;

private:
    WemLink m_serviceProvider;
    QPointer<WemSettings> m_adminSettings;
};
