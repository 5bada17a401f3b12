/*
 * Keeps the settings of one serial line on the GUI side and leaves the port itself to
 * ComPortThread. The setters store a value and signal a real change; the thread gets its copies,
 * with the list of child modules, when configureThread runs. Stored settings are read and written
 * under the full name of the component. The tag interface gives fixed answers.
 */
#include "providers/comm/comport.h"

#include "core/wemsettings.h"
#include "providers/comm/comportmodule.h"
#include "providers/comm/comportthread.h"

ComPort::ComPort(QObject *parent)
    : ThreadedProvider(new ComPortThread, parent)
{
    // The thread emits dataChanged after every round, but the line has no tag values to pass on.
    forwardDataChanges = false;
}

ComPort::ComPort()
    : ComPort(nullptr)
{
}

ComPort::~ComPort()
{
    // The thread polls the children: it stops before any of them goes.
    protocolThread()->stopAndWait();
}

ComPortThread *ComPort::thread() const
{
    // The cast holds because the constructor hands the base a ComPortThread.
    return static_cast<ComPortThread *>(protocolThread());
}

void ComPort::setPortName(const QString &value)
{
    if (m_portName == value)
        return;
    m_portName = value;
    emit portNameChanged();
}

void ComPort::setEnable(bool value)
{
    if (m_enable == value)
        return;
    m_enable = value;
    emit enableChanged();
}

void ComPort::setEmulation(bool value)
{
    if (m_emulation == value)
        return;
    m_emulation = value;
    emit emulationChanged();
}

QList<ComPortModule *> ComPort::modules()
{
    QList<ComPortModule *> list;
    for (int i = 0; i < childCount(); ++i) {
        // canAddChild accepts any component, so children that are not modules are skipped here.
        if (auto *module = qobject_cast<ComPortModule *>(child(i)))
            list.append(module);
    }
    return list;
}

void ComPort::releaseModule(ComPortModule *module)
{
    // The stop has to come first: a running round works on its own copy of the list, so taking the
    // module out of the list alone would not keep it from being polled.
    protocolThread()->stopAndWait();
    thread()->forgetModule(module);
}

void ComPort::start(ProcessController *controller)
{
    protocolThread()->stopAndWait();
    ThreadedProvider::start(controller);
}

void ComPort::copyContentTo(Component *target)
{
    ThreadedProvider::copyContentTo(target);
    if (auto *line = qobject_cast<ComPort *>(target))
        line->setPortName(m_portName);
}

bool ComPort::canAddChild(Component *)
{
    return true;
}

void ComPort::connect()
{
    connectThread();
}

void ComPort::disconnect()
{
    disconnectThread();
}

bool ComPort::configureThread()
{
    if (!m_enable)
        return false;
    // The list is built at this moment; a module added later is polled only after the next
    // configure.
    thread()->configure(m_portName, m_enable, m_emulation, modules());
    return true;
}

QString ComPort::connectingText() const
{
    return QStringLiteral("Подключение к COM-порту...");
}

QString ComPort::disconnectingText() const
{
    return QStringLiteral("Отключение от COM-порта...");
}

QString ComPort::faultText()
{
    return QStringLiteral("Ошибка COM-порта!");
}

QString ComPort::linkText() const
{
    return m_portName;
}

void ComPort::loadRuntimeSettings()
{
    WemSettings *s = settings();
    if (!s)
        return;
    const QString group = fullName();
    QVariant v = s->value(group, QStringLiteral("portName"));
    // A key without a stored value leaves the property as it was.
    if (v.isValid())
        setPortName(v.toString());
    v = s->value(group, QStringLiteral("enable"));
    if (v.isValid())
        setEnable(v.toBool());
    v = s->value(group, QStringLiteral("emulation"));
    if (v.isValid())
        setEmulation(v.toBool());
}

bool ComPort::saveRuntimeSettings()
{
    WemSettings *s = settings();
    if (!s)
        return false;
    const QString group = fullName();
    s->setValue(group, QStringLiteral("portName"), m_portName);
    s->setValue(group, QStringLiteral("enable"), m_enable);
    s->setValue(group, QStringLiteral("emulation"), m_emulation);
    return s->sync();
}

bool ComPort::isReady()
{
    return isOnline();
}

int ComPort::tagType(int)
{
    return TagInt;
}

bool ComPort::getBool(int)
{
    return false;
}

int ComPort::getInt(int)
{
    return 0;
}

qint64 ComPort::getLong(int)
{
    return 0;
}

double ComPort::getDouble(int)
{
    return 0.0;
}

QString ComPort::getString(int)
{
    return QString();
}

int ComPort::tagIndex(QString)
{
    // The name plays no part: online the answer is NoSuchTag, otherwise TagsNotLoaded.
    return isReady() ? NoSuchTag : TagsNotLoaded;
}

int ComPort::readValue(int)
{
    return 0;
}

QString ComPort::readText(int)
{
    return QString();
}
