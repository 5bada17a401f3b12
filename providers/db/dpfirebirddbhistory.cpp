// Tag history of DpFirebirdDB: archived values of one tag from the tag archive.

#include "providers/db/dpfirebirddb.h"

#include "providers/db/archivereader.h"
#include "providers/db/localtimeepoch.h"
#include "providers/db/sqlidentifier.h"
#include "providers/db/stationdblogin.h"

#include <QSqlQuery>
#include <QVariant>

bool DpFirebirdDB::getTagHistory(const QString &tagName, const QDateTime &from, const QDateTime &to,
                                 QVector<TagHistoryPoint> &values)
{
    const QString connectionText = QStringLiteral(" невозможно установить соединение c \n базой тэгов");
    queryFault = false;
    values.clear();
    auto query = queryOn(Db::Tags);
    if (!query) {
        lastError = connectionText;
        return false;
    }
    if (!run(*query,
             QStringLiteral("SELECT ARCLIST.ARCNAME, TAGLIST.IDTAG FROM TAGLIST "
                            "LEFT JOIN ARCLIST ON ARCLIST.IDARC = TAGLIST.IDARC WHERE TAGLIST.TAGNAME = ?"),
             {tagName})) {
        setQueryFault(connectionText);
        return false;
    }
    if (!query->next()) {
        if (readFailed(*query))
            setQueryFault(connectionText);
        else
            lastError = QStringLiteral("не найден архив...");
        return false;
    }
    // A tag kept in several archives is read from the first one.
    const QString table = query->value(0).toString().trimmed();
    const QVariant idTag = query->value(1);
    bool isNumber = false;
    const int column = idTag.toInt(&isNumber);
    const bool columnKnown = isNumber && !idTag.isNull();
    query->finish();
    // Both come from the database and become part of the statement.
    if (!isPlainSqlIdentifier(table) || !columnKnown || column < 0) {
        setQueryFault(QStringLiteral(" ошибка запроса значений"));
        return false;
    }
    if (!run(*query,
             // The time as local milliseconds since 1970: the driver would make a local date
             // and time of each row at the price of a zone look-up.
             QStringLiteral("SELECT REC, DATEDIFF(MILLISECOND FROM TIMESTAMP '1970-01-01 00:00:00' TO DT), T%1 AS V "
                            "FROM %2 WHERE DT BETWEEN ? AND ? ORDER BY DT")
                 .arg(column)
                 .arg(table),
             {from, to})) {
        setQueryFault(QStringLiteral(" ошибка запроса значений"));
        return false;
    }
    // An empty value carries the last one on, as the trend would draw it.
    double previous = 0;
    LocalTimeEpoch epoch;
    while (query->next()) {
        const QVariant time = query->value(1);
        if (time.isNull())
            continue;
        const QVariant value = query->value(2);
        if (!value.isNull())
            previous = value.toDouble();
        values.append(TagHistoryPoint(epoch.secondsOfLocal(time.toLongLong()), previous));
    }
    if (readFailed(*query)) {
        values.clear();
        setQueryFault(QStringLiteral(" ошибка запроса значений"));
        return false;
    }
    return true;
}

std::shared_ptr<TagHistoryReader> DpFirebirdDB::historyReader()
{
    if (!isActive(m_tagsDb))
        return nullptr;
    // Attached as the provider's own attach is, the login handed to the client library only.
    const StationDbLogin login =
        StationDbLogin::resolve(m_dbUserName, m_dbPassword, StationDbLogin{defaultUser(), defaultPassword()});
    return std::make_shared<ArchiveReader>(m_host, m_tagsDb.databaseName(), login.user, login.password, QString(),
                                           ArchiveReader::Archives::First,
                                           QStringLiteral("DpFirebirdDB::historyReader"));
}
