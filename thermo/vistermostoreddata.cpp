#include "thermo/vistermostoreddata.h"

#include "thermo/dptermodb.h"

VisTermoStoredData::VisTermoStoredData(QObject *parent)
    : QObject(parent)
    , m_query(defaultQuery())
{
}

QStringList VisTermoStoredData::defaultQuery()
{
    return {
        QStringLiteral("select * from "),
        QStringLiteral("  (select t.* from "),
        QStringLiteral("     ( select idpdv, min(dt) m "),
        QStringLiteral("       from temperature t "),
        QStringLiteral("       where t.dt >= '%1' "),
        QStringLiteral("       group by t.idpdv "),
        QStringLiteral("     ) y "),
        QStringLiteral("       left join temperature t "),
        QStringLiteral("       on (t.idpdv=y.idpdv) and (t.dt=y.m) "),
        QStringLiteral("  ) Z left join pdv X on (z.idpdv=X.id) "),
        QStringLiteral("order by name"),
    };
}

void VisTermoStoredData::setDataBase(const WemLink &link)
{
    if (link.object() != m_dataBaseLink.object())
        m_dataBaseLink = link;
}

void VisTermoStoredData::setQuery(const QStringList &lines)
{
    if (lines != m_query)
        m_query = lines;
}

QString VisTermoStoredData::statement(int *markers) const
{
    QString sql = m_query.join(QString()).simplified();
    // The quoted form first, so that the quotes go with the placeholder.
    const int quoted = sql.count(QStringLiteral("'%1'"));
    sql.replace(QStringLiteral("'%1'"), QStringLiteral("?"));
    const int bare = sql.count(QStringLiteral("%1"));
    sql.replace(QStringLiteral("%1"), QStringLiteral("?"));
    if (markers)
        *markers = quoted + bare;
    return sql;
}

void VisTermoStoredData::first(QString &errorString)
{
    m_database = qobject_cast<DpTermoDB *>(m_dataBaseLink.object());
    if (!m_database) {
        m_atEnd = true;
        return;
    }
    if (!m_database->isConnected()) {
        // Said, so that an empty page is never taken for an empty archive.
        errorString += QStringLiteral("Нет связи с базой данных термометрии \"%1\".").arg(m_database->objectName());
        m_atEnd = true;
        return;
    }
    int markers = 0;
    const QString sql = statement(&markers);
    // A moment not set reaches the query as NULL, which matches no row.
    QVariantList values;
    for (int i = 0; i < markers; ++i)
        values.append(m_moment.isValid() ? QVariant(m_moment) : QVariant());
    m_atEnd = !m_database->openDataSet(sql, values, &errorString);
}

bool VisTermoStoredData::next(QString &errorString)
{
    if (!m_database) {
        m_atEnd = true;
        return false;
    }
    const bool found = m_database->nextRecord(&errorString);
    m_atEnd = !found;
    return found;
}

bool VisTermoStoredData::eof(QString &)
{
    return m_atEnd;
}

QVariant VisTermoStoredData::value(const QString &fieldName, QString &errorString)
{
    if (m_atEnd)
        return QVariant();
    if (!m_database) {
        m_atEnd = true;
        return false;
    }
    return m_database->fieldValue(fieldName, &errorString);
}
