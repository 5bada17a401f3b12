#pragma once

#include <QFile>
#include <QtGlobal>

// The bytes the calling thread has read through read() and its kin since it began, as the
// system counts them (rchar of /proc/thread-self/io): what a step read on this thread,
// whatever else the machine runs meanwhile. -1 where the system does not tell. Reading the
// count adds the hundred bytes or so of the count itself.
inline qint64 threadReadBytes()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = io.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("rchar:"))
            continue;
        bool isNumber = false;
        const qint64 bytes = line.mid(6).trimmed().toLongLong(&isNumber);
        return isNumber ? bytes : -1;
    }
    return -1;
}
