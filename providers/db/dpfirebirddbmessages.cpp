// Message storage, message rules and the journal of DpFirebirdDB.

#include "providers/db/dpfirebirddb.h"

#include "core/classlogger.h"
#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "providers/db/dbfaults.h"
#include "providers/db/fbjournalreader.h"
#include "providers/db/stationdblogin.h"
#include "providers/db/messagekindid.h"
#include "providers/db/messageschemewem.h"
#include "providers/db/wemmessage.h"
#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <memory>

namespace {

// "c" is a Latin letter in these texts, as the stations have always shown them.
const QString dpFirebirdDBConnectionText = QStringLiteral(" невозможно установить соединение c \n базой сообщений");
// Used when an operator text message finds the message database not attached; the journal and
// rules calls in this part use the longer text above.
const QString dpFirebirdDBShortConnectionText = QStringLiteral(" невозможно установить соединение c \n базой ");
const QString dpFirebirdDBSaveMessage = QStringLiteral("DpFirebirdDB::saveMessage");
const QString dpFirebirdDBSaveMessageText = QStringLiteral("DpFirebirdDB::saveMessageText");
const QString dpFirebirdDBSearchMesTag = QStringLiteral("DpFirebirdDB::searchMesTag");
const QString dpFirebirdDBFillRules = QStringLiteral("DpFirebirdDB::fillMessagesRules");

// Message times are kept to the second.
QDateTime dpFirebirdDBToSeconds(const QDateTime &time)
{
    // Subtracts the millisecond part: 12:00:05.730 becomes 12:00:05.000. Written times and the
    // journal's two bounds all pass through here, so they compare on whole seconds.
    return time.addMSecs(-time.time().msec());
}

// Looks the column up by name, since the rules are read with SELECT *, where positions follow the
// table's own column order. A NULL or non-numeric value comes out as 0.
int dpFirebirdDBInt(const QSqlQuery &query, const QString &column)
{
    return query.value(column).toInt();
}

} // namespace

// Answers without a statement, even with create set, and leaves the fault state as it was.
int DpFirebirdDB::getPlaceId(const QString &placeName, bool create)
{
    Q_UNUSED(placeName)
    Q_UNUSED(create)
    return 0;
}

// --- the journal: alarm events and operator text messages ---

JournalWriter::Target DpFirebirdDB::journalTarget() const
{
    // Built anew for each message, so a host, path or login changed since the last one goes with
    // the next entry.
    const StationDbLogin credentials = login();
    JournalWriter::Target target;
    target.host = m_host;
    target.path = m_dbMessages;
    target.user = credentials.user;
    target.password = credentials.password;
    // The same character set that journalReader asks for, so texts are written and read back
    // through one encoding.
    target.charSet = QStringLiteral("WIN1251");
    // Every statement of this provider runs once.
    target.attempts = 1;
    // Matches saveMessageText below, which drops the user and place it is given.
    target.usersAndPlaces = false;
    return target;
}

