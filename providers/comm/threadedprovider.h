#pragma once

#include "core/iwemprocessserver.h"
#include "core/wemdataprovider.h"

class ProcessController;
class ProviderThread;
class WemSettings;

// The part the field providers share on the GUI thread: how they start, watch and stop
// their protocol thread, and how IWemProcessServer reads the thread's state. A provider
// adds its properties, hands them to its thread in configureThread, names its texts, and
// offers its connection slots (connectToHost and disconnectFromHost; the serial provider
// connect and disconnect) on top of connectThread and disconnectThread.
class ThreadedProvider : public WemDataProvider, public IWemProcessServer
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessServer)
public:
    // Waits until the thread has left run, then destroys it.
    ~ThreadedProvider() override;

    // Posts the connecting text, then connectThread.
    void open() override;
    // Posts the disconnecting text, then disconnectThread.
    void close() override;
    bool isOpen() override;
    bool isOnline() override;
    // While the thread waits to reconnect or reconnects.
    bool isFault() override;
    // "name(link)\n", then what the thread is doing about a fault.
    QString stateText() override;

    // Asks a thread still running from an earlier run to disconnect, registers with the
    // controller, loads the run-time settings, starts children and actions.
    void start(ProcessController *controller) override;
    void workStop() override;
    // Only a DataProvidersGroup; when really placed there it becomes the Qt parent.
    bool canBeChildOf(Component *parent, int mode) override;

protected:
    // Takes the thread, created without a parent.
    ThreadedProvider(ProviderThread *thread, QObject *parent);

    ProviderThread *protocolThread() const { return m_thread; }
    ProcessController *controller() const { return m_controller; }
    // The run-time settings of the running project; null before the first start of work.
    WemSettings *settings() const { return m_settings; }

    // Hands the parameters to the thread, starts it and returns once it has left the
    // connecting state (connected, or waiting to try again). Events are processed
    // meanwhile, the operator's input aside (it waits until after: the refresh tick
    // calls this), so the GUI stays alive and may call back into the provider, or delete
    // it: the caller checks a guard of its own before it touches the provider again.
    void connectThread();
    void disconnectThread();

    // Passes the current properties to the thread's connectTo (serial: configure).
    // False when the provider is not to connect at all.
    virtual bool configureThread() = 0;
    virtual QString connectingText() const = 0;
    virtual QString disconnectingText() const = 0;
    // What stateText shows in parentheses: "host:port", or the port name.
    virtual QString linkText() const = 0;
    virtual void loadRuntimeSettings() {}

    // The serial provider connects its thread's dataChanged to nothing.
    bool forwardDataChanges = true;

private:
    // Shows the text in the controller's clients; false when the events processed
    // meanwhile have deleted the provider.
    bool post(const QString &title);
    // Logs the commands the thread dropped unconfirmed and tells the operator.
    void reportUnconfirmedCommands(const QStringList &tagNames);

    ProviderThread *m_thread;
    ProcessController *m_controller = nullptr;
    WemSettings *m_settings = nullptr;
};
