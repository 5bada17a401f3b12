// Tag history of DpFirebirdDB: archived values of one tag from the tag archive.

#include "providers/db/dpfirebirddb.h"

#include "providers/db/archivereader.h"
#include "providers/db/localtimeepoch.h"
#include "providers/db/sqlidentifier.h"
#include "providers/db/stationdblogin.h"

#include <QSqlQuery>
#include <QVariant>

#include <memory>

namespace {

// What the worker read of a tag's archive, and what it found wrong.
struct DpFirebirdDBHistoryRead
{
    QVector<TagHistoryPoint> values;
    // The fault text when it failed; a query fault unless only the archive was missing.
    QString fault;
    bool queryFault = true;
};

} // namespace

bool DpFirebirdDB::getTagHistory(const QString &tagName, const QDateTime &from, const QDateTime &to,
                                 QVector<TagHistoryPoint> &values)
{
    const QString connectionText = QStringLiteral(" невозможно установить соединение c \n базой тэгов");
    queryFault = false;
    values.clear();
    if (!isActive(Db::Tags)) {
        lastError = connectionText;
        return false;
    }
    auto read = std::make_shared<DpFirebirdDBHistoryRead>();
    const QtSqlWorker::Work work = [tagName, from, to, connectionText, read](QtSqlWorker::Session &session) {
        QSqlQuery query(session.database());
        read->fault = connectionText;
        if (!session.run(query,
                         QStringLiteral("SELECT ARCLIST.ARCNAME, TAGLIST.IDTAG FROM TAGLIST LEFT JOIN ARCLIST "
                                        "ON ARCLIST.IDARC = TAGLIST.IDARC WHERE TAGLIST.TAGNAME = ?"),
                         {tagName}))
            return QVariant(false);
        if (!session.next(query)) {
            if (!session.readFailed(query)) {
                read->fault = QStringLiteral("не найден архив...");
                read->queryFault = false;
            }
            return QVariant(false);
        }
        // A tag kept in several archives is read from the first one.
        const QString table = query.value(0).toString().trimmed();
        const QVariant idTag = query.value(1);
        bool isNumber = false;
        const int column = idTag.toInt(&isNumber);
        const bool columnKnown = isNumber && !idTag.isNull();
        query.finish();
        read->fault = QStringLiteral(" ошибка запроса значений");
        // Both come from the database and become part of the statement.
        if (!isPlainSqlIdentifier(table) || !columnKnown || column < 0)
            return QVariant(false);
        if (!session.run(query,
                         // The time as local milliseconds since 1970: the driver would make a
                         // local date and time of each row at the price of a zone look-up.
                         QStringLiteral("SELECT REC, DATEDIFF(MILLISECOND FROM TIMESTAMP '1970-01-01 00:00:00' TO DT), "
                                        "T%1 AS V FROM %2 WHERE DT BETWEEN ? AND ? ORDER BY DT")
                             .arg(column)
                             .arg(table),
                         {from, to}))
            return QVariant(false);
        // An empty value carries the last one on, as the trend would draw it.
        double previous = 0;
        LocalTimeEpoch epoch;
        while (session.next(query)) {
            const QVariant time = query.value(1);
            if (time.isNull())
                continue;
            const QVariant value = query.value(2);
            if (!value.isNull())
                previous = value.toDouble();
            read->values.append(TagHistoryPoint(epoch.secondsOfLocal(time.toLongLong()), previous));
        }
        if (session.readFailed(query)) {
            read->values.clear();
            return QVariant(false);
        }
        return QVariant(true);
    };
    const Ran ran = runWaiting(Db::Tags, QStringLiteral("DpFirebirdDB::getTagHistory"), work);
    if (ran == Ran::Failed) {
        // Not attached any more, or a statement failed.
        lastError = read->fault.isEmpty() ? connectionText : read->fault;
        queryFault = read->queryFault;
    }
    if (ran != Ran::Done)
        return false;
    values = read->values;
    return true;
}

std::shared_ptr<TagHistoryReader> DpFirebirdDB::historyReader()
{
    if (!isActive(Db::Tags))
        return nullptr;
    // Attached as the provider's own attach is, the login handed to the client library only.
    const StationDbLogin credentials = login();
    return std::make_shared<ArchiveReader>(m_host, m_tagsPath, credentials.user, credentials.password, QString(),
                                           ArchiveReader::Archives::First,
                                           QStringLiteral("DpFirebirdDB::historyReader"), m_archiveUnreachable);
}
