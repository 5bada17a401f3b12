// Tag history of DpIBPPDB: archived values of one tag from the tag-archive database.

#include "providers/db/dpibppdb.h"

#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/localtimeepoch.h"
#include "providers/db/sqlidentifier.h"

#include <algorithm>

namespace {

const QString senderGetTagHistory = QStringLiteral("DpIBPPDB::getTagHistory");

struct ArchiveColumn
{
    QString table;
    int column = 0;
};

} // namespace

bool DpIBPPDB::getTagHistory(const QString &tagName, const QDateTime &from, const QDateTime &to,
                             QVector<TagHistoryPoint> &values)
{
    if (!guard(Db::Tags, senderGetTagHistory))
        return false;
    values.clear();
    const IBPP::Timestamp lower = IBPP::Timestamp::fromQDateTime(from);
    const IBPP::Timestamp upper = IBPP::Timestamp::fromQDateTime(to);
    const bool read = runQuery(
        Db::Tags, senderGetTagHistory, QueryOptions(),
        [&](IBPP::Statement &statement) {
            statement.prepare(QStringLiteral("SELECT TAGLIST.IDTAG, ARCLIST.ARCNAME FROM TAGLIST "
                                             "LEFT JOIN ARCLIST ON ARCLIST.IDARC = TAGLIST.IDARC "
                                             "WHERE TAGLIST.TAGNAME = ?"));
            statement.set(1, tagName);
            statement.execute();
            QList<ArchiveColumn> archives;
            while (statement.fetch()) {
                ArchiveColumn archive;
                archive.column = -1;
                statement.get(1, archive.column);
                statement.get(2, archive.table);
                archive.table = archive.table.trimmed();
                archives.append(archive);
            }
            statement.close();

            IBPP::Statement archiveStatement(statement.database(), statement.transaction());
            double previous = 0;
            LocalTimeEpoch epoch;
            for (const ArchiveColumn &archive : qAsConst(archives)) {
                if (!isPlainSqlIdentifier(archive.table) || archive.column < 0)
                    throw IBPP::Exception(senderGetTagHistory,
                                          QStringLiteral("TAGLIST names no usable archive column: table \"%1\", "
                                                         "column %2")
                                              .arg(archive.table)
                                              .arg(archive.column));
                archiveStatement.prepare(
                    QStringLiteral("SELECT REC, DT, T%1 AS V FROM %2 WHERE DT BETWEEN ? AND ? ORDER BY DT")
                        .arg(archive.column)
                        .arg(archive.table));
                archiveStatement.set(1, lower);
                archiveStatement.set(2, upper);
                archiveStatement.execute();
                while (archiveStatement.fetch()) {
                    IBPP::Timestamp time;
                    if (!archiveStatement.get(2, time))
                        continue;
                    // An empty value carries the last one on, as the trend would draw it.
                    double value = previous;
                    archiveStatement.get(3, value);
                    previous = value;
                    values.append(TagHistoryPoint(
                        epoch.seconds(time.date().toQDate(), time.time().toQTime()), value));
                }
                archiveStatement.close();
            }
            // A tag kept in several archives still comes as one line in time.
            std::stable_sort(values.begin(), values.end(),
                             [](const TagHistoryPoint &a, const TagHistoryPoint &b) { return a.x() < b.x(); });
            return true;
        },
        [&] { values.clear(); });
    return read;
}
