// Message storage, work places, message rules and the journal of DpIBPPDB.

#include "providers/db/dpibppdb.h"

#include "core/classlogger.h"
#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "providers/db/messageschemewem.h"
#include "providers/db/wemmessage.h"
#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"
#include "providers/db/dbfaults.h"
#include "providers/db/messagekindid.h"
#include "providers/db/fb/columnvalue.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fbjournalreader.h"
#include "providers/db/stationdblogin.h"
#include "providers/db/fbattempts.h"

#include <utility>

namespace {

// Saves alarm events and operator texts, looks up and creates work places, and reads message rules
// and the journal. Both save methods build a JournalWriter::Entry and hand it to writeJournal with
// journalTarget(); the result comes back later through the callbacks of journalEvents(), which set
// queryFault and the fault text. Place look-ups and rule reads go to a worker, so their lambdas
// hold copies or shared results, while fillMessagesJournal fills the caller's list by reference
// through runQuery. An asynchronous rule request takes a ticket, reads on the worker, comes back
// queued to rulesAnswered and is answered there if its ticket still stands.
const QString senderSaveMessage = QStringLiteral("DpIBPPDB::saveMessage");
const QString senderSaveMessageText = QStringLiteral("DpIBPPDB::saveMessageText");
const QString senderSaveMessageLocal = QStringLiteral("DpIBPPDB::saveMessage_local");
const QString senderRequestPlaceId = QStringLiteral("bool DpIBPPDB::requestPlaceId(const QString&, int&)");
const QString senderInsertPlaceId = QStringLiteral("bool DpIBPPDB::insertPlaceId(const QString&)");
const QString senderGetPlaceId = QStringLiteral("virtual int DpIBPPDB::getPlaceId(const QString&, bool)");
const QString senderFillRules = QStringLiteral("DpIBPPDB::fillMessagesRules");
const QString senderFillJournal = QStringLiteral("DpIBPPDB::fillMessagesJournal");

// Message times are kept to the second.
QDateTime toSeconds(const QDateTime &time)
{
    // Cuts the milliseconds off and does not round: 12:30:45.678 becomes 12:30:45.000.
    return time.addMSecs(-time.time().msec());
}

} // namespace

// --- the journal: alarm events and operator text messages ---

JournalWriter::Target DpIBPPDB::journalTarget() const
{
    // The login is resolved at each call, so an entry handed over after the user name or password
    // changed goes out with the new ones.
    const StationDbLogin login = StationDbLogin::resolve(m_dbUserName, m_dbPassword);
    JournalWriter::Target target;
    target.host = m_host;
    target.path = m_dbMessages;
    target.user = login.user;
    target.password = login.password;
    // journalReader() names the same character set, so text is read back in the encoding it was
    // written in.
    target.charSet = QStringLiteral("WIN1251");
    target.attempts = 3;
    target.usersAndPlaces = true;
    return target;
}

// All callbacks but linkLost capture the provider, so they must not be called once it is gone.
JournalWriter::Events DpIBPPDB::journalEvents()
{
    // Senders of the log and state texts, by the part of the write that failed.
    const auto operation = [](JournalWriter::Step step) {
        switch (step) {
        case JournalWriter::Step::Alarm:
            return senderSaveMessage;
        case JournalWriter::Step::Kind:
            return senderSaveMessageText;
        case JournalWriter::Step::Message:
            // Message leaves the switch and takes the sender below, as would a step that has no
            // case here.
            break;
        }
        return senderSaveMessageLocal;
    };
    JournalWriter::Events events;
    events.attemptFailed = [this, operation](const JournalWriter::Entry &, JournalWriter::Step step,
                                             const JournalWriter::Failure &failure) {
        // A failure that names its own statement is logged under that name; an empty name or
        // "saveMessage" says too little, so the step decides. Step::Kind with an empty statement,
        // for example, is logged as DpIBPPDB::saveMessageText.
        const QString sender = failure.statement.isEmpty() || failure.statement == QLatin1String("saveMessage")
            ? operation(step)
            : QStringLiteral("DpIBPPDB::") + failure.statement;
        // Only logged: one failed attempt does not yet mean a lost message, so queryFault is left
        // to the callbacks below.
        logError(queryFailureText(Db::Messages, failure.driverText), sender);
    };
    events.lost = [this, operation](const JournalWriter::Entry &entry, JournalWriter::Step step,
                                    const JournalWriter::Failure &) {
        // The entry is given up here. The fault text carries no driver text, which attemptFailed
        // logs; the entry's own texts go to the log so that its content can still be found there.
        queryFault = true;
        setFault(queryFailureText(Db::Messages, QString()), operation(step));
        DbFaults::logLostMessage(entry.sender, entry.time, entry.ruleText, entry.tagText);
    };
    // A stored entry ends the fault that an earlier lost one began.
    events.written = [this](const JournalWriter::Entry &) { queryFault = false; };
    events.noObject = [this](const JournalWriter::Entry &, int kindId) {
        // The database did its part, so this counts as no fault, only as a warning with the kind's
        // number.
        queryFault = false;
        // The journal shows a message by its object; without one there is no row to show.
        logWarning(QStringLiteral("Сообщение без имени объекта не сохраняется (вид %1).").arg(kindId),
                   senderSaveMessageLocal);
    };
    events.linkLost = [](const QString &driverText) {
        logError(QStringLiteral("%1\n%2").arg(QStringLiteral("База сообщений."), driverText),
                 QStringLiteral("DpIBPPDB::dbConnect"));
    };
    return events;
}

