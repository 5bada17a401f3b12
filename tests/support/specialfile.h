#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// What stands where a reader expects a file, and is no regular file: a pipe, a device (the
// one of /dev/null, which gives nothing, or of /dev/zero, which never ends) or a folder.
//
// A device is a node of its own where the test may make one (as root), else a link to the
// system's. A writer at fault puts its file in place of what stands there, and through a
// link in place of the link's target: as root it would replace the system's device.
//
// Whoever opens a pipe waits for its other end. So that a reader at fault fails its test
// instead of holding it for ever, the other end is opened and closed again every
// releaseMs while the object lives: the open that waited goes on, and reads nothing
// (a writer that waited gets a broken pipe, which is then ignored). A reader that
// refuses the pipe never meets that; readersMet() counts the readers that did not.
class SpecialFile
{
public:
    enum Kind { Pipe, NullDevice, ZeroDevice, Folder };

    SpecialFile(const QString &path, Kind kind, int releaseMs = 2000)
        : m_path(path)
    {
        QFile::remove(path);
        switch (kind) {
        case Pipe:
            m_valid = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
            if (m_valid)
                m_releaser = std::thread([this, releaseMs] { releaseWaiters(releaseMs); });
            break;
        case NullDevice:
            m_valid = makeDevice(path, QStringLiteral("/dev/null"));
            break;
        case ZeroDevice:
            m_valid = makeDevice(path, QStringLiteral("/dev/zero"));
            break;
        case Folder:
            m_valid = QDir().mkpath(path);
            break;
        }
    }

    ~SpecialFile()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_releaser.joinable())
            m_releaser.join();
        if (!QFile::remove(m_path))
            QDir(m_path).removeRecursively();
    }

    SpecialFile(const SpecialFile &) = delete;
    SpecialFile &operator=(const SpecialFile &) = delete;

    bool isValid() const { return m_valid; }
    // How often a reader was found at the pipe, waiting for its other end or reading
    // after it came: never, for readers that refuse it.
    int readersMet() const { return m_readersMet; }

private:
    static bool makeDevice(const QString &path, const QString &system)
    {
        struct stat device;
        if (::stat(QFile::encodeName(system).constData(), &device) == 0 && S_ISCHR(device.st_mode)
            && ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, device.st_rdev) == 0)
            return true;
        return QFile::link(system, path);
    }

    void releaseWaiters(int releaseMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(releaseMs), [this] { return m_stop; })) {
            std::signal(SIGPIPE, SIG_IGN);
            const QByteArray path = QFile::encodeName(m_path);
            // A writer's end opens without waiting only while a reader holds the pipe,
            // and ends the wait of that reader.
            int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ++m_readersMet;
                ::close(fd);
            }
            // A reader's end never waits, and ends the wait of a writer.
            fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }

    QString m_path;
    bool m_valid = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<int> m_readersMet{0};
    std::thread m_releaser;
};