// Tells the provider what became of an entry after writeJournal took it. The save methods return
// before the write is done, so a failed write reaches the fault state only through these handlers.
JournalWriter::Events DpFirebirdDB::journalEvents()
{
    JournalWriter::Events events;
    // Whatever step failed, the fault state is set first and the message then goes to the log as
    // lost.
    events.lost = [this](const JournalWriter::Entry &entry, JournalWriter::Step step,
                         const JournalWriter::Failure &failure) {
        switch (step) {
        case JournalWriter::Step::Alarm:
            setQueryFault(dpFirebirdDBConnectionText);
            break;
        case JournalWriter::Step::Kind:
            // The one step whose failure is also shown to the operator, besides the fault state
            // and the log.
            setQueryFault(dpFirebirdDBConnectionText);
            showMessage(QStringLiteral("Ошибка при сохранении сообщения!"), QStringLiteral("SaveMessageText"), this);
            break;
        case JournalWriter::Step::Message:
            // Storing a message takes more than one statement; the fault text names the search for
            // the tag when that one failed, and the save otherwise.
            setQueryFault(queryErrorText(failure.statement == QLatin1String("searchMesTag") ? dpFirebirdDBSearchMesTag
                                                                                            : dpFirebirdDBSaveMessage,
                                         failure.sql));
            break;
        }
        // Uses the texts kept in the entry when it was queued, because the caller's message may
        // have changed or gone by now.
        DbFaults::logLostMessage(entry.sender, entry.time, entry.ruleText, entry.tagText);
    };
    // One written message ends the query fault that an earlier lost message had set.
    events.written = [this](const JournalWriter::Entry &) { queryFault = false; };
    events.noObject = [](const JournalWriter::Entry &, int kindId) {
        // The journal shows a message by its object; without one there is no row to show.
        logWarning(QStringLiteral("Сообщение без имени объекта не сохраняется (вид %1).").arg(kindId),
                   dpFirebirdDBSaveMessage);
    };
    // Only logs the lost link with the driver's text; the fault state and the attached flag stay
    // as they are.
    events.linkLost = [this](const QString &driverText) {
        logWarning(QStringLiteral("%1\n%2").arg(m_dbMessages, driverText), QStringLiteral("DpFirebirdDB::connectDatabase"));
    };
    return events;
}

// Queues an alarm message for the journal. True means the entry was handed to the writer, not that
// the row exists; a later failure comes through the lost handler of journalEvents. False means
// nothing was queued, and the message has been logged as lost.
bool DpFirebirdDB::saveMessage(WemMessage *message)
{
    // Each link may be null, so tag and rule are followed step by step. A null message ends with
    // an invalid time and empty texts, which the log below can still take.
    WemMessageTag *tag = message ? message->messageTag() : nullptr;
    WemMessageRule *rule = tag ? tag->rule() : nullptr;
    const QDateTime time = message ? message->dateTime() : QDateTime();
    const QString ruleText = rule ? QStringLiteral("%1 %2").arg(rule->id()).arg(rule->name()) : QString();
    const QString tagText = tag ? QStringLiteral("%1 %2").arg(tag->id()).arg(tag->tagName()) : QString();
    queryFault = false;
    if (!isActive(Db::Messages)) {
        setQueryFault(dpFirebirdDBConnectionText);
        DbFaults::logLostMessage(dpFirebirdDBSaveMessage, time, ruleText, tagText);
        return false;
    }
    // A rule is found only through a message and its tag, so past this check all three are
    // non-null and are used without further tests.
    if (!rule || !time.isValid()) {
        // Nothing to store it under; the caller's record is incomplete.
        DbFaults::logLostMessage(dpFirebirdDBSaveMessage, time, ruleText, tagText);
        return false;
    }
    // The message as it is now: the caller goes on changing it.
    JournalWriter::Entry entry;
    entry.kind = JournalWriter::Entry::Kind::Alarm;
    entry.time = dpFirebirdDBToSeconds(time);
    entry.ruleId = rule->id();
    entry.tagId = tag->id();
    // Without a scheme the entry keeps its default colours.
    if (const MessageSchemeWem *scheme = message->scheme()) {
        entry.backColor = scheme->backgroundColorCode();
        entry.textColor = scheme->textColorCode();
    }
    entry.sender = dpFirebirdDBSaveMessage;
    entry.ruleText = ruleText;
    entry.tagText = tagText;
    writeJournal(journalTarget(), entry);
    return true;
}

// --- operator text messages ---

void DpFirebirdDB::saveMessageText(const QString &messageText, int textColor, int backColor,
                                   const QString &objectName, const QString &data, int userId, int placeId)
{
    // This overload takes the text colour before the background, the one it calls takes the
    // background first. Both are plain ints, so a swapped pair would compile without complaint.
    Q_UNUSED(userId)
    Q_UNUSED(placeId)
    saveMessageText(messageText, objectName, data, backColor, textColor);
}

