#pragma once

// The production database of the benchmarks, made afresh from our schema at every run in
// a folder of the working folder (WEM_BENCH_DATA overrides it) and filled by the caller.

#include "providers/db/fb/database.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "tools/fbcreatedb/fbschemascript.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <functional>

inline QString benchProductionDbPath(const QString &defaultFolder)
{
    const QString folder = qEnvironmentVariable("WEM_BENCH_DATA", defaultFolder);
    QDir().mkpath(folder);
    return QDir(folder).absoluteFilePath(QStringLiteral("production.fdb"));
}

inline IBPP::Database benchProductionDb(const QString &path)
{
    return IBPP::Database(QString(), path, QStringLiteral("SYSDBA"), QString(), QString(),
                          QStringLiteral("WIN1251"));
}

// Makes the database at path anew and runs fill in one transaction; false with the reason.
inline bool makeBenchProductionDb(const QString &path, const std::function<void(IBPP::Statement &)> &fill,
                                  QString &error)
{
    QFile::remove(path);
    IBPP::Database db = benchProductionDb(path);
    if (!FbSchemaScript::createDatabase(db, {QStringLiteral(WEM_SOURCE_DIR "/providers/db/schema/production.sql")},
                                        error))
        return false;
    try {
        db.connect();
        IBPP::Transaction tr(db);
        tr.start();
        IBPP::Statement st(db, tr);
        fill(st);
        tr.commit();
        db.disconnect();
    } catch (const IBPP::Exception &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}
