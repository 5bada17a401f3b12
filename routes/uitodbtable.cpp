/*
 * Runs SQL for the route tables. runJob queues work on the provider, counts it until the answer
 * comes and passes the outcome on, while the two free functions run one statement directly and
 * release the row chains the query filled.
 */
#include "routes/uitodbtable.h"

#include "core/wemmodal.h"
#include "routes/columnnode.h"
#include "routes/idataprovider.h"
#include "routes/routestrace.h"

bool loadRouteRecords(IDataProvider *provider, RouteRecordList &target, const char *sql,
                      const QVariantList &parameters, int ownerId)
{
    if (!provider)
        return false;
    QList<ColumnNode *> rows;
    if (!provider->query(QString::fromLatin1(sql), false, rows, parameters)) {
        releaseColumnChains(rows);
        return false;
    }
    // Built apart from target, which is replaced only once every row is converted.
    RouteRecordList fresh;
    fresh.reserve(rows.size());
    for (const ColumnNode *row : qAsConst(rows))
        fresh.append(new StructRoots(StructRoots::fromRow(row, ownerId)));
    releaseColumnChains(rows);
    replaceRouteRecords(target, fresh);
    return true;
}

UIToDBTable::UIToDBTable(std::shared_ptr<IDataProvider> provider)
    : QObject(nullptr), m_provider(std::move(provider))
{
}

UIToDBTable::~UIToDBTable() = default;

QString UIToDBTable::askRouteName(const QString &defaultText)
{
    bool ok = false;
    const QString text = WemModal::getText(nullptr, QStringLiteral("QInputDialog::getText()"),
                                           QStringLiteral("Название маршрута: "), defaultText, &ok);
    // Cancel and an empty entry both give a null string, so callers cannot tell them apart.
    return ok && !text.isEmpty() ? text : QString();
}

QString UIToDBTable::notAnsweredText(const QString &reason)
{
    return QStringLiteral("База маршрутов не отвечает: %1").arg(reason);
}

void UIToDBTable::runJob(IDataProvider::Job job, JobDone done)
{
    // Without a provider the job is dropped: done is not called and notAnswered is not emitted.
    if (!m_provider)
        return;
    ++m_jobs;
    m_provider->submit(this, std::move(job), [this, done = std::move(done)](bool answered, bool ok, const QString &error) {
        // Lowered before the signal and done, so isBusy there no longer counts this job; with two
        // under way it stays true after the first answer.
        --m_jobs;
        if (!answered) {
            RoutesTrace::err(notAnsweredText(error));
            emit notAnswered(notAnsweredText(error));
        }
        if (done)
            done(answered, answered && ok);
    });
}

bool executeRouteStatement(IDataProvider *provider, const char *sql, const QVariantList &parameters)
{
    if (!provider)
        return false;
    // query takes a row list even here; whatever it holds is released, on failure too.
    QList<ColumnNode *> none;
    const bool ok = provider->query(QString::fromLatin1(sql), true, none, parameters);
    releaseColumnChains(none);
    return ok;
}
