#pragma once

// A Firebird root of a test program's own: the system's plugins, messages and character
// sets, and a configuration whose network client takes the given port of this machine for
// Firebird's, the port an attach without a host falls back to when the embedded engine
// cannot open the file. The client reads the root (FIREBIRD) once, at the program's first
// Firebird call: use sets it before that.

#include <QDir>
#include <QFile>
#include <QString>

namespace fbclientroot {

// The system's Firebird 3 folder, or empty when there is none.
inline QString systemFolder()
{
    QString system;
    for (const QString &lib : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QFile::exists(QStringLiteral("/usr/lib/%1/firebird/3.0/plugins").arg(lib)))
            system = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(lib);
    }
    return system;
}

// Makes the root in the folder (empty or new) and sets FIREBIRD to it. Empty on success,
// else what failed.
inline QString use(const QString &root, quint16 port)
{
    const QString system = systemFolder();
    if (system.isEmpty())
        return QStringLiteral("no Firebird 3 under /usr/lib");
    if (!QDir().mkpath(root + QStringLiteral("/intl")))
        return QStringLiteral("cannot make %1/intl").arg(root);
    for (const char *name : {"plugins", "UDF", "firebird.msg", "plugins.conf"}) {
        const QString from = system + QLatin1Char('/') + QLatin1String(name);
        if (QFile::exists(from) && !QFile::link(from, root + QLatin1Char('/') + QLatin1String(name)))
            return QStringLiteral("cannot link %1").arg(from);
    }
    // The character sets module refuses to work through a link.
    for (const char *name : {"libfbintl.so", "fbintl.conf"}) {
        if (!QFile::copy(system + QStringLiteral("/intl/") + QLatin1String(name),
                         root + QStringLiteral("/intl/") + QLatin1String(name)))
            return QStringLiteral("cannot copy %1/intl/%2").arg(system, QLatin1String(name));
    }
    QFile conf(root + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1").arg(conf.fileName());
    conf.write(QStringLiteral("RemoteServicePort = %1\n").arg(port).toLatin1());
    conf.close();
    qputenv("FIREBIRD", QDir::toNativeSeparators(root).toUtf8());
    return QString();
}

} // namespace fbclientroot
