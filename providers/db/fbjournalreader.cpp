/*
 * Runs the journal query in a short read-only transaction and turns its rows into records, newest
 * first. read() attaches when it has no live connection, leaves the query itself to the static
 * readRows, and reports success or failure to a shared fault object that decides what reaches the
 * log. readRows keeps no state, so it works equally on an attachment that belongs to somebody
 * else.
 */
#include "providers/db/fbjournalreader.h"

#include "core/classlogger.h"
#include "core/workerthreads.h"
#include "core/wemfunctions.h"
#include "providers/db/fb/columnvalue.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fbattacher.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/fbdetach.h"

#include <QStringList>

#include <utility>

namespace {

const QString journalTitle = QStringLiteral("База сообщений.");

// Message times are kept to the second.
IBPP::Timestamp toTimestamp(const QDateTime &time)
{
    // Cuts the milliseconds off: 12:00:05.730 becomes 12:00:05.000. As a lower bound the uncut
    // time would miss a message stored at 12:00:05.
    return IBPP::Timestamp::fromQDateTime(time.addMSecs(-time.time().msec()));
}

QString textColumn(const IBPP::Statement &statement, int column)
{
    QString text;
    statement.get(column, text);
    // CHAR columns come padded.
    return text;
}

} // namespace

// m_unreachable is never null after this, so read() and noAnswer() use it unchecked.
FbJournalReader::FbJournalReader(const QString &host, const QString &path, const QString &user,
                                 const QString &password, const QString &charSet, bool usersAndPlaces,
                                 const QString &sender, std::shared_ptr<DbFaultEpisode> unreachable)
    : m_host(host)
    , m_path(path)
    , m_user(user)
    , m_password(password)
    , m_charSet(charSet)
    , m_usersAndPlaces(usersAndPlaces)
    , m_sender(sender)
    , m_unreachable(unreachable ? std::move(unreachable) : std::make_shared<DbFaultEpisode>())
{
}

// The exchange leaves m_database empty, so its own destruction afterwards has no attachment to
// close. On a thread without an event loop the handle goes with the member instead.
FbJournalReader::~FbJournalReader()
{
    // The last holder may be a window on the GUI thread: the detach must not hold it.
    if (WorkerThreads::onEventLoopThread())
        releaseAttachment(std::exchange(m_database, IBPP::Database()), journalTitle, m_sender);
}

bool FbJournalReader::read(const WemJournalQuery &query, QList<WemJournalRecord> &records)
{
    records.clear();
    try {
        if (m_database.isNull() || !m_database.connected()) {
            m_database = IBPP::Database(m_host, m_path, m_user, m_password, QString(), m_charSet);
            m_database.connect();
        }
        // Transaction and statement live inside the try, so an exception destroys both before the
        // handler lets the attachment go.
        IBPP::Transaction transaction(m_database, IBPP::AccessMode::Read,
                                      IBPP::Isolation::ReadCommittedNoRecordVersion, IBPP::LockResolution::NoWait);
        transaction.start();
        IBPP::Statement statement(m_database, transaction);
        readRows(statement, query, m_usersAndPlaces, records);
        transaction.commit();
        m_unreachable->worked(DbFaults::answersAgain(journalTitle), m_sender);
        return true;
    } catch (const IBPP::Exception &e) {
        // Rows fetched before the failure are thrown away: the caller gets the complete result or
        // an empty list.
        records.clear();
        // Has to be asked before the handle is replaced on the next line; it tells readFailed
        // whether the failure came with the connection still up.
        const bool attached = !m_database.isNull() && m_database.connected();
        m_database = IBPP::Database();
        m_unreachable->readFailed(journalTitle, e.message(), attached, m_sender);
        return false;
    }
}

void FbJournalReader::noAnswer(int waitedMs)
{
    // Said as a refused read is said; the read's answer, when it comes, ends it.
    m_unreachable->failed(DbFaults::queryFailed(journalTitle, FbAttacher::noAnswerText(m_host, waitedMs)), m_sender);
}

