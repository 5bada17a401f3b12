#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Component;
class IWemMessageStore;
class IWemProcessClient;
class IWemProcessServer;
class SignalReorderer;
class WemSettings;
class WemTimer;

// The run-time hub of a running project. It keeps the data providers (servers), the
// services started once every server is connected, and the clients that ask for work
// and show the state texts. A 1000 ms cycle first waits for the blocking service
// programs (see blockingCount), then connects the servers while a client asks
// for work and closes them when none does; outside connecting, every tick emits
// refresh(), which reaches the registered components in their group order.
//
// Calling order: construct; setUp; start every child component (they register their
// refresh, servers, services and clients); start; ...; stop; stop every child.
class ProcessController : public QObject
{
    Q_OBJECT
public:
    // The cycle states.
    enum State {
        Idle = 0,          // servers closed
        Connect = 1,       // connection requested
        Connecting = 2,    // servers opened, waiting until none reports a fault
        Working = 3,       // every server connected, services started
        Disconnect = 4,    // disconnection requested
        Disconnecting = 5, // inside the disconnect step
    };

    explicit ProcessController(QObject *parent = nullptr);
    ~ProcessController() override;

    // Empties the server, service and client lists and goes idle; opens the two
    // settings files and keeps the store (may be null).
    virtual void setUp(const QString &projectSettingsPath, const QString &adminSettingsPath, IWemMessageStore *store);
    // Starts the cycle and connects refresh() to every component registered so far.
    virtual void start();
    // Ends the cycle and empties the lists. It closes no server: each provider does what
    // it needs in its own workStop, which the project root runs right after.
    virtual void stop();

    // Called by components in their start override.
    void registerRefresh(Component *component);
    // Called by every data provider in its start override.
    void addServer(IWemProcessServer *server);
    void addService(IWemProcessServer *service);
    void addClient(IWemProcessClient *client);

    // Shows the texts in every client's state box (an empty title hides it), then
    // pauses 50 ms so the box is painted before the caller, usually in the middle of a
    // long connection step, goes on.
    void showMessage(const QString &title, const QString &text);
    // The pause of a state text: turns the event loop for 50 ms of WemClock time without
    // the operator's input (WemEventLoop), which waits for the tick to end: a click
    // handled here could open a modal window inside the tick, and no tick would run
    // until it closed. The clients' state boxes pause the same way.
    static void pauseForStateText();

    WemSettings *projectSettings() const { return m_projectSettings; }
    WemSettings *adminSettings() const { return m_adminSettings; }
    QString projectFolder() const { return m_projectFolder; }
    IWemMessageStore *messageStore() const { return m_messageStore; }

    int state() const { return m_state; }

    // Service programs that must end before the servers open: while the count is above
    // zero the cycle stays in Connect and refreshes; with the service error set it shows
    // the error there and opens nothing. setUp clears both.
    int blockingCount() const { return m_blocking; }
    void addBlocking(int delta) { m_blocking += delta; }
    bool serviceError() const { return m_serviceError; }
    void setServiceError(bool error) { m_serviceError = error; }
    // Inside a step of the cycle. Work that runs a modal window is put off until the step
    // has ended: a step that pauses for a state text processes timers and posted events
    // meanwhile (the operator's input waits).
    bool isInTick() const { return m_inTick; }
    // Inside a step of any controller's cycle.
    static bool isAnyTickUnderWay();
    // Runs call now when no controller is inside a step of its cycle, else as the last step
    // under way ends, in the order asked; never after context is gone. For what may open a window of its own (a modal window, a card wait) on an
    // answer, a signal or a timer, which a step's state text may let through: opened
    // inside the step, the window would hold every later step, and with them the screens'
    // values and the alarms, until it closed.
    static void outsideTick(QObject *context, std::function<void()> call);
    bool isRunning() const;

    // One step of the cycle; the cycle timer calls it every 1000 ms.
    void tick();

signals:
    void refresh();
    // Relays: visuals connect their own signals to these; the project root and the
    // main window listen to them.
    void workStopRequest();
    void showApplicationSettings();
    void runEditor();
    void allServersConnected();
    void afterConnect();
    void beforeDisconnect();

public slots:
    void serverDataChange();

private:
    // Clients, servers and the components reached by the signals may process events
    // (the state texts do), and the operator's exit may then stop the controller or even
    // delete it. A tick checks after each such call whether it may go on.
    class Guard
    {
    public:
        explicit Guard(ProcessController *controller);
        ~Guard();
        // The controller still exists and was neither stopped nor restarted.
        bool goOn() const;

    private:
        QPointer<ProcessController> m_controller;
        quint64 m_run;
    };

    // The first client that answers true makes the tick active.
    bool anyClientActive() const;
    // The helpers answer whether the tick may go on.
    bool showAndGoOn(const Guard &guard, const QString &title, const QString &text);
    // Works on a copy: the lists are emptied when the controller stops.
    bool callEach(const Guard &guard, const QList<IWemProcessServer *> servers, void (IWemProcessServer::*call)());
    bool emitAndGoOn(const Guard &guard, void (ProcessController::*signal)());
    // The first faulty server's texts, or a hidden box when none is faulty.
    bool showFault(const Guard &guard);
    bool disconnectStep(const Guard &guard);

    WemTimer *m_timer = nullptr; // the cycle; running between start and stop
    int m_state = Idle;
    QList<IWemProcessServer *> m_servers;
    QList<IWemProcessServer *> m_services;
    QList<IWemProcessClient *> m_clients;
    IWemMessageStore *m_messageStore = nullptr;
    WemSettings *m_projectSettings = nullptr;
    WemSettings *m_adminSettings = nullptr;
    QString m_projectFolder;
    SignalReorderer *m_reorderer = nullptr;
    quint64 m_run = 0; // counts start and stop calls
    bool m_inTick = false;
    int m_blocking = 0;
    bool m_serviceError = false;
};
