/*
 * Puts the tag interface of the project in front of a TnSvrThread, which does the network work.
 * Host, port and filter are kept here and reach the thread only through configureThread, while the
 * reload option lives in the thread itself. Typed getters go through readValue and typed setters
 * through writeValue, so conversion happens here and the thread sees only int values. The
 * read-only switch is applied here too, before a write reaches the thread.
 */
#include "providers/comm/tnsvrtcpclient.h"

#include "core/wemsettings.h"
#include "providers/comm/kvbusvalue.h"
#include "providers/comm/tnsvrthread.h"

TnSvrTcpClient::TnSvrTcpClient(QObject *parent)
    : ThreadedProvider(new TnSvrThread, parent)
{
}

TnSvrTcpClient::TnSvrTcpClient()
    : TnSvrTcpClient(nullptr)
{
}

TnSvrTcpClient::~TnSvrTcpClient() = default;

TnSvrThread *TnSvrTcpClient::thread() const
{
    // The unchecked cast holds because the constructor gives the base class a TnSvrThread and no
    // other kind of thread.
    return static_cast<TnSvrThread *>(protocolThread());
}

bool TnSvrTcpClient::reloadOnWrgTags() const
{
    return thread()->reloadOnWrgTags();
}

void TnSvrTcpClient::setReloadOnWrgTags(bool value)
{
    thread()->setReloadOnWrgTags(value);
}

int TnSvrTcpClient::tagCount() const
{
    return thread()->tagCount();
}

QString TnSvrTcpClient::tagName(int index) const
{
    return thread()->tagName(index);
}

void TnSvrTcpClient::connectToHost()
{
    connectThread();
}

void TnSvrTcpClient::disconnectFromHost()
{
    disconnectThread();
}

bool TnSvrTcpClient::configureThread()
{
    // The thread copies the three values, so a later setHostName or setTagFilter has no effect
    // until this runs again. The port is not checked here: the default 0 is refused when the
    // thread tries to connect.
    thread()->connectTo(m_hostName, m_hostPort, m_tagFilter);
    return true;
}

QString TnSvrTcpClient::connectingText() const
{
    return QStringLiteral("Подключение к TnSvrTcp серверу...");
}

QString TnSvrTcpClient::disconnectingText() const
{
    return QStringLiteral("Отключение от сервера TnSvrTcp...");
}

QString TnSvrTcpClient::faultText()
{
    return QStringLiteral("Нет связи с сервером данных!");
}

QString TnSvrTcpClient::linkText() const
{
    return QStringLiteral("%1:%2").arg(m_hostName).arg(m_hostPort);
}

void TnSvrTcpClient::loadRuntimeSettings()
{
    WemSettings *s = settings();
    if (!s)
        return;
    const QString group = fullName();
    // An invalid QVariant means that the key is not stored; the property then keeps the value it
    // already has. The group and key names must stay the same as in saveRuntimeSettings.
    QVariant v = s->value(group, QStringLiteral("hostName"));
    if (v.isValid())
        m_hostName = v.toString();
    v = s->value(group, QStringLiteral("hostPort"));
    if (v.isValid())
        m_hostPort = v.toInt();
    v = s->value(group, QStringLiteral("tagFilter"));
    if (v.isValid())
        m_tagFilter = v.toString();
    v = s->value(group, QStringLiteral("reloadOnWrgTags"));
    // Goes through the setter because the thread holds this option; the class has no member for
    // it.
    if (v.isValid())
        setReloadOnWrgTags(v.toBool());
    v = s->value(group, QStringLiteral("readOnlyTags"));
    if (v.isValid())
        m_readOnlyTags = v.toBool();
}

bool TnSvrTcpClient::saveRuntimeSettings()
{
    WemSettings *s = settings();
    if (!s)
        return false;
    const QString group = fullName();
    s->setValue(group, QStringLiteral("hostName"), m_hostName);
    s->setValue(group, QStringLiteral("hostPort"), m_hostPort);
    s->setValue(group, QStringLiteral("tagFilter"), m_tagFilter);
    s->setValue(group, QStringLiteral("reloadOnWrgTags"), reloadOnWrgTags());
    s->setValue(group, QStringLiteral("readOnlyTags"), m_readOnlyTags);
    return s->sync();
}

bool TnSvrTcpClient::isOnline()
{
    return thread()->isOnline();
}

bool TnSvrTcpClient::isReady()
{
    return isOnline();
}

int TnSvrTcpClient::tagType(int)
{
    return TagInt;
}

bool TnSvrTcpClient::getBool(int index)
{
    // Any value but 0 counts as true, negative ones too. Like the other getters this is a full
    // read, so on a flag tag it also sets the state reported to the server.
    return readValue(index) != 0;
}

int TnSvrTcpClient::getInt(int index)
{
    return readValue(index);
}

qint64 TnSvrTcpClient::getLong(int index)
{
    return readValue(index);
}

double TnSvrTcpClient::getDouble(int index)
{
    return readValue(index);
}

QString TnSvrTcpClient::getString(int index)
{
    return readText(index);
}

void TnSvrTcpClient::setBool(int index, bool value)
{
    writeValue(index, value ? 1 : 0);
}

void TnSvrTcpClient::setInt(int index, int value)
{
    writeValue(index, value);
}

// For example 4294967297 goes out as 1 and 4294967295 as -1; nothing is clamped, unlike in
// setDouble.
void TnSvrTcpClient::setLong(int index, qint64 value)
{
    // The server's tags are 32-bit: the low half goes out.
    writeValue(index, int(quint32(quint64(value) & 0xFFFFFFFFu)));
}

void TnSvrTcpClient::setDouble(int index, double value)
{
    // Truncated toward zero; out of range it takes the nearest end, NaN gives 0.
    writeValue(index, KvBusValue::fromDouble(value).toInt());
}

void TnSvrTcpClient::setString(int index, QString value)
{
    writeText(index, value);
}

int TnSvrTcpClient::tagIndex(QString name)
{
    return thread()->tagIndex(name);
}

quint64 TnSvrTcpClient::tagListSerial()
{
    return thread()->tagListSerial();
}

int TnSvrTcpClient::readValue(int index)
{
    return thread()->readValue(index);
}

void TnSvrTcpClient::writeValue(int index, int value)
{
    // Every typed setter and writeText come through here: a read-only station writes
    // nothing on any path.
    if (m_readOnlyTags)
        return;
    thread()->writeValue(index, value);
}

void TnSvrTcpClient::writeCommand(int index, int value)
{
    // Tested again because a command does not pass through this class's writeValue.
    if (m_readOnlyTags)
        return;
    // The true marks the write as a command: if the link fails before it is sent, it is not queued
    // again for the next tag list as a plain value would be.
    thread()->writeValue(index, value, true);
}

QString TnSvrTcpClient::readText(int index)
{
    // Outside the list, or while not ready (no tags), the neutral text is empty, not "0".
    if (index < 0 || index >= tagCount())
        return QString();
    return QString::number(readValue(index));
}

void TnSvrTcpClient::writeText(int index, QString value)
{
    bool ok = false;
    // toInt gives 0 for text it cannot read, so ok decides: "12" is written, while "1.5", "abc" or
    // a number beyond the int range writes nothing instead of a 0.
    const int number = value.toInt(&ok, 10);
    if (ok)
        writeValue(index, number);
}