// True means that the entry was handed to the journal writer, not that it is stored; a later loss
// is told by the lost callback. False means the guard refused or the message was incomplete.
bool DpIBPPDB::saveMessage(WemMessage *message)
{
    if (!guard(Db::Messages, senderSaveMessage))
        return false;
    // Each step passes a null on, so testing the rule alone covers a missing message, tag and rule
    // before the message is dereferenced below.
    WemMessageTag *tag = message ? message->messageTag() : nullptr;
    WemMessageRule *rule = tag ? tag->rule() : nullptr;
    if (!rule || !message->dateTime().isValid()) {
        // Nothing to store it under; the caller's record is incomplete.
        DbFaults::logLostMessage(senderSaveMessage, message ? message->dateTime() : QDateTime(),
                                 rule ? QStringLiteral("%1 %2").arg(rule->id()).arg(rule->name()) : QString(),
                                 tag ? QStringLiteral("%1 %2").arg(tag->id()).arg(tag->tagName()) : QString());
        return false;
    }
    // The message as it is now: the caller goes on changing it.
    JournalWriter::Entry entry;
    entry.kind = JournalWriter::Entry::Kind::Alarm;
    entry.time = toSeconds(message->dateTime());
    entry.ruleId = rule->id();
    entry.tagId = tag->id();
    // Without a scheme the entry keeps the colours it was constructed with.
    if (const MessageSchemeWem *scheme = message->scheme()) {
        entry.backColor = scheme->backgroundColorCode();
        entry.textColor = scheme->textColorCode();
    }
    entry.userId = message->userId();
    entry.placeId = message->placeId();
    entry.sender = senderSaveMessage;
    // Number and name are for the log of a lost message: rule 7 named "Pump" reads "7 Pump". They
    // are made now because the lost callback sees only the entry.
    entry.ruleText = QStringLiteral("%1 %2").arg(rule->id()).arg(rule->name());
    entry.tagText = QStringLiteral("%1 %2").arg(tag->id()).arg(tag->tagName());
    writeJournal(journalTarget(), entry);
    return true;
}

void DpIBPPDB::saveMessageText(const QString &messageText, int textColor, int backColor, const QString &objectName,
                               const QString &data, int userId, int placeId)
{
    if (!guard(Db::Messages, senderSaveMessageText))
        return;
    JournalWriter::Entry entry;
    entry.kind = JournalWriter::Entry::Kind::Text;
    // The caller gives no time: the text is dated when it is handed over, by WemClock.
    entry.time = toSeconds(WemClock::now());
    entry.text = messageText;
    // left() keeps at most maxTextLength characters and returns a shorter string unchanged.
    entry.objectName = objectName.left(maxTextLength);
    entry.data = data.left(maxTextLength);
    entry.backColor = backColor;
    entry.textColor = textColor;
    entry.userId = userId;
    entry.placeId = placeId;
    entry.sender = senderSaveMessageText;
    // An operator text has no rule or tag, so the text itself and the shortened object name take
    // their places in the log of a lost message.
    entry.ruleText = messageText;
    entry.tagText = entry.objectName;
    writeJournal(journalTarget(), entry);
}

// --- work places ---

