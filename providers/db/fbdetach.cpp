/*
 * Disconnects a database handle and destroys everything that depends on it, on the spot or on a
 * worker. Both entry points go through letGo, which packs the handle, the release callback and the
 * log texts into one piece of work and differs between them only in how it treats a handle without
 * a server name. A driver error travels back as a queued call to the application object.
 */
#include "providers/db/fbdetach.h"

#include "core/classlogger.h"
#include "core/workerthreads.h"
#include "providers/db/fb/exception.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

void letGo(IBPP::Database database, const QString &title, const QString &sender, std::function<void()> release,
           bool embeddedAtOnce)
{
    if (database.isNull() && !release)
        return;
    // Must be worked out before the lambda below moves the handle away.
    const bool atOnce = embeddedAtOnce && !database.isNull() && database.server().isEmpty();
    auto work = [database = std::move(database), title, sender, release = std::move(release)]() mutable {
        QString error;
        try {
            if (release)
                release();
            // Destroys what the callback captured while the attachment is still connected.
            release = nullptr;
            if (!database.isNull() && database.connected())
                database.disconnect();
        } catch (const IBPP::Exception &e) {
            error = e.message();
        }
        database = IBPP::Database();
        if (error.isEmpty())
            return;
        // Once the application object is gone there is no thread to log on, and the message is
        // dropped.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [title, sender, error] { logError(QStringLiteral("%1\n%2").arg(title, error), sender); },
                                      Qt::QueuedConnection);
    };
    // The embedded engine has no server to wait for, and its file stays locked for every
    // other process until the detach: that one goes at once.
    if (atOnce) {
        work();
        return;
    }
    WorkerThreads::start(std::move(work));
}

} // namespace

void releaseAttachment(IBPP::Database database, const QString &title, const QString &sender,
                       std::function<void()> release)
{
    letGo(std::move(database), title, sender, std::move(release), true);
}

void releaseAttachmentOffThread(IBPP::Database database, const QString &title, const QString &sender)
{
    letGo(std::move(database), title, sender, {}, false);
}
