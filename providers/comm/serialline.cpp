#include "providers/comm/serialline.h"

#include "core/classlogger.h"
#include "core/wemclock.h"
#include "core/workerthreads.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSerialPort>
#include <QStandardPaths>

#include <sys/file.h>
#include <sys/stat.h>

namespace {

thread_local const std::atomic_bool *serialLineInterrupt = nullptr;
std::atomic<qint64> serialLinePaused{0};
// Real time one blocking wait of the port lasts at most before the stop flag is looked at.
constexpr int serialLineSliceMs = 20;

// A lock file younger than this may belong to a program between taking the lock and
// opening the device: it is not judged.
constexpr qint64 serialLockSettleMs = 2000;
// A lock file holds a process id, a program's name and a host's: its first line is read.
constexpr qint64 serialLockMaxBytes = 4096;

// The device of a port name: a path as it is, a bare name under /dev.
QString serialDevicePath(const QString &name)
{
    return name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
}

// Whether the process has the character device open, as one of its descriptors; true
// where that cannot be seen (another user's process, a system without /proc).
bool processHoldsSerialDevice(qint64 pid, dev_t device)
{
    if (!QFileInfo::exists(QStringLiteral("/proc/self/fd")))
        return true;
    const QString process = QStringLiteral("/proc/%1").arg(pid);
    if (!QFileInfo::exists(process))
        return false;
    QDir folder(process + QStringLiteral("/fd"));
    if (!folder.isReadable())
        return true;
    for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat info {};
        if (::stat(QFile::encodeName(folder.filePath(entry)).constData(), &info) == 0 && S_ISCHR(info.st_mode)
            && info.st_rdev == device)
            return true;
    }
    return false;
}

// Whether the port's lock file is left behind. The serial port library holds its lock file
// locked (flock) for as long as its port is open, in this process too: one that nobody holds
// so is left by a program that ended without releasing it (killed, crashed). Until it is
// half a minute old the library takes it for held when its process id has come back to a
// program of the name it names (this one among them), and the port stays shut meanwhile.
// A lock of another program's making (not held so) counts while its process has the
// device open.
bool serialLockLeftBehind(QFile &lock, dev_t device)
{
    if (::flock(lock.handle(), LOCK_EX | LOCK_NB) != 0)
        return false;
    const QByteArray text = lock.read(serialLockMaxBytes);
    ::flock(lock.handle(), LOCK_UN);
    bool ok = false;
    const qint64 pid = text.left(text.indexOf('\n')).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
    return pid == QCoreApplication::applicationPid() || !processHoldsSerialDevice(pid, device);
}

// Removes the lock files of the port that are left behind. True when one was removed.
bool removeStaleSerialLock(const QString &name)
{
    const QString device = serialDevicePath(name);
    struct stat deviceInfo {};
    if (::stat(QFile::encodeName(device).constData(), &deviceInfo) != 0 || !S_ISCHR(deviceInfo.st_mode))
        return false;
    QString lockName = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    lockName.replace(QLatin1Char('/'), QLatin1Char('_'));
    lockName.prepend(QLatin1String("LCK.."));
    // Where the serial port library keeps its locks.
    QStringList folders{QStringLiteral("/var/lock"),        QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
                        QStringLiteral("/var/spool/uucp"),  QStringLiteral("/tmp"),       QStringLiteral("/var/tmp"),
                        QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock")};
    folders << QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    bool removed = false;
    for (const QString &folder : qAsConst(folders)) {
        const QString path = folder + QLatin1Char('/') + lockName;
        const QFileInfo info(path);
        if (!info.isFile() || info.lastModified().msecsTo(QDateTime::currentDateTime()) < serialLockSettleMs)
            continue;
        // As the library's own removal of a stale lock: two programs never remove it at once.
        QLockFile removing(path + QStringLiteral(".rmlock"));
        if (!removing.tryLock(0))
            continue;
        QFile lock(path);
        if (!lock.open(QIODevice::ReadOnly) || !serialLockLeftBehind(lock, deviceInfo.st_rdev))
            continue;
        lock.close();
        if (QFile::remove(path)) {
            removed = true;
            logWarning(QStringLiteral("serial port \"%1\": removed its lock %2, left behind by a program that ended "
                                      "without releasing the port")
                           .arg(name, path),
                       WEM_SENDER);
        }
    }
    return removed;
}

} // namespace

QSerialPort *SerialLine::open(const QString &name, QString *error)
{
    auto *port = new QSerialPort;
    port->setPortName(name);
    if (!setUp(port)) {
        if (error)
            *error = port->errorString();
        delete port;
        return nullptr;
    }
    return port;
}

bool SerialLine::setUp(QSerialPort *port)
{
    if (port->isOpen())
        port->close();
    if (!port->open(QIODevice::ReadWrite)
        && (port->error() != QSerialPort::PermissionError || !removeStaleSerialLock(port->portName())
            || !port->open(QIODevice::ReadWrite)))
        return false;
    const bool ok = port->setBaudRate(QSerialPort::Baud9600, QSerialPort::AllDirections)
                    && port->setDataBits(QSerialPort::Data8) && port->setParity(QSerialPort::NoParity)
                    && port->setStopBits(QSerialPort::OneStop) && port->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok)
        port->close();
    return ok;
}

void SerialLine::setInterrupt(const std::atomic_bool *flag)
{
    serialLineInterrupt = flag;
}

bool SerialLine::interrupted()
{
    return serialLineInterrupt && serialLineInterrupt->load();
}

void SerialLine::pause(int ms)
{
    if (ms <= 0 || interrupted())
        return;
    serialLinePaused += ms;
    if (WorkerThreads::onEventLoopThread())
        WemClock::sleepMs(ms);
    else
        WemClock::waitMs(ms, serialLineInterrupt);
}

bool SerialLine::waitForData(QSerialPort *port, int ms)
{
    if (port->bytesAvailable() > 0)
        return true;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (interrupted())
            return false;
        const qint64 left = ms - waited.elapsed();
        if (left <= 0)
            return false;
        if (port->waitForReadyRead(int(qMin<qint64>(left, serialLineSliceMs))))
            return true;
        if (port->error() != QSerialPort::NoError && port->error() != QSerialPort::TimeoutError)
            return false;
    }
}

bool SerialLine::send(QSerialPort *port, const QByteArray &bytes)
{
    port->flush();
    if (port->write(bytes) != bytes.size())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (port->bytesToWrite() > 0) {
        if (interrupted() || waited.elapsed() >= writeTimeoutMs)
            return false;
        if (!port->waitForBytesWritten(serialLineSliceMs) && port->error() != QSerialPort::NoError
            && port->error() != QSerialPort::TimeoutError)
            return false;
    }
    return true;
}

void SerialLine::drain(QSerialPort *port)
{
    port->clearError();
    port->readAll();
    port->clear(QSerialPort::Input);
}

qint64 SerialLine::pausedMs()
{
    return serialLinePaused.load();
}