// Returns nothing to tell success from failure: a database not attached shows in the fault state
// and the log at once, a failed write later through the lost handler.
void DpFirebirdDB::saveMessageText(const QString &text, const QString &objectName, const QString &data,
                                   int backColor, int textColor)
{
    // Taken at the call, so the journal shows when the message was given and not when the writer
    // got to it.
    const QDateTime now = dpFirebirdDBToSeconds(WemClock::now());
    queryFault = false;
    if (!isActive(Db::Messages)) {
        setQueryFault(dpFirebirdDBShortConnectionText);
        DbFaults::logLostMessage(dpFirebirdDBSaveMessageText, now, text, objectName.left(maxTextLength));
        return;
    }
    JournalWriter::Entry entry;
    // Here the entry carries a text and no kind id, so the writer has to find or make the kind by
    // that text. The overload with kindId below does the reverse.
    entry.kind = JournalWriter::Entry::Kind::Text;
    entry.time = now;
    entry.text = text;
    // Cuts to maxTextLength: a name of 130 characters loses its last 3.
    entry.objectName = objectName.left(maxTextLength);
    entry.data = data.left(maxTextLength);
    entry.backColor = backColor;
    entry.textColor = textColor;
    entry.sender = dpFirebirdDBSaveMessageText;
    // For an operator message the text and the object name stand where an alarm has its rule and
    // tag, so a lost one is logged in the same form.
    entry.ruleText = text;
    entry.tagText = entry.objectName;
    writeJournal(journalTarget(), entry);
}

void DpFirebirdDB::saveMessage(int kindId, const QString &objectName, const QString &data)
{
    queryFault = false;
    if (!isActive(Db::Messages))
        return;
    const QDateTime now = dpFirebirdDBToSeconds(WemClock::now());
    const QString object = objectName.left(maxTextLength);
    // Kind ids start at 1. An id of 0 or -4 is refused here and logged as lost under that number,
    // without a query fault.
    if (kindId < 1) {
        DbFaults::logLostMessage(dpFirebirdDBSaveMessage, now, QString::number(kindId), object);
        return;
    }
    JournalWriter::Entry entry;
    entry.kind = JournalWriter::Entry::Kind::Text;
    // The kind is already known by its id, so no text is set, and the colours stay at the entry's
    // defaults.
    entry.kindId = kindId;
    entry.time = now;
    entry.objectName = object;
    entry.data = data.left(maxTextLength);
    entry.sender = dpFirebirdDBSaveMessage;
    entry.ruleText = QString::number(kindId);
    entry.tagText = object;
    writeJournal(journalTarget(), entry);
}

// Waits for the worker with the event loop turning, so the provider may be deleted before the call
// returns.
int DpFirebirdDB::searchMesTag(const QString &tagName)
{
    queryFault = false;
    if (!isActive(Db::Messages)) {
        setQueryFault(QStringLiteral("%1\n База сообщений не активна.").arg(dpFirebirdDBSearchMesTag));
        return -3;
    }
    const QString sql = QStringLiteral("SELECT IDTAG FROM MESTAGS WHERE TAGNAME = ?");
    // Shared with the work and not a local variable: when the wait ends without an answer, the
    // work may still run and write here after this method has returned. The starting -1 is the
    // answer for a name that has no row.
    auto id = std::make_shared<int>(-1);
    const QtSqlWorker::Work search = [sql, tagName, id](QtSqlWorker::Session &session) {
        QSqlQuery query(session.database());
        if (!session.run(query, sql, {tagName}))
            return QVariant(false);
        // Takes the first row only; with several rows of that name, which one comes first is up to
        // the server.
        if (session.next(query)) {
            *id = query.value(0).toInt();
            return QVariant(true);
        }
        // No row can mean an empty result or a broken read. The empty one counts as done and
        // leaves -1; the broken one fails the work and gives -2.
        return QVariant(!session.readFailed(query));
    };
    const Ran ran = runWaiting(Db::Messages, dpFirebirdDBSearchMesTag, search);
    // Only Failed is recorded here. NotAnswered has set its fault already, and after Gone the
    // members no longer exist, so that path must stay on local values.
    if (ran == Ran::Failed)
        setQueryFault(queryErrorText(dpFirebirdDBSearchMesTag, sql));
    return ran == Ran::Done ? *id : -2;
}

