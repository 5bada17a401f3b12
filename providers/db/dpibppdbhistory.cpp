// Tag history of DpIBPPDB: archived values of one tag from the tag-archive database,
// on the provider's own attachment (GUI thread) or on a reader's (a worker thread).

#include "providers/db/dpibppdb.h"

#include "core/classlogger.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/localtimeepoch.h"
#include "providers/db/sqlidentifier.h"
#include "providers/db/stationdblogin.h"

#include <algorithm>

namespace {

const QString senderGetTagHistory = QStringLiteral("DpIBPPDB::getTagHistory");
const QString senderHistoryReader = QStringLiteral("DpIBPPDB::historyReader");

struct ArchiveColumn
{
    QString table;
    int column = 0;
};

// Reads the tag's rows of every archive that keeps it into values (emptied first), in
// time order, on a started transaction. Throws IBPP::Exception on a driver failure or
// when TAGLIST names an archive column that cannot be used.
void readArchivedTag(IBPP::Statement &statement, const QString &tagName, const QDateTime &from,
                     const QDateTime &to, QVector<TagHistoryPoint> &values)
{
    values.clear();
    const IBPP::Timestamp lower = IBPP::Timestamp::fromQDateTime(from);
    const IBPP::Timestamp upper = IBPP::Timestamp::fromQDateTime(to);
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
        archiveStatement.prepare(QStringLiteral("SELECT REC, DT, T%1 AS V FROM %2 WHERE DT BETWEEN ? AND ? ORDER BY DT")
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
            values.append(TagHistoryPoint(epoch.seconds(time.date().toQDate(), time.time().toQTime()), value));
        }
        archiveStatement.close();
    }
    // A tag kept in several archives still comes as one line in time; from one archive
    // it comes sorted already, which one pass tells.
    const auto earlier = [](const TagHistoryPoint &a, const TagHistoryPoint &b) { return a.x() < b.x(); };
    if (!std::is_sorted(values.cbegin(), values.cend(), earlier))
        std::stable_sort(values.begin(), values.end(), earlier);
}

// A reader on an attachment of its own, made at its first read on the worker and kept
// for the next ones; a failed read drops it, so that the next read attaches anew.
class DpIBPPDBHistoryReader : public TagHistoryReader
{
public:
    DpIBPPDBHistoryReader(const QString &host, const QString &path, const QString &user, const QString &password)
        : m_host(host)
        , m_path(path)
        , m_user(user)
        , m_password(password)
    {
    }

    bool read(const QString &tagName, const QDateTime &from, const QDateTime &to,
              QVector<TagHistoryPoint> &values) override
    {
        values.clear();
        try {
            if (m_database.isNull() || !m_database.connected()) {
                m_database = IBPP::Database(m_host, m_path, m_user, m_password, QString(), QStringLiteral("WIN1251"));
                m_database.connect();
            }
            IBPP::Transaction transaction(m_database, IBPP::AccessMode::Read,
                                          IBPP::Isolation::ReadCommittedNoRecordVersion,
                                          IBPP::LockResolution::NoWait);
            transaction.start();
            IBPP::Statement statement(m_database, transaction);
            readArchivedTag(statement, tagName, from, to, values);
            transaction.commit();
            return true;
        } catch (const IBPP::Exception &e) {
            values.clear();
            m_database = IBPP::Database();
            logError(QStringLiteral("База тегов.\nОшибка выполнения запроса.\n %1").arg(e.message()),
                     senderHistoryReader);
            return false;
        }
    }

private:
    QString m_host;
    QString m_path;
    QString m_user;
    QString m_password;
    IBPP::Database m_database;
};

} // namespace

bool DpIBPPDB::getTagHistory(const QString &tagName, const QDateTime &from, const QDateTime &to,
                             QVector<TagHistoryPoint> &values)
{
    if (!guard(Db::Tags, senderGetTagHistory))
        return false;
    values.clear();
    return runQuery(
        Db::Tags, senderGetTagHistory, QueryOptions(),
        [&](IBPP::Statement &statement) {
            readArchivedTag(statement, tagName, from, to, values);
            return true;
        },
        [&] { values.clear(); });
}

std::shared_ptr<TagHistoryReader> DpIBPPDB::historyReader()
{
    // The reader attaches where the provider is attached now; it carries the login, as
    // the provider does, and hands it to nothing but the client library.
    if (!isConnected(Db::Tags))
        return nullptr;
    const StationDbLogin login = StationDbLogin::resolve(m_dbUserName, m_dbPassword);
    return std::make_shared<DpIBPPDBHistoryReader>(m_host, tagsDb.path(), login.user, login.password);
}