void FbJournalReader::readRows(IBPP::Statement &statement, const WemJournalQuery &query, bool usersAndPlaces,
                               QList<WemJournalRecord> &records)
{
    records.clear();
    // The reads below go by position: these eight columns are 1 to 8, and the optional names
    // follow as 9 and 10. A column put in between shifts every later get().
    QString sql = QStringLiteral("SELECT MESSAGES.IDM, MESSAGES.DT, MESLIST.NAME, MESTAGS.DESCR, MESSAGES.CLB, "
                                 "MESSAGES.CLF, MESSAGES.DATA, MESSAGES.ACT");
    if (usersAndPlaces)
        sql += QStringLiteral(", USERS.NAME AS USERNAME, PLACES.NAME AS PLACENAME");
    // Inner joins: a message whose rule or tag has no matching row is left out. Users and places
    // are joined with LEFT JOIN, so a message without them still appears.
    sql += QStringLiteral(" FROM MESSAGES "
                          "JOIN MESLIST ON MESLIST.IDMSG = MESSAGES.IDMSG "
                          "JOIN MESTAGS ON MESTAGS.IDTAG = MESSAGES.IDTAG ");
    if (usersAndPlaces)
        sql += QStringLiteral("LEFT JOIN USERS ON USERS.IDUSER = MESSAGES.IDUSER "
                              "LEFT JOIN PLACES ON PLACES.ID = MESSAGES.IDPLACE ");
    sql += QStringLiteral("WHERE (MESSAGES.DT >= ?) AND (MESSAGES.DT <= ?)");
    // A filter of blanks is not empty: it asks for the empty text, which every row contains.
    QStringList filters;
    // The user and place entries must stay last, because filterCount cuts the list off before them
    // when their tables are not joined.
    const std::pair<const QString *, const char *> conditions[] = {
        {&query.ruleFilter, "MESLIST.NAME"},
        {&query.descriptionFilter, "MESTAGS.DESCR"},
        {&query.dataFilter, "MESSAGES.DATA"},
        {&query.userFilter, "USERS.NAME"},
        {&query.placeFilter, "PLACES.NAME"},
    };
    const int filterCount = usersAndPlaces ? 5 : 3;
    for (int i = 0; i < filterCount; ++i) {
        if (conditions[i].first->isEmpty())
            continue;
        // Only the fixed column name enters the SQL text; the operator's text is bound as a
        // parameter, so quotes in it cannot break the statement. Appending to filters in the same
        // pass keeps values and placeholders in the same order.
        sql += QStringLiteral(" AND (%1 CONTAINING ?)").arg(QLatin1String(conditions[i].second));
        filters.append(conditions[i].first->trimmed());
    }
    // Times are equal for messages of the same second, so the id settles their order.
    sql += QStringLiteral(" ORDER BY MESSAGES.DT DESC, MESSAGES.IDM DESC");

    statement.prepare(sql);
    statement.set(1, toTimestamp(query.from));
    statement.set(2, toTimestamp(query.to));
    // Parameters count from 1, and the two times take the first places. With an empty rule filter,
    // description "pump" and data "12", "pump" is bound as 3 and "12" as 4.
    for (int i = 0; i < filters.size(); ++i)
        statement.set(3 + i, filters.at(i));
    statement.execute();
    while (statement.fetch()) {
        WemJournalRecord record;
        statement.get(1, record.id);
        record.dateTime = IBPP::columnValue(statement, 2).toDateTime();
        record.ruleName = textColumn(statement, 3);
        record.tagDescription = textColumn(statement, 4);
        statement.get(5, record.clb);
        statement.get(6, record.clf);
        record.backColor = intToColor(record.clb);
        record.textColor = intToColor(record.clf);
        record.data = textColumn(statement, 7);
        // CHAR(1): padded to the bytes the column could take.
        record.act = textColumn(statement, 8).trimmed();
        // Without the flag the select has only eight columns, so 9 and 10 must not be asked for.
        if (usersAndPlaces) {
            record.userName = textColumn(statement, 9);
            record.placeName = textColumn(statement, 10);
        }
        records.append(record);
    }
    statement.close();
}