// --- message rules ---

// What a read of the rules brings from the worker: each rule and the tags it watches as
// rows, since the GUI thread makes the objects, and the driver's text of a failed read.
struct DpFirebirdDB::RulesRead
{
    struct Tag
    {
        int id = 0;
        QString name;
        QString description;
    };
    // One MESLIST row with the tags that belong to it. The list of tags stays empty when the rule
    // has none or their read failed.
    struct Rule
    {
        int id = 0;
        QString name;
        // Text and background of states 1, 2 and 3, in turn.
        int colors[6] = {};
        int flags = 0;
        int testKind = 0;
        int reference = 0;
        QList<Tag> tags;
    };
    QList<Rule> rules;
    QString failure;
};

// Makes the work shared by the waiting and the callback read of the rules. It captures only the
// row store and not the provider, since it runs on the worker's thread. It reads the rules first,
// then runs one tag query for each rule.
QtSqlWorker::Work DpFirebirdDB::rulesWork(const std::shared_ptr<RulesRead> &read)
{
    return [read](QtSqlWorker::Session &session) {
        QSqlQuery ruleQuery(session.database());
        // Rules with ALARM 0 or NULL are left out; the same column then becomes the rule's flags.
        const bool ran = session.run(ruleQuery, QStringLiteral("SELECT * FROM MESLIST WHERE ALARM > 0"));
        if (ran) {
            // The order is a contract with makeRules: text colour before background, state by
            // state, so entries 0 and 1 belong to state 1 and entries 4 and 5 to state 3.
            const char *const colorColumns[] = {"CLF_INP", "CLB_INP", "CLF_OUT", "CLB_OUT", "CLF_ACK", "CLB_ACK"};
            while (session.next(ruleQuery)) {
                RulesRead::Rule row;
                row.id = dpFirebirdDBInt(ruleQuery, QStringLiteral("IDMSG"));
                row.name = ruleQuery.value(QStringLiteral("NAME")).toString();
                for (int i = 0; i < 6; ++i)
                    row.colors[i] = dpFirebirdDBInt(ruleQuery, QLatin1String(colorColumns[i]));
                row.flags = dpFirebirdDBInt(ruleQuery, QStringLiteral("ALARM"));
                row.testKind = dpFirebirdDBInt(ruleQuery, QStringLiteral("EVENTTYPE"));
                row.reference = dpFirebirdDBInt(ruleQuery, QStringLiteral("EVENTVAL"));
                read->rules.append(row);
            }
        }
        // A read that breaks off midway drops the rules already gathered, so a partial list is not
        // taken for the whole. The driver's text must be taken here, as the query object ends with
        // this work.
        if (!ran || session.readFailed(ruleQuery)) {
            read->rules.clear();
            read->failure = ruleQuery.lastError().text();
            return QVariant(false);
        }
        // The rows are copied by now; this lets go of the result before the tag queries start on
        // the same connection.
        ruleQuery.finish();

        // Leaves out tags whose name begins with "#", and also rows with a NULL name, for which
        // the condition does not come out true.
        const QString tagsSql =
            QStringLiteral("SELECT * FROM MESTAGS WHERE (IDMSG = ?) AND (TAGNAME NOT STARTING WITH '#')");
        QSqlQuery tagQuery(session.database());
        for (RulesRead::Rule &row : read->rules) {
            // A rule whose tags cannot be read still counts; it watches nothing.
            if (!session.run(tagQuery, tagsSql, {row.id}))
                continue;
            // Gathered aside and handed to the rule only after a complete read: if the read fails
            // after 3 of 5 tags, the rule gets none of them.
            QList<RulesRead::Tag> ruleTags;
            while (session.next(tagQuery))
                ruleTags.append({dpFirebirdDBInt(tagQuery, QStringLiteral("IDTAG")),
                                 tagQuery.value(QStringLiteral("TAGNAME")).toString(),
                                 tagQuery.value(QStringLiteral("DESCR")).toString()});
            if (!session.readFailed(tagQuery))
                row.tags = ruleTags;
            tagQuery.finish();
        }
        return QVariant(true);
    };
}

