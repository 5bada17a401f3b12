/*
 * Presents the tags of a KvBus server to the GUI side, while a KvBusThread holds the tag list and
 * the values. Reads ask the thread for what it has, and writes of every type meet in write, which
 * applies the read-only setting before passing them on. Connection settings are kept here and
 * reach the thread when configureThread hands them over; reloadOnWrgTags is the exception and
 * lives in the thread itself. Log lines come back through a queued signal.
 */
#include "providers/comm/kvbusclient.h"

#include "core/classlogger.h"
#include "core/wemsettings.h"
#include "providers/comm/kvbustag.h"
#include "providers/comm/kvbusthread.h"
#include "providers/comm/kvbusvalue.h"

namespace {

// These names are the stored form of the settings: after renaming one, loading no longer finds the
// saved value and keeps the current one.
const QString keyHostName = QStringLiteral("hostName");
const QString keyHostPort = QStringLiteral("hostPort");
const QString keyTagFilter = QStringLiteral("tagFilter");
const QString keyReloadOnWrgTags = QStringLiteral("reloadOnWrgTags");
const QString keyReadOnlyTags = QStringLiteral("readOnlyTags");
const QString keyUseCRC = QStringLiteral("useCRC");

} // namespace

KvBusClient::KvBusClient(QObject *parent)
    : KvBusClient(new KvBusThread, parent)
{
}

KvBusClient::KvBusClient()
    : KvBusClient(nullptr)
{
}

KvBusClient::KvBusClient(KvBusThread *thread, QObject *parent)
    : ThreadedProvider(thread, parent)
    , m_thread(thread)
{
    // The thread's log lines are written here, on the GUI thread.
    connect(m_thread, &KvBusThread::logLine, this, &KvBusClient::writeLogLine, Qt::QueuedConnection);
}

KvBusClient::~KvBusClient()
{
    // The thread reads the settings handed to it and posts to this object: it ends first.
    m_thread->stopAndWait();
}

bool KvBusClient::reloadOnWrgTags() const
{
    return m_thread->reloadOnWrgTags();
}

void KvBusClient::setReloadOnWrgTags(bool on)
{
    m_thread->setReloadOnWrgTags(on);
}

// Each setting is replaced only if a stored value exists, so a missing key leaves the present
// value standing. Host, port, filter and CRC choice do not touch a running link by themselves,
// whereas the read-only setting counts from the next write.
void KvBusClient::loadRuntimeSettings()
{
    WemSettings *s = settings();
    if (!s)
        return;
    // Load and save must use the same group; values stored under another full name are not found.
    const QString group = fullName();
    QVariant v = s->value(group, keyHostName);
    if (v.isValid())
        m_hostName = v.toString();
    v = s->value(group, keyHostPort);
    if (v.isValid())
        m_hostPort = v.toInt();
    v = s->value(group, keyTagFilter);
    if (v.isValid())
        m_tagFilter = v.toString();
    v = s->value(group, keyReloadOnWrgTags);
    if (v.isValid())
        m_thread->setReloadOnWrgTags(v.toBool());
    v = s->value(group, keyReadOnlyTags);
    if (v.isValid())
        m_readOnlyTags = v.toBool();
    v = s->value(group, keyUseCRC);
    if (v.isValid())
        m_useCRC = v.toBool();
}

bool KvBusClient::saveRuntimeSettings()
{
    WemSettings *s = settings();
    if (!s)
        return false;
    const QString group = fullName();
    s->setValue(group, keyHostName, m_hostName);
    s->setValue(group, keyHostPort, m_hostPort);
    s->setValue(group, keyTagFilter, m_tagFilter);
    // Taken from the thread, the only holder of this setting, so a change made through
    // setReloadOnWrgTags is saved too.
    s->setValue(group, keyReloadOnWrgTags, m_thread->reloadOnWrgTags());
    s->setValue(group, keyReadOnlyTags, m_readOnlyTags);
    s->setValue(group, keyUseCRC, m_useCRC);
    // The answer is that of sync, so a caller learns whether storing succeeded, not merely that
    // the values were set.
    return s->sync();
}

int KvBusClient::tagCount() const
{
    return m_thread->tagCount();
}

QString KvBusClient::tagName(int index) const
{
    return m_thread->tagName(index);
}

