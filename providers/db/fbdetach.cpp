#include "providers/db/fbdetach.h"

#include "core/classlogger.h"
#include "core/workerthreads.h"
#include "providers/db/fb/exception.h"

#include <QCoreApplication>
#include <QMetaObject>

void detachOnWorker(IBPP::Database database, const QString &title, const QString &sender,
                    std::function<void()> release)
{
    if (database.isNull() && !release)
        return;
    WorkerThreads::start([database = std::move(database), title, sender, release = std::move(release)]() mutable {
        QString error;
        try {
            if (release)
                release();
            release = nullptr;
            if (!database.isNull() && database.connected())
                database.disconnect();
        } catch (const IBPP::Exception &e) {
            error = e.message();
        }
        database = IBPP::Database();
        if (error.isEmpty())
            return;
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [title, sender, error] { logError(QStringLiteral("%1\n%2").arg(title, error), sender); },
                                      Qt::QueuedConnection);
    });
}