// Turns the rows into objects and appends them to the lists. Nothing here keeps or deletes them,
// so they belong to whoever receives the lists. Each tag points to its rule, which must therefore
// live as long as its tags do.
void DpFirebirdDB::makeRules(const RulesRead &read, QList<MessageTag *> &tags, QList<MessageRule *> &rules)
{
    for (const RulesRead::Rule &row : read.rules) {
        auto *rule = new WemMessageRule;
        rule->setId(row.id);
        rule->setName(row.name);
        // State 2 takes colors[2] and colors[3], which rulesWork filled from CLF_OUT and CLB_OUT.
        for (int state = 1; state <= 3; ++state)
            rule->setStateColors(state, row.colors[2 * (state - 1)], row.colors[2 * (state - 1) + 1]);
        rule->setFlags(row.flags);
        rule->setTestKind(row.testKind);
        rule->setReference(row.reference);
        rules.append(rule);
        for (const RulesRead::Tag &tagRow : row.tags) {
            auto *tag = new WemMessageTag;
            tag->setId(tagRow.id);
            tag->setTagName(tagRow.name);
            tag->setDescription(tagRow.description);
            tag->setRule(rule);
            // The index and the state are starting values; no column of the row supplies them.
            tag->setTagIndex(-1);
            tag->setState(0);
            tags.append(tag);
        }
    }
}

// The waiting form of the rules read, using the same work as requestMessagesRules. On any failure
// both lists come back empty.
bool DpFirebirdDB::fillMessagesRules(QList<MessageTag *> &tags, QList<MessageRule *> &rules)
{
    queryFault = false;
    // What the lists held is the caller's: dropped from them, not deleted.
    tags.clear();
    rules.clear();
    if (!isActive(Db::Messages)) {
        setQueryFault(dpFirebirdDBConnectionText);
        return false;
    }
    auto read = std::make_shared<RulesRead>();
    // The rows sit in shared storage because the work can outlast this wait.
    const Ran ran = runWaiting(Db::Messages, dpFirebirdDBFillRules, rulesWork(read));
    if (ran == Ran::Failed)
        setQueryFault(dpFirebirdDBConnectionText);
    if (ran != Ran::Done)
        return false;
    makeRules(*read, tags, rules);
    return true;
}

// Starts the read and returns without waiting; rulesAnswered finishes it. When the database is not
// attached the request is refused without bothering the worker.
void DpFirebirdDB::requestMessagesRules(QObject *context, RulesAnswer answer)
{
    if (!isActive(Db::Messages)) {
        setQueryFault(dpFirebirdDBConnectionText);
        MessageRulesRequests::refuse(context, std::move(answer), QStringLiteral("База сообщений не активна."));
        return;
    }
    // Entered before the work is handed over, so that a close from here on finds the request and
    // can answer it.
    const MessageRulesRequests::Ticket ticket = m_rulesRequests.add(context, std::move(answer));
    auto read = std::make_shared<RulesRead>();
    // Both lambdas hold the row store, which keeps it alive until the answer has been made from
    // it.
    m_messagesWork->run(this, rulesWork(read), [this, ticket, read](const QtSqlWorker::Reply &reply) {
        // Queued also when the worker refuses at once, inside run(): the caller is not
        // answered before it has returned. A close meanwhile has answered it already.
        QMetaObject::invokeMethod(
            this, [this, ticket, read, reply] { rulesAnswered(ticket, *read, reply); }, Qt::QueuedConnection);
    });
}

