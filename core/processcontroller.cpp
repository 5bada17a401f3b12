#include "core/processcontroller.h"

#include "core/component.h"
#include "core/iwemprocessclient.h"
#include "core/iwemprocessserver.h"
#include "core/signalreorderer.h"
#include "core/wemeventloop.h"
#include "core/wemsettings.h"
#include "core/wemtimer.h"

#include <QFileInfo>

#include <functional>

namespace {
const int cycleMs = 1000;

// The ticks under way, of every controller (a tick may run inside a window that another
// tick's work left open), and what waits for them to end.
struct TickEnd
{
    int ticks = 0;
    struct Call
    {
        QPointer<QObject> context;
        std::function<void()> call;
    };
    QList<Call> calls;
};

TickEnd &tickEnd()
{
    static TickEnd end;
    return end;
}

// Runs what waited for the ticks to end, once the last has ended.
void runAfterTicks()
{
    TickEnd &end = tickEnd();
    // A call's window lets the next tick run, which takes the calls after it at its end.
    while (end.ticks == 0 && !end.calls.isEmpty()) {
        const TickEnd::Call call = end.calls.takeFirst();
        if (call.context && call.call)
            call.call();
    }
}
const int messagePauseMs = 50;
const int messagePauseStepMs = 10;
}

ProcessController::ProcessController(QObject *parent)
    : QObject(parent)
    , m_timer(new WemTimer(this))
    , m_projectSettings(new WemSettings(this))
    , m_adminSettings(new WemSettings(this))
    , m_reorderer(new SignalReorderer(this))
{
    m_timer->setInterval(cycleMs);
    connect(m_timer, &WemTimer::timeout, this, &ProcessController::tick);
}

ProcessController::~ProcessController() = default;

void ProcessController::setUp(const QString &projectSettingsPath, const QString &adminSettingsPath,
                              IWemMessageStore *store)
{
    m_servers.clear();
    m_services.clear();
    m_clients.clear();
    m_state = Idle;
    m_blocking = 0;
    m_serviceError = false;
    m_projectSettings->setFileName(projectSettingsPath);
    m_adminSettings->setFileName(adminSettingsPath);
    m_messageStore = store;
    m_projectFolder = QFileInfo(projectSettingsPath).absolutePath();
}

void ProcessController::start()
{
    ++m_run;
    m_state = Idle;
    m_timer->start();
    m_reorderer->connectAll(this);
}

void ProcessController::stop()
{
    ++m_run;
    m_timer->stop();
    m_servers.clear();
    m_services.clear();
    m_clients.clear();
    m_state = Idle;
}

bool ProcessController::isRunning() const
{
    return m_timer->isActive();
}

void ProcessController::registerRefresh(Component *component)
{
    m_reorderer->add(component);
}

void ProcessController::addServer(IWemProcessServer *server)
{
    if (server)
        m_servers.append(server);
}

void ProcessController::addService(IWemProcessServer *service)
{
    if (service)
        m_services.append(service);
}

void ProcessController::addClient(IWemProcessClient *client)
{
    if (client)
        m_clients.append(client);
}

void ProcessController::showMessage(const QString &title, const QString &text)
{
    const QList<IWemProcessClient *> clients = m_clients;
    for (IWemProcessClient *client : clients)
        client->showMessage(title, text);
    pauseForStateText();
}

void ProcessController::pauseForStateText()
{
    WemEventLoop loop;
    loop.pauseMs(messagePauseMs, messagePauseStepMs);
    // What the pause's last step let through, the box's paint among it.
    loop.turn();
}

void ProcessController::serverDataChange()
{
}

bool ProcessController::anyClientActive() const
{
    const QList<IWemProcessClient *> clients = m_clients;
    for (IWemProcessClient *client : clients) {
        if (client->isActive())
            return true;
    }
    return false;
}

bool ProcessController::showFault(const Guard &guard)
{
    const QList<IWemProcessServer *> servers = m_servers;
    for (IWemProcessServer *server : servers) {
        if (server->isFault())
            return showAndGoOn(guard, server->faultText(), server->stateText());
    }
    return showAndGoOn(guard, QString(), QString());
}

bool ProcessController::showAndGoOn(const Guard &guard, const QString &title, const QString &text)
{
    showMessage(title, text);
    return guard.goOn();
}

