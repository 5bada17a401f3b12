#include "routes/uitodbtable.h"

#include "core/wemmodal.h"
#include "routes/columnnode.h"
#include "routes/idataprovider.h"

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
    return ok && !text.isEmpty() ? text : QString();
}

bool UIToDBTable::loadRecords(RouteRecordList &target, const char *sql, const QVariantList &parameters, int ownerId)
{
    return loadRouteRecords(m_provider.get(), target, sql, parameters, ownerId);
}

bool UIToDBTable::execute(const char *sql, const QVariantList &parameters)
{
    if (!m_provider)
        return false;
    QList<ColumnNode *> none;
    const bool ok = m_provider->query(QString::fromLatin1(sql), true, none, parameters);
    releaseColumnChains(none);
    return ok;
}