void DpFirebirdDB::rulesAnswered(const MessageRulesRequests::Ticket &ticket, const RulesRead &read,
                                 const QtSqlWorker::Reply &reply)
{
    // False when a close has already answered this request; the late reply is then dropped, so the
    // caller is not answered twice. Taking the ticket has to come before takeReply, which may
    // itself close the database and so answer whatever is still out.
    if (!m_rulesRequests.take(ticket))
        return;
    QString why;
    const Ran ran = takeReply(Db::Messages, dpFirebirdDBFillRules, reply, why, &m_rulesSilence);
    QString reason;
    switch (ran) {
    case Ran::Done:
        // Cleared on success only. Unlike the waiting calls, the request does not reset the fault
        // when it starts, so a fault stays visible while a read is under way.
        queryFault = false;
        m_rulesFault.worked(QStringLiteral("%1\nПравила сообщений прочитаны.").arg(title(Db::Messages)),
                            dpFirebirdDBFillRules);
        break;
    case Ran::Failed:
        // A reason from the reply itself, such as a lost attachment, goes first; otherwise the
        // driver's text from the failed rule query is used.
        reason = why.isEmpty() ? DbFaults::queryFailed(title(Db::Messages), read.failure) : why;
        // The message processing asks again at every refresh.
        m_rulesFault.failed(reason, dpFirebirdDBFillRules);
        setQueryFault(dpFirebirdDBConnectionText);
        break;
    case Ran::NotAnswered:
    case Ran::Gone:
        // The fault of a silent server, set and logged as it began.
        reason = why;
        break;
    }
    // Both lists stay empty unless the read was done, so a failed answer carries no objects that
    // someone would have to delete.
    QList<MessageTag *> tags;
    QList<MessageRule *> rules;
    if (ran == Ran::Done)
        makeRules(read, tags, rules);
    // Nothing of the provider's after the answer: it may close or delete the provider.
    MessageRulesRequests::answer(ticket, ran == Ran::Done, tags, rules, reason);
}

// --- journal ---

