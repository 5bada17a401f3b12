/*
 * Reads a tag's history from its archive tables over an attachment that read() opens when needed
 * and keeps between calls. read() puts one read-only transaction around readArchivedTag(), which
 * first looks up the table and column of the tag's archives and then selects the points from them.
 * A driver failure in either step ends in read(), which drops the attachment, so that the next
 * call connects anew, and reports to the shared fault episode. The destructor gives the attachment
 * to releaseAttachment() when it runs on the event loop thread.
 */
#include "providers/db/archivereader.h"

#include "core/classlogger.h"
#include "core/workerthreads.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fbattacher.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/fbdetach.h"
#include "providers/db/localtimeepoch.h"
#include "providers/db/sqlidentifier.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace {

const QString archiveTitle = QStringLiteral("База тегов.");

// One archive of a tag: the table named by ARCLIST.ARCNAME and the number that names the value
// column after a T, so that column 7 is read as T7.
struct ArchiveColumn
{
    QString table;
    int column = 0;
};

} // namespace

// Connects nothing: the parameters wait for the first read(). Without an episode from the caller
// the reader makes its own, so m_unreachable is never null and is used unchecked elsewhere.
ArchiveReader::ArchiveReader(const QString &host, const QString &path, const QString &user,
                             const QString &password, const QString &charSet, Archives archives,
                             const QString &sender, std::shared_ptr<DbFaultEpisode> unreachable)
    : m_host(host)
    , m_path(path)
    , m_user(user)
    , m_password(password)
    , m_charSet(charSet)
    , m_archives(archives)
    , m_sender(sender)
    , m_unreachable(unreachable ? std::move(unreachable) : std::make_shared<DbFaultEpisode>())
{
}

ArchiveReader::~ArchiveReader()
{
    // The last holder may be a screen on the GUI thread: the detach must not hold it. On
    // a worker the attachment simply goes with the reader.
    if (WorkerThreads::onEventLoopThread())
        releaseAttachment(std::exchange(m_database, IBPP::Database()), archiveTitle, m_sender);
}

bool ArchiveReader::read(const QString &tagName, const QDateTime &from, const QDateTime &to,
                         QVector<TagHistoryPoint> &values)
{
    values.clear();
    try {
        if (m_database.isNull() || !m_database.connected()) {
            m_database = IBPP::Database(m_host, m_path, m_user, m_password, QString(), m_charSet);
            m_database.connect();
        }
        // NoWait: a lock conflict comes back as an error at once instead of holding the worker.
        IBPP::Transaction transaction(m_database, IBPP::AccessMode::Read, IBPP::Isolation::ReadCommittedNoRecordVersion,
                                      IBPP::LockResolution::NoWait);
        transaction.start();
        IBPP::Statement statement(m_database, transaction);
        readArchivedTag(statement, tagName, from, to, values, m_archives);
        // A commit that fails lands in the catch below like a failed select, and the rows already
        // read are discarded.
        transaction.commit();
        m_unreachable->worked(DbFaults::answersAgain(archiveTitle), m_sender);
        return true;
    } catch (const IBPP::Exception &e) {
        // Rows read before the failure go too: the caller gets the whole range or nothing.
        values.clear();
        // Asked before the handle is replaced on the next line. It tells a query that failed on a
        // live attachment, logged each time, from a database out of reach, logged once.
        const bool attached = !m_database.isNull() && m_database.connected();
        m_database = IBPP::Database();
        m_unreachable->readFailed(archiveTitle, e.message(), attached, m_sender);
        return false;
    }
}

// Uses only the episode, whose flag is atomic, and strings set at construction. It stays away from
// m_database, which read() may be using on the worker at that moment.
void ArchiveReader::noAnswer(int waitedMs)
{
    // Said as a refused read is said; the read's answer, when it comes, ends it.
    m_unreachable->failed(DbFaults::queryFailed(archiveTitle, FbAttacher::noAnswerText(m_host, waitedMs)), m_sender);
}

// Collects the archives first, then runs one select per archive. A tag that TAGLIST does not know
// gives an empty list, so values stays empty and nothing is thrown.
void ArchiveReader::readArchivedTag(IBPP::Statement &statement, const QString &tagName, const QDateTime &from,
                                    const QDateTime &to, QVector<TagHistoryPoint> &values, Archives archives)
{
    values.clear();
    const IBPP::Timestamp lower = IBPP::Timestamp::fromQDateTime(from);
    const IBPP::Timestamp upper = IBPP::Timestamp::fromQDateTime(to);
    // The LEFT JOIN keeps a row whose IDARC is missing from ARCLIST. It comes with a NULL table
    // name and so reaches the check below, instead of dropping out unnoticed.
    statement.prepare(QStringLiteral("SELECT TAGLIST.IDTAG, ARCLIST.ARCNAME FROM TAGLIST "
                                     "LEFT JOIN ARCLIST ON ARCLIST.IDARC = TAGLIST.IDARC "
                                     "WHERE TAGLIST.TAGNAME = ?"));
    statement.set(1, tagName);
    statement.execute();
    QList<ArchiveColumn> list;
    while (statement.fetch()) {
        ArchiveColumn archive;
        // A NULL IDTAG leaves this -1 in place, which the check below refuses.
        archive.column = -1;
        statement.get(1, archive.column);
        statement.get(2, archive.table);
        archive.table = archive.table.trimmed();
        list.append(archive);
        if (archives == Archives::First)
            break;
    }
    statement.close();

    IBPP::Statement archiveStatement(statement.database(), statement.transaction());
    // Carried on from one archive to the next as well. Values 5, NULL, 8 come out as 5, 5, 8; a
    // NULL before the first value gives 0.
    double previous = 0;
    LocalTimeEpoch epoch;
    for (const ArchiveColumn &archive : qAsConst(list)) {
        // Both come from the database and become part of the statement.
        if (!isPlainSqlIdentifier(archive.table) || archive.column < 0)
            throw IBPP::Exception(QStringLiteral("ArchiveReader"),
                                  QStringLiteral("TAGLIST names no usable archive column: table \"%1\", "
                                                 "column %2")
                                      .arg(archive.table)
                                      .arg(archive.column));
        // Table and column names cannot be bound as parameters, so they are written into the text,
        // which is why they are checked above. BETWEEN takes in both ends of the range.
        archiveStatement.prepare(QStringLiteral("SELECT REC, DT, T%1 AS V FROM %2 WHERE DT BETWEEN ? AND ? ORDER BY DT")
                                     .arg(archive.column)
                                     .arg(archive.table));
        archiveStatement.set(1, lower);
        archiveStatement.set(2, upper);
        archiveStatement.execute();
        while (archiveStatement.fetch()) {
            IBPP::Timestamp time;
            // A row without a time has no place on the line. It is skipped before its value is
            // read, so that value is not carried on either.
            if (!archiveStatement.get(2, time))
                continue;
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
    // Archives with times 1, 4 and 2, 3 are appended as 1, 4, 2, 3 and sorted to 1, 2, 3, 4. The
    // stable sort leaves points of equal time in the order of their archives.
    if (!std::is_sorted(values.cbegin(), values.cend(), earlier))
        std::stable_sort(values.begin(), values.end(), earlier);
}
