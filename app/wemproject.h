#pragma once

#include "core/component.h"
#include "core/wemlink.h"

#include <QString>

// Root of every project tree. It owns the project's ProcessController, and starting or
// stopping it starts or stops the whole project; the windows the run opened without a
// parent (RunWindows) close as it stops. It relays the requests that come from
// inside the running project (open the editor, the application settings, end the run)
// to the main window.
class WemProject : public Component
{
    Q_OBJECT
    Q_PROPERTY(WemLink messageStore READ messageStore WRITE setMessageStore)
public:
    Q_INVOKABLE explicit WemProject(QObject *parent = nullptr);
    // Children go first, while the controller they may still use exists.
    ~WemProject() override;

    ProcessController *controller() const { return m_controller; }
    WemLink messageStore() const { return m_messageStore; }

    // The argument is ignored: the project runs on its own controller.
    void start(ProcessController *controller) override;
    void workStop() override;
    bool canAddChild(Component *child) override;

signals:
    void showApplicationSettings();
    void runEditor();

public slots:
    // Stops the project and deletes it once control is back in the event loop: the
    // request arrives inside a signal of one of the project's own components, which
    // must not be destroyed under its own emission.
    void workStopRequest();
    // Ends the run without asking, as the exit button does once confirmed: the screens
    // log their users out (journalled), then the project stops and goes.
    void endWork();
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    void setMessageStore(const WemLink &link) { m_messageStore = link; }

private:
    ProcessController *m_controller = nullptr;
    QString m_fileName;
    WemLink m_messageStore;
};