int DpIBPPDB::getPlaceId(const QString &placeName, bool create)
{
    if (!guard(Db::Messages, senderGetPlaceId))
        return -1;
    int id = -1;
    // A failed read must end here. Taken for "no such place", it would lead to an insert and
    // perhaps a second row with the same name.
    if (!requestPlaceId(placeName, id))
        return -1;
    // An id of 0 or more counts as found. With create false, a missing place gives -1, the same
    // value as a failure.
    if (!create || id >= 0)
        return id;
    // The insert supplies the name only, so the new id is read back with the same look-up.
    if (!insertPlaceId(placeName) || !requestPlaceId(placeName, id))
        return -1;
    return id;
}

// The result tells whether the query ran, not whether the place exists: a missing place gives true
// with id -1. On false, id keeps its old value.
bool DpIBPPDB::requestPlaceId(const QString &name, int &id)
{
    // Shared with the worker, which may still be running when this method has given up; a
    // reference to the caller's id could dangle by then. Each attempt sets it back to -1, so
    // nothing is left over from a broken one.
    auto found = std::make_shared<int>(-1);
    QueryOptions options;
    options.recordsFault = false;
    const bool read = runAside(senderRequestPlaceId, options, [name, found](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("SELECT ID FROM PLACES WHERE NAME = ?"));
        statement.set(1, name);
        statement.execute();
        *found = -1;
        // The first row is enough; if a name is stored twice, no order is asked for, so either id
        // may come.
        if (statement.fetch())
            statement.get(1, *found);
        statement.close();
        return true;
    });
    if (read)
        id = *found;
    return read;
}

bool DpIBPPDB::insertPlaceId(const QString &name)
{
    QueryOptions options;
    options.access = IBPP::AccessMode::Write;
    options.recordsFault = false;
    // The name is captured by value for the same reason as in requestPlaceId: the attempt may
    // outlast the caller's string.
    return runAside(senderInsertPlaceId, options, [name](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("INSERT INTO PLACES (NAME) VALUES (?)"));
        statement.set(1, name);
        statement.execute();
        return true;
    });
}

// --- message rules ---

// What a read of the rules made, on the worker; each attempt starts from nothing, and what
// nobody took goes with the last owner.
struct DpIBPPDB::RulesRead
{
    // Both lists own their objects until someone takes them out. Tags point at rules of the other
    // list, so the two have to be handed over or deleted together.
    QList<WemMessageTag *> tags;
    QList<WemMessageRule *> rules;

    ~RulesRead() { clear(); }
    void clear()
    {
        qDeleteAll(tags);
        qDeleteAll(rules);
        // qDeleteAll leaves the deleted pointers in the list. Without emptying it, the next
        // clear(), at the latest the one in the destructor, would delete them again.
        tags.clear();
        rules.clear();
    }
};

