/*
 * Runs a store's job queued on the context's thread and answers right after it, so submit itself
 * returns before either happens.
 */
#include "users/iwemuserex.h"

#include <QObject>
#include <QPointer>

void IWemUserEx::submit(QObject *context, Job job, Done done)
{
    if (!context)
        return;
    // A store that is a component may go before the event loop comes back.
    const QPointer<QObject> storeObject(dynamic_cast<QObject *>(this));
    // Without this a store that is no QObject would look already destroyed, its null pointer
    // reading the same.
    const bool guarded = !storeObject.isNull();
    QMetaObject::invokeMethod(
        context,
        [this, storeObject, guarded, job = std::move(job), done = std::move(done)] {
            if (guarded && !storeObject) {
                if (done)
                    done(false, false, QStringLiteral("Хранилище пользователей закрыто."));
                return;
            }
            const bool ok = job ? job(*this) : false;
            if (done)
                done(true, ok, QString());
        },
        Qt::QueuedConnection);
}
