#pragma once

// The floor of the database benchmarks: isql-fb running the same statements on the same
// embedded database, as a whole program run (start, attach, the statements, output to
// /dev/null).

#include "core/cp1251.h"
#include "core/workerthreads.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>

#include <cstdio>

// One isql-fb run of the script (written in WIN1251 to folder/bench.sql after the attach
// as SYSDBA), its output thrown away; the wall time in seconds, or -1 when it failed.
inline double runBenchIsql(const QString &folder, const QString &database, const QString &script)
{
    // The embedded engine gives a database to one process at a time, and this one lets
    // attachments go on workers too (the Qt driver's connections close on theirs): those
    // must have ended before isql-fb attaches.
    if (!WorkerThreads::waitForAll(60000)) {
        std::fprintf(stderr, "isql-fb: the benchmark still holds a database\n");
        return -1;
    }
    const QString file = folder + QStringLiteral("/bench.sql");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    out.write(toCp1251(QStringLiteral("SET NAMES WIN1251;\nCONNECT '%1' USER 'SYSDBA';\n").arg(database) + script));
    out.close();
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), file});
    if (!isql.waitForFinished(600000) || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0) {
        std::fprintf(stderr, "isql-fb: %s\n", isql.readAllStandardError().constData());
        return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}
