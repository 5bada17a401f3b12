#pragma once

#include <QFile>
#include <QtGlobal>

// The bytes read through read() and its kin as the system counts them (rchar of the io
// file of /proc): what a step read, whatever else the machine runs meanwhile. -1 where
// the system does not tell. Reading the count adds the hundred bytes or so of the count
// itself.
inline qint64 readBytesCounted(const QString &ioFile)
{
    QFile io(ioFile);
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

// What the calling thread has read since it began.
inline qint64 threadReadBytes()
{
    return readBytesCounted(QStringLiteral("/proc/thread-self/io"));
}

// What the whole test program has read since it began, its workers that have ended
// included.
inline qint64 processReadBytes()
{
    return readBytesCounted(QStringLiteral("/proc/self/io"));
}
