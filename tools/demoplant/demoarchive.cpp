/*
 * Keeps a demo archive table in a Firebird database, one integer column per tag. open() must come
 * first: it connects, creates and registers the table if it is absent, and fills the past with
 * values from madeUpValue(). append() then adds one row of current values at a time, using the tag
 * list that open() stored. The position of a tag in that list fixes its column, so the order must
 * stay the same between runs. Database exceptions in both become a false result with the text kept
 * for errorText().
 */
#include "tools/demoplant/demoarchive.h"

#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"

#include <QtMath>

namespace {

// A statement inserting one row of every column.
QString demoArchiveInsert(int columns)
{
    // For two tags this gives the columns REC,DT,T1,T2 and four marks, so the tag at index i is
    // parameter 3 + i.
    QStringList names{QStringLiteral("REC"), QStringLiteral("DT")};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
    for (int i = 1; i <= columns; ++i) {
        names << QStringLiteral("T%1").arg(i);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO ARC_DEMO (%1) VALUES (%2)").arg(names.join(','), marks.join(','));
}

} // namespace

DemoArchive::DemoArchive(const QString &host, const QString &path, const QString &user, const QString &password)
    : m_db(host, path, user, password, QString(), QStringLiteral("WIN1251"))
{
}

DemoArchive::~DemoArchive()
{
    // An exception leaving a destructor would end the program, so it is caught here.
    try {
        if (m_db.connected())
            m_db.disconnect();
    } catch (const IBPP::Exception &) {
        // Nothing to tell at the end of the demo.
    }
}

bool DemoArchive::fail(const QString &what)
{
    m_error = what;
    return false;
}

// The order made here, machines first and then sensors with two tags each, becomes the column
// order when the list is given to open().
QStringList DemoArchive::archivedTags(const QStringList &machines, const QStringList &sensors)
{
    QStringList tags;
    for (const QString &machine : machines)
        tags << machine + QStringLiteral("_Sost") << machine + QStringLiteral("_Plata");
    for (const QString &sensor : sensors)
        tags << sensor + QStringLiteral("_Sost") << sensor + QStringLiteral("_Value");
    return tags;
}

int DemoArchive::madeUpValue(const QString &tag, int index, int valueNow, qint64 secondsBeforeNow)
{
    // Time runs up to zero at the present, so past moments are negative.
    const qint64 t = -secondsBeforeNow;
    if (tag.contains(QStringLiteral(".MCHB_"))) {
        // A shift of its own per machine: runs about two thirds of a cycle of 40 to 70
        // minutes, with a start and a stop of 20 s, and a trip now and then.
        const qint64 cycle = 2400 + 600 * (index % 4);
        // The second modulo brings a negative remainder into 0 to cycle - 1: for index 1 and t =
        // -1000, -23 becomes 2977 in a cycle of 3000.
        const qint64 phase = ((t + index * 977) % cycle + cycle) % cycle;
        const qint64 runFor = cycle * 2 / 3;
        // With index 0 the cycle is 2400 s: state 2 up to 20 s, 1 up to 1600, 3 up to 1620, then 0
        // to the end.
        int state = 0;
        if (phase < 20)
            state = 2;
        else if (phase < runFor)
            state = 1;
        else if (phase < runFor + 20)
            state = 3;
        // The trip takes the first 300 s of every six hours, shifted per machine, and overrides
        // whatever state the cycle gave.
        const qint64 day = ((t + index * 5003) % 21600 + 21600) % 21600;
        if (day < 300)
            state = 4;
        // The value is 1 only in states 1 and 3, so it stays 0 during the start and a trip.
        if (tag.endsWith(QStringLiteral("_Plata")))
            return state == 1 || state == 3 ? 1 : 0;
        return state;
    }
    if (tag.endsWith(QStringLiteral("_Value"))) {
        // Both sines are zero at t = 0, so the curve ends exactly at valueNow. For 200 the swing
        // is at most 16 and the ripple 2, which keeps the result within 182 to 218.
        const double swing = 0.08 * valueNow * qSin(2 * M_PI * double(t) / (7200 + 600 * index));
        const double ripple = 0.01 * valueNow * qSin(2 * M_PI * double(t) / 300);
        return int(qRound(valueNow + swing + ripple));
    }
    // A sensor's "_Sost" has 0 through the whole history.
    return 0;
}

bool DemoArchive::open(const QStringList &tags, const QHash<QString, int> &values, const QDateTime &now)
{
    m_tags = tags;
    m_historyRows = 0;
    try {
        m_db.connect();
        IBPP::Transaction tr(m_db, IBPP::AccessMode::Write);
        tr.start();
        IBPP::Statement st(m_db, tr);
        // Firebird lists its tables in this system table, with unquoted names stored in upper
        // case.
        st.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ARC_DEMO'"));
        st.execute();
        int exists = 0;
        if (st.fetch())
            st.get(1, exists);
        st.close();
        // An existing table is used as it stands, without adding columns or list entries, so the
        // tags must match those it was created with.
        if (!exists) {
            QStringList columns{QStringLiteral("REC INTEGER"), QStringLiteral("DT TIMESTAMP")};
            for (int i = 1; i <= tags.size(); ++i)
                columns << QStringLiteral("T%1 INTEGER").arg(i);
            st.prepare(QStringLiteral("CREATE TABLE ARC_DEMO (%1)").arg(columns.join(',')));
            st.execute();
            // Firebird lets ordinary statements use a new table only after its creation is
            // committed.
            tr.commit();
            tr.start();
            st.prepare(QStringLiteral("CREATE INDEX IDX_ARC_DEMO_DT ON ARC_DEMO (DT)"));
            st.execute();
            st.prepare(QStringLiteral("INSERT INTO ARCLIST (IDARC, ARCNAME) VALUES (1, 'ARC_DEMO')"));
            st.execute();
            st.prepare(QStringLiteral("INSERT INTO TAGLIST (TAGNAME, IDARC, IDTAG) VALUES (?, 1, ?)"));
            for (int i = 0; i < tags.size(); ++i) {
                st.set(1, tags.at(i));
                // Column numbers start at 1, so the tag at index 0 belongs to T1.
                st.set(2, i + 1);
                st.execute();
            }
            // Committed before the history, so a failure while filling it leaves the table and its
            // registration in place.
            tr.commit();
            tr.start();
        }
        // The history from the last row (at most a day back) up to now.
        st.prepare(QStringLiteral("SELECT MAX(DT), MAX(REC) FROM ARC_DEMO"));
        st.execute();
        IBPP::Timestamp last;
        bool hasLast = false;
        int rec = 0;
        if (st.fetch()) {
            hasLast = st.get(1, last);
            st.get(2, rec);
        }
        st.close();
        // The start is never more than a day back; after a newer last row it is one step later, so
        // that moment is not written twice.
        QDateTime from = now.addDays(-historyDays);
        if (hasLast && last.toQDateTime() > from)
            from = last.toQDateTime().addSecs(historyStepSeconds);
        st.prepare(demoArchiveInsert(tags.size()));
        // The present moment itself is excluded; starting 86400 s back gives 8640 rows.
        for (QDateTime at = from; at < now; at = at.addSecs(historyStepSeconds)) {
            const qint64 before = at.secsTo(now);
            st.set(1, ++rec);
            st.set(2, IBPP::Timestamp::fromQDateTime(at));
            // A tag missing from values counts as 0, the default of QHash::value().
            for (int i = 0; i < tags.size(); ++i)
                st.set(3 + i, madeUpValue(tags.at(i), i, values.value(tags.at(i)), before));
            st.execute();
            ++m_historyRows;
        }
        // The whole history is one transaction, so its rows become permanent together.
        tr.commit();
    } catch (const IBPP::Exception &e) {
        return fail(e.message());
    }
    return true;
}

// Relies on the connection and the tag list left by a successful open().
bool DemoArchive::append(const QHash<QString, int> &values, const QDateTime &now)
{
    try {
        IBPP::Transaction tr(m_db, IBPP::AccessMode::Write);
        tr.start();
        IBPP::Statement st(m_db, tr);
        // COALESCE turns the null maximum of an empty table into 0, so numbering starts at 1.
        st.prepare(QStringLiteral("SELECT COALESCE(MAX(REC), 0) FROM ARC_DEMO"));
        st.execute();
        int rec = 0;
        if (st.fetch())
            st.get(1, rec);
        st.close();
        st.prepare(demoArchiveInsert(m_tags.size()));
        st.set(1, rec + 1);
        st.set(2, IBPP::Timestamp::fromQDateTime(now));
        // Tags without a current value are stored as 0, in the same column order as the history.
        for (int i = 0; i < m_tags.size(); ++i)
            st.set(3 + i, values.value(m_tags.at(i)));
        st.execute();
        tr.commit();
    } catch (const IBPP::Exception &e) {
        return fail(e.message());
    }
    return true;
}
