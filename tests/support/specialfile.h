#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// What stands where a reader expects a file, and is no regular file: a pipe, a device (a
// link to /dev/null, which gives nothing, or to /dev/zero, which never ends) or a folder.
//
// Whoever opens a pipe waits for its other end. So that a reader at fault fails its test
// instead of holding it for ever, the other end is opened and closed again every
// releaseMs while the object lives: the open that waited goes on, and reads nothing
// (a writer that waited gets a broken pipe, which is then ignored). A reader that
// refuses the pipe never meets that.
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
            m_valid = QFile::link(QStringLiteral("/dev/null"), path);
            break;
        case ZeroDevice:
            m_valid = QFile::link(QStringLiteral("/dev/zero"), path);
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

private:
    void releaseWaiters(int releaseMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(releaseMs), [this] { return m_stop; })) {
            std::signal(SIGPIPE, SIG_IGN);
            // Both ends at once: never waits, and ends the wait of a reader or a writer.
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }

    QString m_path;
    bool m_valid = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_releaser;
};