QString KvBusClient::faultText()
{
    return QStringLiteral("Нет связи с сервером данных!");
}

bool KvBusClient::isReady()
{
    return isOnline();
}

int KvBusClient::tagType(int index)
{
    const int code = m_thread->tagType(index);
    // The thread's codes lie one above those of TagType, hence the subtraction. Any code outside
    // the known range answers TagInt, which is also what the interface promises for a bad index.
    return code >= KvBusTag::ttBOOL && code <= KvBusTag::ttSTRING ? code - 1 : TagInt;
}

bool KvBusClient::getBool(int index)
{
    KvBusValue v;
    // The value is looked at only when the thread supplied one; otherwise this getter, like those
    // below, answers its type's zero.
    return m_thread->tagValue(index, &v) && v.toBool();
}

int KvBusClient::getInt(int index)
{
    KvBusValue v;
    return m_thread->tagValue(index, &v) ? v.toInt() : 0;
}

qint64 KvBusClient::getLong(int index)
{
    KvBusValue v;
    return m_thread->tagValue(index, &v) ? v.toLong() : 0;
}

double KvBusClient::getDouble(int index)
{
    KvBusValue v;
    return m_thread->tagValue(index, &v) ? v.toDouble() : 0.0;
}

QString KvBusClient::getString(int index)
{
    return m_thread->readText(index);
}

void KvBusClient::write(int index, const KvBusValue &value, bool command)
{
    // Every write path checks it: a read-only station must not move the plant, whichever
    // setter a caller happens to use.
    if (m_readOnlyTags)
        return;
    // The thread gets the value in the kind the setter chose; no comparison with the tag's own
    // type is made here.
    m_thread->writeTag(index, value, command);
}

void KvBusClient::setBool(int index, bool value)
{
    write(index, KvBusValue::fromBool(value));
}

void KvBusClient::setInt(int index, int value)
{
    write(index, KvBusValue::fromInt(value));
}

void KvBusClient::setLong(int index, qint64 value)
{
    write(index, KvBusValue::fromLong(value));
}

void KvBusClient::setDouble(int index, double value)
{
    write(index, KvBusValue::fromDouble(value));
}

void KvBusClient::setString(int index, QString value)
{
    write(index, KvBusValue::fromText(value));
}

int KvBusClient::tagIndex(QString name)
{
    return m_thread->tagIndex(name);
}

quint64 KvBusClient::tagListSerial()
{
    return m_thread->tagListSerial();
}

int KvBusClient::readValue(int index)
{
    return m_thread->readValue(index);
}

void KvBusClient::writeValue(int index, int value)
{
    write(index, KvBusValue::fromInt(value));
}

// Overrides the interface's default, which would fall back to writeValue and lose the command
// mark. The read-only setting still applies, since this also goes through write.
void KvBusClient::writeCommand(int index, int value)
{
    write(index, KvBusValue::fromInt(value), true);
}

QString KvBusClient::readText(int index)
{
    return m_thread->readText(index);
}

void KvBusClient::writeText(int index, QString value)
{
    // Sent as text even when it holds a number; nothing is parsed here.
    write(index, KvBusValue::fromText(value));
}

void KvBusClient::channelMaps(QList<IOModChanMap *> &maps)
{
    m_thread->channelMaps(maps);
}

void KvBusClient::connectToHost()
{
    connectThread();
}

void KvBusClient::disconnectFromHost()
{
    disconnectThread();
}

bool KvBusClient::configureThread()
{
    // Passes the settings as they are at this moment; later changes to them need another call.
    // Host and port are not checked, and the answer is true regardless.
    m_thread->connectTo(m_hostName, m_hostPort, m_tagFilter, m_useCRC);
    return true;
}

QString KvBusClient::connectingText() const
{
    return QStringLiteral("Подключение к KvBusTcp серверу...");
}

QString KvBusClient::disconnectingText() const
{
    return QStringLiteral("Отключение от сервера KvBusTcp...");
}

QString KvBusClient::linkText() const
{
    return QStringLiteral("%1:%2").arg(m_hostName).arg(m_hostPort);
}

// Reached through the queued connection made in the constructor, so it runs in this object's
// thread, some time after the line was emitted.
void KvBusClient::writeLogLine(int type, const QString &text)
{
    logMessage(text, type, WEM_SENDER);
}
