#pragma once

// What the code under test writes to the process's standard output while the capture
// lives (the trace lines some controllers and providers write).

#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

class StdoutCapture
{
public:
    StdoutCapture()
    {
        m_file.open();
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~StdoutCapture() { restore(); }
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Ends the capture and gives what was written, read as UTF-8.
    QString text()
    {
        restore();
        QFile written(m_file.fileName());
        written.open(QIODevice::ReadOnly);
        return QString::fromUtf8(written.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};
