#include "providers/comm/threadedprovider.h"

#include "core/classlogger.h"
#include "core/dataprovidersgroup.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemeventloop.h"
#include "providers/comm/providerthread.h"

#include <QPointer>

ThreadedProvider::ThreadedProvider(ProviderThread *thread, QObject *parent)
    : WemDataProvider(parent)
    , m_thread(thread)
{
    connect(m_thread, &ProviderThread::commandsUnconfirmed, this, &ThreadedProvider::reportUnconfirmedCommands,
            Qt::QueuedConnection);
}

void ThreadedProvider::reportUnconfirmedCommands(const QStringList &tagNames)
{
    // Delivered inside the refresh tick (its state texts turn the event loop): the window
    // waits for the tick's end, or no tick would run while the operator reads it.
    ProcessController::outsideTick(this, [this, tagNames] {
        QStringList names;
        for (const QString &name : tagNames)
            names << filetext::cut(name);
        const QString tags = names.join(QStringLiteral("\", \""));
        logWarning(QStringLiteral("%1: команды на теги \"%2\" не подтверждены после восстановления связи и повторно "
                                  "не отправлены")
                       .arg(filetext::cut(fullName()), tags),
                   WEM_SENDER);
        // As for a command that could not go out at the click: the operator decides whether
        // to give it again.
        VisMessageDialog::warning(QStringLiteral("Связь с контроллером восстановлена. Команды на теги \"%1\", "
                                                 "отправленные до обрыва связи, не подтверждены и повторно не "
                                                 "отправлены. Проверьте состояние оборудования и при необходимости "
                                                 "повторите команду.")
                                      .arg(tags),
                                  QStringLiteral("WEM"));
    });
}

ThreadedProvider::~ThreadedProvider()
{
    m_thread->stopAndWait();
    delete m_thread;
}

void ThreadedProvider::open()
{
    if (post(connectingText()))
        connectThread();
}

void ThreadedProvider::close()
{
    if (post(disconnectingText()))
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
    QString text = QStringLiteral("%1(%2)\n").arg(filetext::cut(objectName()), filetext::cut(linkText()));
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
    // A thread already running takes the request at its next cycle: waiting for that here
    // would hold the GUI thread for up to a cycle, and for ever while the clock stands.
    if (!m_thread->startWork())
        return;
    const QPointer<ThreadedProvider> self(this);
    // Called from the refresh tick: the operator's input waits until it has ended.
    WemEventLoop loop;
    while (m_thread->currentState() == ProviderThread::Connecting) {
        loop.turn();
        // The events may have stopped the project and deleted us with it.
        if (!self)
            return;
        // Leaves the processor to the connecting thread when nothing else is to be done.
        QThread::yieldCurrentThread();
    }
}

void ThreadedProvider::disconnectThread()
{
    m_thread->requestDisconnect();
}

bool ThreadedProvider::post(const QString &title)
{
    if (!m_controller)
        return true;
    const QPointer<ThreadedProvider> self(this);
    m_controller->showMessage(title, QString());
    // Showing the text lets events through, which may have deleted us.
    return !self.isNull();
}
