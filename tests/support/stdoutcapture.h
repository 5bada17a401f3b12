#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// What the process writes to its standard output while the capture lives (trace lines
// of code that writes to stdout rather than to the log); or to its standard error, given
// STDERR_FILENO.
class StdoutCapture
{
public:
    explicit StdoutCapture(int fd = STDOUT_FILENO)
        : m_fd(fd)
    {
        m_file.open();
        flush();
        m_saved = ::dup(m_fd);
        ::dup2(m_file.handle(), m_fd);
    }
    ~StdoutCapture() { restore(); }
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Ends the capture and gives what was written.
    QString text() { return QString::fromUtf8(bytes()); }
    // The same, as the bytes written.
    QByteArray bytes()
    {
        restore();
        QFile written(m_file.fileName());
        if (!written.open(QIODevice::ReadOnly))
            return QByteArray();
        return written.readAll();
    }

private:
    void flush() const { std::fflush(m_fd == STDERR_FILENO ? stderr : stdout); }
    void restore()
    {
        if (m_saved < 0)
            return;
        flush();
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
        m_saved = -1;
    }
    int m_fd;
    QTemporaryFile m_file;
    int m_saved = -1;
};