bool ProcessController::callEach(const Guard &guard, const QList<IWemProcessServer *> servers,
                                 void (IWemProcessServer::*call)())
{
    for (IWemProcessServer *server : servers) {
        (server->*call)();
        if (!guard.goOn())
            return false;
    }
    return true;
}

bool ProcessController::emitAndGoOn(const Guard &guard, void (ProcessController::*signal)())
{
    emit(this->*signal)();
    return guard.goOn();
}

bool ProcessController::disconnectStep(const Guard &guard)
{
    m_state = Disconnecting;
    if (!showAndGoOn(guard, QStringLiteral("Отключение... "), QString()))
        return false;
    if (!callEach(guard, m_services, &IWemProcessServer::close))
        return false;
    if (!callEach(guard, m_servers, &IWemProcessServer::close))
        return false;
    if (!showAndGoOn(guard, QString(), QString()))
        return false;
    m_state = Idle;
    return emitAndGoOn(guard, &ProcessController::refresh);
}

void ProcessController::tick()
{
    // On the test clock a long connection step could let the cycle timer fire inside
    // its own tick; the cycle must not run twice at once.
    if (m_inTick)
        return;
    const Guard guard(this);
    const bool active = anyClientActive();
    if (!guard.goOn())
        return;

    switch (m_state) {
    case Idle:
        if (active)
            m_state = Connect;
        emitAndGoOn(guard, &ProcessController::refresh);
        break;
    case Connect:
        if (!showAndGoOn(guard, QStringLiteral("Выполнение служебных... "), QString()))
            return;
        if (m_blocking > 0 || m_serviceError) {
            if (m_blocking > 0) {
                if (!emitAndGoOn(guard, &ProcessController::refresh))
                    return;
            } else if (!showAndGoOn(guard, QStringLiteral("Ошибка служебных, см.логи "), QString())) {
                return;
            }
            // Leaving before the servers opened: the service groups still need their stop
            // refresh, which arms their programs again and clears the error for the next
            // login.
            if (!active) {
                m_state = Disconnect;
                emitAndGoOn(guard, &ProcessController::refresh);
            }
            break;
        }
        if (!showAndGoOn(guard, QStringLiteral("Подключение... "), QString()))
            return;
        m_state = Connecting;
        callEach(guard, m_servers, &IWemProcessServer::open);
        break;
    case Connecting: {
        // Leaving while a server is still coming up: the service groups' stop refresh
        // as above, or the next login would find the programs run and skip them.
        if (!active) {
            m_state = Disconnect;
            emitAndGoOn(guard, &ProcessController::refresh);
            break;
        }
        const QList<IWemProcessServer *> servers = m_servers;
        for (IWemProcessServer *server : servers) {
            if (server->isFault()) {
                showAndGoOn(guard, server->faultText(), server->stateText());
                return;
            }
        }
        if (!showAndGoOn(guard, QString(), QString()))
            return;
        if (!callEach(guard, m_services, &IWemProcessServer::open))
            return;
        m_state = Working;
        if (emitAndGoOn(guard, &ProcessController::refresh)
            && emitAndGoOn(guard, &ProcessController::allServersConnected))
            emitAndGoOn(guard, &ProcessController::afterConnect);
        break;
    }
    case Working:
        if (!active) {
            if (!emitAndGoOn(guard, &ProcessController::beforeDisconnect))
                return;
            m_state = Disconnect;
        }
        if (emitAndGoOn(guard, &ProcessController::refresh))
            showFault(guard);
        break;
    case Disconnect:
        disconnectStep(guard);
        break;
    default:
        // Disconnecting: the step that entered it has not ended yet.
        break;
    }
}

ProcessController::Guard::Guard(ProcessController *controller)
    : m_controller(controller)
    , m_run(controller->m_run)
{
    controller->m_inTick = true;
    ++tickEnd().ticks;
}

ProcessController::Guard::~Guard()
{
    if (m_controller)
        m_controller->m_inTick = false;
    --tickEnd().ticks;
    runAfterTicks();
}

bool ProcessController::isAnyTickUnderWay()
{
    return tickEnd().ticks > 0;
}

void ProcessController::outsideTick(QObject *context, std::function<void()> call)
{
    if (!context || !call)
        return;
    TickEnd &end = tickEnd();
    if (end.ticks == 0) {
        call();
        return;
    }
    end.calls.append(TickEnd::Call{context, std::move(call)});
}

bool ProcessController::Guard::goOn() const
{
    return m_controller && m_controller->m_run == m_run;
}