// The attempt shared by fillMessagesRules and requestMessagesRules. It captures the result and not
// the provider, so it can run on after the provider is gone.
DpIBPPDB::Attempt DpIBPPDB::rulesAttempt(const std::shared_ptr<RulesRead> &read)
{
    return [read](IBPP::Statement &ruleStatement) {
        read->clear();
        // A second statement is needed because the rule cursor stays open while the tags of each
        // rule are fetched. It shares the transaction, so rules and tags are read in the same one.
        IBPP::Statement tagStatement(ruleStatement.database(), ruleStatement.transaction());
        // Prepared once and executed for each rule with its IDMSG; tags whose name begins with '#'
        // are left out.
        tagStatement.prepare(
            QStringLiteral("SELECT * FROM MESTAGS WHERE (IDMSG = ?) AND (TAGNAME NOT STARTING WITH '#')"));
        ruleStatement.execute(QStringLiteral("SELECT * FROM MESLIST WHERE ALARM > 0"));
        while (ruleStatement.fetch()) {
            auto *rule = new WemMessageRule;
            // Appended before its columns are read: if one of the reads throws, the list already
            // owns the rule and frees it.
            read->rules.append(rule);
            int number = 0;
            ruleStatement.get(QStringLiteral("IDMSG"), number);
            rule->setId(number);
            QString name;
            ruleStatement.get(QStringLiteral("NAME"), name);
            rule->setName(name);
            // Each row holds the text colour column, then the background column. States count from
            // 1 and rows from 0, so state 2 reads CLF_OUT and CLB_OUT from row 1.
            const char *const stateColumns[3][2] = {{"CLF_INP", "CLB_INP"}, {"CLF_OUT", "CLB_OUT"}, {"CLF_ACK", "CLB_ACK"}};
            for (int state = 1; state <= 3; ++state) {
                int text = 0;
                int back = 0;
                ruleStatement.get(QLatin1String(stateColumns[state - 1][0]), text);
                ruleStatement.get(QLatin1String(stateColumns[state - 1][1]), back);
                rule->setStateColors(state, text, back);
            }
            // Set back before each column: should a read leave the variable as it is, the rule
            // gets 0 and not the previous column's value.
            number = 0;
            ruleStatement.get(QStringLiteral("ALARM"), number);
            rule->setFlags(number);
            number = 0;
            ruleStatement.get(QStringLiteral("EVENTTYPE"), number);
            rule->setTestKind(number);
            number = 0;
            ruleStatement.get(QStringLiteral("EVENTVAL"), number);
            rule->setReference(number);

            tagStatement.set(1, rule->id());
            tagStatement.execute();
            // Older databases have no IDPLACE column: their tags belong to no place.
            int placeColumn = 0;
            try {
                // An unknown column name is reported by an exception. Columns are numbered from 1,
                // so 0 is free to mean that there is none.
                placeColumn = tagStatement.columnNum(QStringLiteral("IDPLACE"));
            } catch (const IBPP::Exception &) {
                placeColumn = 0;
            }
            while (tagStatement.fetch()) {
                auto *tag = new WemMessageTag;
                // Owned by the list before anything can throw, like the rule above.
                read->tags.append(tag);
                number = 0;
                tagStatement.get(QStringLiteral("IDTAG"), number);
                tag->setId(number);
                QString text;
                tagStatement.get(QStringLiteral("TAGNAME"), text);
                tag->setTagName(text);
                text.clear();
                tagStatement.get(QStringLiteral("DESCR"), text);
                tag->setDescription(text);
                // A tag without a place is treated like one whose place cannot be read.
                int place = -1;
                if (placeColumn > 0)
                    tagStatement.get(placeColumn, place);
                tag->setPlaceId(place);
                tag->setRule(rule);
                // Start values: no index yet, and state 0, which lies outside the states 1 to 3
                // that were given colours above.
                tag->setTagIndex(-1);
                tag->setState(0);
            }
            // The cursor is closed so that the prepared statement can be executed again for the
            // next rule.
            tagStatement.close();
        }
        return true;
    };
}

bool DpIBPPDB::fillMessagesRules(QList<MessageTag *> &tags, QList<MessageRule *> &rules)
{
    if (!guard(Db::Messages, senderFillRules))
        return false;
    // Emptied before the read, because after a failed one the caller's lists may no longer be
    // touched. A call the guard refuses leaves them as they were.
    tags.clear();
    rules.clear();
    auto read = std::make_shared<RulesRead>();
    // On false the provider or the caller may be gone: nothing of theirs is touched.
    if (!runAside(senderFillRules, QueryOptions(), rulesAttempt(read), [read] { read->clear(); }))
        return false;
    // The exchange empties the shared list first, so its destructor finds nothing to delete; from
    // here the objects belong to the caller.
    for (WemMessageRule *rule : std::exchange(read->rules, {}))
        rules.append(rule);
    for (WemMessageTag *tag : std::exchange(read->tags, {}))
        tags.append(tag);
    return true;
}

// The counterpart of fillMessagesRules that does not wait: the result goes to the answer callback,
// also when the request is refused.
void DpIBPPDB::requestMessagesRules(QObject *context, RulesAnswer answer)
{
    if (!guard(Db::Messages, senderFillRules)) {
        MessageRulesRequests::refuse(context, std::move(answer), QStringLiteral("База сообщений не активна."));
        return;
    }
    // Taken before the read starts, because rulesAnswered answers only a ticket it can still take.
    const MessageRulesRequests::Ticket ticket = m_rulesRequests.add(context, std::move(answer));
    auto read = std::make_shared<RulesRead>();
    // Written by the worker, read here once it has answered.
    auto failures = std::make_shared<QStringList>();
    const QueryOptions options;
    m_aside->read(
        QString(), this,
        [read, failures, options](IBPP::Database &database) {
            // Two results come back: this value tells whether the query worked, while "answered"
            // tells whether the worker came back at all. The work uses only shared data, not the
            // provider.
            return QVariant(FbAttempts::run(
                database, options.access, options.attempts, rulesAttempt(read),
                [failures](const QString &message) { failures->append(message); }, [read] { read->clear(); }));
        },
        [this, ticket, read, failures](bool answered, const QVariant &worked, const QString &error) {
            // Queued also when it failed at once, inside read(): the caller is not answered
            // before it has returned.
            QMetaObject::invokeMethod(
                this,
                [this, ticket, read, failures, answered, worked, error] {
                    // An empty QVariant converts to false, so a missing answer does not pass for a
                    // successful read. Qt drops the queued call if the provider is destroyed
                    // first.
                    rulesAnswered(ticket, read, failures, answered, worked.toBool(), error);
                },
                Qt::QueuedConnection);
        });
}

