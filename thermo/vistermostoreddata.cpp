#include "thermo/vistermostoreddata.h"

#include "core/component.h"
#include "core/workerthreads.h"
#include "core/filetext.h"
#include "thermo/dptermodb.h"
#include "thermo/eqtermosk.h"

#include <QRegularExpression>

namespace {

// Rows of a megabyte or more go off the GUI thread, as a report's SQL rows do.
constexpr qint64 releasedOffThreadBytes = qint64(1) << 20;

} // namespace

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

void VisTermoStoredData::setReadBound(const QString &dataSetName, const RpReadBound &bound)
{
    m_dataSetName = dataSetName;
    m_bound = bound;
}

void VisTermoStoredData::takeRows(TermoDataSet rows)
{
    std::swap(rows, m_rows);
    // Hundreds of thousands of rows hold the thread that frees them for a good part of a
    // second.
    if (rows.heldBytes() >= releasedOffThreadBytes)
        WorkerThreads::start([held = std::move(rows)] {});
}

void VisTermoStoredData::load(std::function<void()> done)
{
    const quint64 load = ++m_loads;
    m_loading = true;
    takeRows(TermoDataSet());
    m_atEnd = true;
    Component *target = m_dataBaseLink.object();
    auto *database = qobject_cast<DpTermoDB *>(target);
    if (!database) {
        // Said, as a missing field is: an archive without rows reads as "nothing stored".
        failLoad(target ? QStringLiteral("Связь dataBase ведёт к \"%1\" (%2): это не база данных термометрии.")
                              .arg(filetext::cut(target->fullName()), QLatin1String(target->metaObject()->className()))
                        : QStringLiteral("Связь dataBase пуста: база данных термометрии не указана или удалена."),
                 done);
        return;
    }
    // Said, so that an empty page is never taken for an empty archive.
    const QString notConnected =
        QStringLiteral("Нет связи с базой данных термометрии \"%1\".").arg(filetext::cut(database->objectName()));
    if (!database->isConnected()) {
        failLoad(notConnected, done);
        return;
    }
    int markers = 0;
    const QString sql = statement(&markers);
    // A moment not set reaches the query as NULL, which matches no row.
    QVariantList values;
    for (int i = 0; i < markers; ++i)
        values.append(m_moment.isValid() ? QVariant(m_moment) : QVariant());
    const QString name = filetext::cut(database->objectName());
    const QString where = filetext::cut(database->host().isEmpty()
                                            ? database->dataBase()
                                            : database->host() + QLatin1Char(':') + database->dataBase());
    const RpReadBound bound = m_bound.value_or(RpReadBound());
    const bool asked = database->readDataSet(
        this, sql, values, bound,
        [this, load, done, name, where, bound](bool answered, bool ok, const TermoDataSet &rows, const QString &error) {
            if (load != m_loads)
                return;
            m_loading = false;
            takeRows(rows);
            if (!answered)
                m_loadError = QStringLiteral("База данных термометрии \"%1\" (%2) не отвечает.\n%3").arg(name, where, error);
            else if (!ok)
                m_loadError = QStringLiteral("Ошибка открытия набора данных.\n%1").arg(error);
            else if (!rows.failure().isEmpty())
                m_loadError = bound.notReadRefusal(m_dataSetName, rows.failure());
            else if (const std::optional<RpReadBound::Passed> passed = rows.passed())
                m_loadError = bound.refusal(*passed, m_dataSetName,
                                            QStringLiteral("Ограничьте выборку запроса архива термометрии."));
            else
                m_loadError.clear();
            if (done)
                done();
        });
    if (!asked)
        failLoad(notConnected, done);
}

void VisTermoStoredData::failLoad(const QString &reason, const std::function<void()> &done)
{
    const quint64 load = m_loads;
    QMetaObject::invokeMethod(
        this,
        [this, load, reason, done] {
            if (load != m_loads)
                return;
            m_loading = false;
            m_loadError = reason;
            if (done)
                done();
        },
        Qt::QueuedConnection);
}

void VisTermoStoredData::first(QString &errorString)
{
    m_row = 0;
    if (m_loading || !m_loadError.isEmpty()) {
        errorString += m_loading ? QStringLiteral("Архив термометрии ещё читается.") : m_loadError;
        m_atEnd = true;
        return;
    }
    m_atEnd = m_rows.rowCount() == 0;
}

bool VisTermoStoredData::next(QString &)
{
    if (m_atEnd)
        return false;
    ++m_row;
    m_atEnd = m_row >= m_rows.rowCount();
    return !m_atEnd;
}

void VisTermoStoredData::close()
{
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
    if (beyondSensorCount(fieldName))
        return QString();
    bool isNull = false;
    const int told = errorString.size();
    const QVariant value = m_rows.value(m_row, fieldName, &errorString, &isNull);
    // A field the query lacks: the report fails its run only on an invalid value (the
    // empty text would print, and the run would pass).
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
    const QString name = m_rows.value(m_row, QStringLiteral("NAME"), &ignored).toString();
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
