#include "providers/comm/threadedprovider.h"

#include "core/processcontroller.h"
#include "equipment/dataprovidersgroup.h"
#include "providers/comm/providerthread.h"

#include <QCoreApplication>

ThreadedProvider::ThreadedProvider(ProviderThread *thread, QObject *parent)
    : WemDataProvider(parent)
    , m_thread(thread)
{
}

ThreadedProvider::~ThreadedProvider()
{
    m_thread->stopAndWait();
    delete m_thread;
}

void ThreadedProvider::open()
{
    post(connectingText());
    connectThread();
}

void ThreadedProvider::close()
{
    post(disconnectingText());
    disconnectThread();
}

bool ThreadedProvider::isOpen()
{
    return m_thread->isRunning();
}

bool ThreadedProvider::isOnline()
{
    return m_thread->isReady();
}

bool ThreadedProvider::isFault()
{
    const int state = m_thread->currentState();
    return state == ProviderThread::Waiting || state == ProviderThread::Connecting;
}

QString ThreadedProvider::stateText()
{
    QString text = QStringLiteral("%1(%2)\n").arg(objectName(), linkText());
    const int state = m_thread->currentState();
    if (state == ProviderThread::Waiting)
        text += QStringLiteral("Ожидание переподключения...");
    else if (state == ProviderThread::Connecting)
        text += QStringLiteral("Переподключение...");
    return text;
}

void ThreadedProvider::start(ProcessController *controller)
{
    disconnectThread();
    m_controller = controller;
    if (controller) {
        controller->addServer(this);
        m_settings = controller->projectSettings();
    }
    loadRuntimeSettings();
    WemDataProvider::start(controller);
    if (controller && forwardDataChanges)
        QObject::connect(m_thread, &ProviderThread::dataChanged, controller, &ProcessController::serverDataChange,
                         Qt::UniqueConnection);
}

void ThreadedProvider::workStop()
{
    WemDataProvider::workStop();
    disconnectThread();
}

bool ThreadedProvider::canBeChildOf(Component *parent, int mode)
{
    if (!qobject_cast<DataProvidersGroup *>(parent))
        return false;
    if (mode == 0)
        setParent(parent);
    return true;
}

void ThreadedProvider::connectThread()
{
    if (!configureThread())
        return;
    m_thread->startWork();
    while (m_thread->currentState() == ProviderThread::Connecting) {
        QCoreApplication::processEvents();
        // Leaves the processor to the connecting thread when nothing else is to be done.
        QThread::yieldCurrentThread();
    }
}

void ThreadedProvider::disconnectThread()
{
    m_thread->requestDisconnect();
}

void ThreadedProvider::post(const QString &title)
{
    if (m_controller)
        m_controller->showMessage(title, QString());
}