void DpIBPPDB::rulesAnswered(const MessageRulesRequests::Ticket &ticket, const std::shared_ptr<RulesRead> &read,
                             const std::shared_ptr<QStringList> &failures, bool answered, bool worked,
                             const QString &error)
{
    // Answered by a close already.
    if (!m_rulesRequests.take(ticket))
        return;
    QString reason;
    if (!answered) {
        reason = error;
        // Silence of the worker and failure of the query are tracked apart: m_asideSilence for the
        // first, m_rulesFault for the second.
        m_asideSilence.failed(queryFailureText(Db::Messages, error), senderFillRules);
    } else {
        // Any answer ends the silence, even one that reports a failed query, so this comes before
        // the result is looked at.
        m_asideSilence.worked(DbFaults::answersAgain(title(Db::Messages)), senderFillRules);
        if (!worked) {
            // The last attempt's message is the reason given: if three attempts failed, the third
            // text is reported.
            reason = failures->isEmpty() ? QString() : failures->last();
            // The message processing asks again at every refresh: the refusal is logged as
            // it begins and as it ends.
            m_rulesFault.failed(queryFailureText(Db::Messages, reason), senderFillRules);
        } else {
            m_rulesFault.worked(QStringLiteral("%1\nПравила сообщений прочитаны.").arg(title(Db::Messages)),
                                senderFillRules);
        }
    }
    if (answered && worked) {
        queryFault = false;
    } else {
        queryFault = true;
        setFault(queryFailureText(Db::Messages, QString()), senderFillRules);
    }
    // These stay empty unless the read worked; objects still in the shared result are freed with
    // its last owner.
    QList<MessageTag *> tags;
    QList<MessageRule *> rules;
    if (answered && worked) {
        for (WemMessageRule *rule : std::exchange(read->rules, {}))
            rules.append(rule);
        for (WemMessageTag *tag : std::exchange(read->tags, {}))
            tags.append(tag);
    }
    // Nothing of the provider's after the answer: it may close or delete the provider.
    MessageRulesRequests::answer(ticket, answered && worked, tags, rules, reason);
}

// --- journal ---

int DpIBPPDB::fillMessagesJournal(QList<WemJournalRecord> &records, const QString &unused, const QDateTime &from,
                                  const QDateTime &to, const QString &ruleFilter, const QString &descriptionFilter,
                                  const QString &dataFilter, const QString &userFilter, const QString &placeFilter)
{
    Q_UNUSED(unused)
    if (!guard(Db::Messages, senderFillJournal))
        return 0;
    // The values are matched to the fields by position. Most are strings, so the compiler would
    // not notice two filters that changed places.
    const WemJournalQuery query{from, to, ruleFilter, descriptionFilter, dataFilter, userFilter, placeFilter};
    // Emptied only after the guard, so a refused call leaves the caller's records alone.
    records.clear();
    const bool read = runQuery(
        Db::Messages, senderFillJournal, QueryOptions(),
        [&](IBPP::Statement &statement) {
            FbJournalReader::readRows(statement, query, true, records);
            return true;
        },
        [&] { records.clear(); });
    // 1 means that the read worked, not how many rows came: an empty journal gives 1 and no
    // records.
    return read ? 1 : 0;
}

std::shared_ptr<JournalReader> DpIBPPDB::journalReader()
{
    // Null while the message database is not attached. Otherwise the reader gets the host, path
    // and login instead of the provider's attachment.
    if (!isConnected(Db::Messages))
        return nullptr;
    const StationDbLogin login = StationDbLogin::resolve(m_dbUserName, m_dbPassword);
    return std::make_shared<FbJournalReader>(m_host, m_dbMessages, login.user, login.password,
                                             QStringLiteral("WIN1251"), true, senderFillJournal, m_journalUnreachable);
}
