#include "reports/engine/rpdbibpp.h"

#include "providers/db/dpibppdb.h"
#include "providers/db/fb/exception.h"
#include "providers/db/stationdblogin.h"

RpDbIBPP::RpDbIBPP(QObject *parent) : QObject(parent) {}

RpDbIBPP::~RpDbIBPP() = default;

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
    QString ignored;
    if (isConnected(ignored))
        disconnectDb(ignored);
    try {
        m_handle = makeHandle(m_hostName, m_databaseName, m_userName, m_password);
        m_handle.connect();
    } catch (const IBPP::Exception &e) {
        errorString = QStringLiteral("%1\n%2\n: %3").arg(m_databaseName, e.message(), name());
        return false;
    }
    if (!m_handle.connected()) {
        errorString = QStringLiteral("Ошибка подключения к базе данных.\n%1\n: %2").arg(m_databaseName, name());
        return false;
    }
    return true;
}

bool RpDbIBPP::disconnectDb(QString &)
{
    if (m_handle.isNull())
        return true;
    try {
        if (m_handle.connected())
            m_handle.disconnect();
    } catch (const IBPP::Exception &) {
        // The attachment goes with the handle either way.
    }
    m_handle = IBPP::Database();
    return true;
}

bool RpDbIBPP::isConnected(QString &)
{
    return !m_handle.isNull() && m_handle.connected();
}

void RpDbIBPP::setHostName(const QString &hostName)
{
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
