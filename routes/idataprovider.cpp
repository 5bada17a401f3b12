/*
 * Implements the parts of a provider that need no database driver. submit posts a job to the
 * application object's event loop and answers right after running it, and RoutesWork pairs each
 * unit that began with one commitWork or rollbackWork.
 */
#include "routes/idataprovider.h"

#include "routes/routestrace.h"

#include <QCoreApplication>
#include <QPointer>

IDataProvider::IDataProvider(const QString &server, const QString &database, const QString &user,
                             const QString &password)
    : m_server(server), m_database(database), m_user(user), m_password(password)
{
    RoutesTrace::out(QLatin1Char(' ') + server + database + user);
}

IDataProvider::~IDataProvider() = default;

bool IDataProvider::isConnected() const
{
    return m_connected;
}

void IDataProvider::submit(QObject *context, Job job, Done done)
{
    const QPointer<QObject> receiver(context);
    // Held weakly, so a waiting job notices that the provider is gone.
    const std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, receiver, alive, job = std::move(job), done = std::move(done)] {
            if (!receiver || alive.expired())
                return;
            const bool ok = job(*this);
            // Tested again, as the job itself may have ended the context.
            if (receiver && done)
                done(true, ok, QString());
        },
        Qt::QueuedConnection);
}

RoutesWork::RoutesWork(IDataProvider *provider)
    : m_provider(provider)
{
    m_open = m_provider && m_provider->beginWork();
}

RoutesWork::~RoutesWork()
{
    if (m_open)
        m_provider->rollbackWork();
}

bool RoutesWork::commit()
{
    if (!m_open)
        return false;
    // Cleared first: after a failed commit the destructor must not roll back again.
    m_open = false;
    return m_provider->commitWork();
}