int DpFirebirdDB::fillMessagesJournal(QList<WemJournalRecord> &records, const QString &unused, const QDateTime &from,
                                      const QDateTime &to, const QString &ruleFilter,
                                      const QString &descriptionFilter, const QString &dataFilter,
                                      const QString &userFilter, const QString &placeFilter)
{
    Q_UNUSED(unused)
    Q_UNUSED(userFilter)
    Q_UNUSED(placeFilter)
    queryFault = false;
    records.clear();
    // The rows are read by position below, so the column order here must match the indexes 0 to 7.
    // The inner joins leave out a message whose kind or tag row is missing.
    QString sql = QStringLiteral("SELECT MESSAGES.IDM, MESSAGES.DT, MESLIST.NAME, MESTAGS.DESCR, MESSAGES.CLB, "
                                 "MESSAGES.CLF, MESSAGES.DATA, MESSAGES.ACT "
                                 "FROM MESSAGES "
                                 "JOIN MESLIST ON MESLIST.IDMSG = MESSAGES.IDMSG "
                                 "JOIN MESTAGS ON MESTAGS.IDTAG = MESSAGES.IDTAG "
                                 "WHERE (MESSAGES.DT >= ?) AND (MESSAGES.DT <= ?)");
    // In the order of the question marks. Both bounds are inclusive: an end of 10:00:05.900
    // becomes 10:00:05 and still finds a message stored at that second.
    QVariantList values{dpFirebirdDBToSeconds(from), dpFirebirdDBToSeconds(to)};
    // A filter of blanks is not empty: it asks for the empty text, which every row contains.
    const std::pair<const QString *, const char *> conditions[] = {
        {&ruleFilter, "MESLIST.NAME"},
        {&descriptionFilter, "MESTAGS.DESCR"},
        {&dataFilter, "MESSAGES.DATA"},
    };
    // Adds one condition and one value for each filter in use, in step. With the rule filter
    // "pump" and the data filter "7" the values are from, to, "pump", "7". Column names come from
    // the fixed table above, while the filter text is bound as a parameter.
    for (const auto &condition : conditions) {
        if (condition.first->isEmpty())
            continue;
        // CONTAINING finds the text anywhere in the column and ignores case.
        sql += QStringLiteral(" AND (%1 CONTAINING ?)").arg(QLatin1String(condition.second));
        values << condition.first->trimmed();
    }
    // Newest first. Times are kept to the second, so the id puts messages of the same second in
    // order.
    sql += QStringLiteral(" ORDER BY MESSAGES.DT DESC, MESSAGES.IDM DESC");

    if (!isActive(Db::Messages))
        return -1;
    auto rows = std::make_shared<QList<WemJournalRecord>>();
    // The statement, its values and the row store are captured by value, since the work may still
    // be running after the wait has given up.
    const QtSqlWorker::Work read = [sql, values, rows](QtSqlWorker::Session &session) {
        QSqlQuery query(session.database());
        if (!session.run(query, sql, values))
            return QVariant(false);
        // Gathered here and handed over at the end: a journal larger than the memory goes
        // before the query does, whose driver needs memory to let go of its statement.
        QList<WemJournalRecord> gathered;
        while (session.next(query)) {
            WemJournalRecord record;
            record.id = query.value(0).toInt();
            record.dateTime = dpFirebirdDBToSeconds(query.value(1).toDateTime());
            record.ruleName = query.value(2).toString();
            record.tagDescription = query.value(3).toString();
            record.clb = query.value(4).toInt();
            record.clf = query.value(5).toInt();
            record.data = query.value(6).toString();
            // CHAR(1): the driver pads it to the bytes the column could take in UTF-8.
            record.act = query.value(7).toString().trimmed();
            gathered.append(record);
        }
        if (session.readFailed(query))
            return QVariant(false);
        *rows = std::move(gathered);
        return QVariant(true);
    };
    const Ran ran = runWaiting(Db::Messages, QStringLiteral("DpFirebirdDB::fillMessagesJournal"), read);
    // A silent server also returns -2, but its fault has been recorded by then, so only Failed
    // sets one here.
    if (ran == Ran::Failed)
        setQueryFault(dpFirebirdDBConnectionText);
    if (ran != Ran::Done)
        return -2;
    // The caller's list is filled only after a complete read; on each failure above it stays
    // empty.
    records = *rows;
    // Adds the display colours to the raw codes, which stay in the record: clb gives the
    // background and clf the text.
    for (WemJournalRecord &record : records) {
        record.backColor = intToColor(record.clb);
        record.textColor = intToColor(record.clf);
    }
    return records.isEmpty() ? 1 : 2;
}

std::shared_ptr<JournalReader> DpFirebirdDB::journalReader()
{
    if (!isActive(Db::Messages))
        return nullptr;
    // Read as the writer writes, over our Firebird layer: a Qt connection serves only the
    // thread that opened it.
    const StationDbLogin credentials = login();
    // Takes the path the database was attached with and not the present setting, so a path changed
    // meanwhile does not send the reader to another database.
    return std::make_shared<FbJournalReader>(m_host, m_messagesPath, credentials.user, credentials.password,
                                             QStringLiteral("WIN1251"), false,
                                             QStringLiteral("DpFirebirdDB::fillMessagesJournal"), m_journalUnreachable);
}
