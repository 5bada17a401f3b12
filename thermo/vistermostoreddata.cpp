#include "thermo/vistermostoreddata.h"

#include "core/component.h"
#include "thermo/dptermodb.h"
#include "thermo/eqtermosk.h"

#include <QRegularExpression>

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
    Component *target = m_dataBaseLink.object();
    m_database = qobject_cast<DpTermoDB *>(target);
    if (!m_database) {
        // Said, as a missing field is: an archive without rows reads as "nothing stored".
        errorString += target ? QStringLiteral("Связь dataBase ведёт к \"%1\" (%2): это не база данных термометрии.")
                                    .arg(target->fullName(), QLatin1String(target->metaObject()->className()))
                              : QStringLiteral("Связь dataBase пуста: база данных термометрии не указана или удалена.");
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

void VisTermoStoredData::close()
{
    if (m_database)
        m_database->closeDataSet();
    m_atEnd = true;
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
    if (beyondSensorCount(fieldName))
        return QString();
    bool isNull = false;
    const int told = errorString.size();
    const QVariant value = m_database->fieldValue(fieldName, &errorString, &isNull);
    // A field the query lacks, or a read that failed: the report fails its run only on an
    // invalid value (the provider's empty text would print, and the run would pass).
    if (errorString.size() != told)
        return QVariant();
    // Shown empty, as a report prints a missing reading; an invalid value would fail it.
    return isNull ? QVariant(QString()) : value;
}

bool VisTermoStoredData::beyondSensorCount(const QString &fieldName)
{
    static const QRegularExpression sensorField(QStringLiteral("^T(\\d+)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = sensorField.match(fieldName);
    if (!match.hasMatch() || m_equipment.isEmpty())
        return false;
    // A query of the project's own may have no name column: that is no error of the field.
    QString ignored;
    const QString name = m_database->fieldValue(QStringLiteral("NAME"), &ignored).toString();
    if (name.isEmpty())
        return false;
    for (const WemLink &link : qAsConst(m_equipment)) {
        auto *silo = qobject_cast<EqTermoSK *>(link.object());
        const int count = silo ? silo->sensorCount(name) : -1;
        if (count >= 0)
            return match.captured(1).toInt() > count;
    }
    return false;
}
