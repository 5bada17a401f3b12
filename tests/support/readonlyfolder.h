#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>

// The folder read-only for this test program alone, as a run folder on a read-only file
// system is: a mount of its own over it, in a mount namespace of the program's own, which
// the calling thread and the threads it starts from now on share; the machine's mounts
// stay as they are. It takes the right to mount.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder)
        : m_folder(QFile::encodeName(folder))
    {
        if (::unshare(CLONE_NEWNS) != 0) {
            fail("unshare");
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            fail("private mounts");
        } else if (::mount(m_folder.constData(), m_folder.constData(), nullptr, MS_BIND, nullptr) != 0) {
            fail("bind");
        } else {
            m_mounted = true;
            if (::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                fail("read-only");
            else
                m_readOnly = true;
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool isReadOnly() const { return m_readOnly; }
    QString why() const { return m_why; }

private:
    void fail(const char *step) { m_why = QStringLiteral("%1: %2").arg(QLatin1String(step), qt_error_string(errno)); }

    QByteArray m_folder;
    bool m_mounted = false;
    bool m_readOnly = false;
    QString m_why;
};
