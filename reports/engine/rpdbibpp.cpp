/*
 * Connects a report to its database in one of two ways: through a handle opened on the calling
 * thread, or through an FbReads worker that attaches and reads on its own. Both build their handle
 * with makeHandle, so the login and character set are the same. Dropping a connection covers both
 * kinds and raises m_connects, by which a late answer of an earlier connectOffThread is
 * recognised. readOffThread needs the worker switched on, which connectOffThread does.
 */
#include "reports/engine/rpdbibpp.h"

#include "core/filetext.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fbdetach.h"
#include "providers/db/stationdblogin.h"

#include <QPointer>

#include <utility>

RpDbIBPP::RpDbIBPP(QObject *parent) : QObject(parent) {}

RpDbIBPP::~RpDbIBPP()
{
    // The worker's attachment goes with its FbReads, a child.
    releaseAttachment(std::exchange(m_handle, IBPP::Database()), QStringLiteral("Отключение базы данных отчёта"),
                      QStringLiteral("RpDbIBPP"));
}

bool RpDbIBPP::addChild(QObject *)
{
    return false;
}

QObject *RpDbIBPP::child(int)
{
    return nullptr;
}

QString RpDbIBPP::name() const
{
    return objectName();
}

IBPP::Database RpDbIBPP::makeHandle(const QString &hostName, const QString &databaseName, const QString &userName,
                                    const QString &password)
{
    QString user = userName;
    QString secret = password;
    // User and password are filled in separately: a given user with an empty password stays, and
    // only the password comes from the station's login.
    if (user.isEmpty() || secret.isEmpty()) {
        const StationDbLogin login = StationDbLogin::read();
        if (user.isEmpty())
            user = login.user;
        if (secret.isEmpty())
            secret = login.password;
    }
    if (hostName.isEmpty())
        DpIBPPDB::prepareEmbeddedEngine();
    return IBPP::Database(hostName, databaseName, user, secret, QString(), QStringLiteral("WIN1251"));
}

bool RpDbIBPP::connectDb(QString &errorString)
{
    // isConnected also counts a worker's connection, so that one is dropped here too before the
    // handle is opened.
    QString ignored;
    if (isConnected(ignored))
        disconnectDb(ignored);
    try {
        m_handle = makeHandle(m_hostName, m_databaseName, m_userName, m_password);
        m_handle.connect();
    } catch (const IBPP::Exception &e) {
        errorString = QStringLiteral("%1\n%2\n: %3")
                          .arg(filetext::cut(m_databaseName), filetext::cut(e.message()), filetext::cut(name()));
        return false;
    }
    // A connect that threw nothing is not yet taken as success; the handle itself has to report
    // the connection.
    if (!m_handle.connected()) {
        errorString = QStringLiteral("Ошибка подключения к базе данных.\n%1\n: %2")
                          .arg(filetext::cut(m_databaseName), filetext::cut(name()));
        return false;
    }
    return true;
}

bool RpDbIBPP::disconnectDb(QString &)
{
    // Makes the answer of a connect still under way stale, so it cannot set m_connectedOffThread
    // again after the drop.
    ++m_connects;
    m_connectedOffThread = false;
    if (m_reads)
        m_reads->switchOff();
    // The exchange leaves m_handle empty at once, so isConnected is false on return, however long
    // the detach takes.
    releaseAttachment(std::exchange(m_handle, IBPP::Database()), QStringLiteral("Отключение базы данных отчёта"),
                      QStringLiteral("RpDbIBPP::disconnectDb"));
    return true;
}

bool RpDbIBPP::isConnected(QString &)
{
    return m_connectedOffThread || (!m_handle.isNull() && m_handle.connected());
}

QString RpDbIBPP::notReachedText(const QString &reason) const
{
    return QStringLiteral("%1\n%2\n: %3")
        .arg(filetext::cut(m_databaseName), filetext::cut(reason), filetext::cut(name()));
}

void RpDbIBPP::connectOffThread(QObject *context, Answer answer)
{
    QString ignored;
    // Must come before switchOn and before the count is copied: it switches the worker off and
    // raises m_connects.
    disconnectDb(ignored);
    if (!m_reads) {
        // The connection's settings as they are when the worker attaches.
        m_reads = new FbReads(this, [this] { return makeHandle(m_hostName, m_databaseName, m_userName, m_password); });
    }
    m_reads->switchOn();
    const quint64 connects = m_connects;
    const QPointer<RpDbIBPP> self(this);
    const QPointer<QObject> receiver(context);
    // An empty read is enough to connect: its answer tells whether the worker reached the server.
    readOffThread(
        this, [](IBPP::Database &, const std::function<void()> &) {},
        [self, receiver, connects, answer](bool ok, const QString &reason) {
            // With m_connects at 0, a first call copies 1 and a second copies 2; the first answer
            // then finds 1 against 2 and is dropped.
            if (!self || !receiver || self->m_connects != connects)
                return;
            // Set before answer runs, so that the callback already sees isConnected as true.
            self->m_connectedOffThread = ok;
            answer(ok, ok ? QString() : self->notReachedText(reason));
        });
}

void RpDbIBPP::readOffThread(QObject *context, const Read &read, Answer answer)
{
    // Here answer runs before readOffThread returns, so a caller must have its state ready
    // beforehand.
    if (!m_reads || !m_reads->isOn()) {
        answer(false, QStringLiteral("Ошибка подключения к базе данных."));
        return;
    }
    // FbReads answers only while context lives.
    const bool asked = m_reads->read(
        QString(), context,
        FbReads::MarkedRead([read](IBPP::Database &database, const std::function<void()> &progressed) {
            read(database, progressed);
            return QVariant();
        }),
        [answer](bool ok, const QVariant &, const QString &error) { answer(ok, error); });
    if (!asked)
        answer(false, QStringLiteral("Ошибка подключения к базе данных."));
}

void RpDbIBPP::setHostName(const QString &hostName)
{
    // An open handle keeps the settings it was made with; a new value here, as in the other
    // setters, counts from the next makeHandle.
    if (m_hostName == hostName)
        return;
    m_hostName = hostName;
    emit hostNameChanged(hostName);
}

void RpDbIBPP::setDatabaseName(const QString &databaseName)
{
    if (m_databaseName == databaseName)
        return;
    m_databaseName = databaseName;
    emit databaseNameChanged(databaseName);
}

void RpDbIBPP::setUserName(const QString &userName)
{
    if (m_userName == userName)
        return;
    m_userName = userName;
    emit userNameChanged(userName);
}

void RpDbIBPP::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged(password);
}
