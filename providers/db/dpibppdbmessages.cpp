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

namespace {

const QString senderSaveMessage = QStringLiteral("DpIBPPDB::saveMessage");
const QString senderSaveMessageText = QStringLiteral("DpIBPPDB::saveMessageText");
const QString senderSaveMessageLocal = QStringLiteral("DpIBPPDB::saveMessage_local");
const QString senderSearchMesId = QStringLiteral("DpIBPPDB::searchMesId");
const QString senderCreateMesId = QStringLiteral("DpIBPPDB::createMesId");
const QString senderSearchMesTag = QStringLiteral("DpIBPPDB::searchMesTag");
const QString senderGetMesOptions = QStringLiteral("DpIBPPDB::getMesOptions");
const QString senderInsertMessage = QStringLiteral("DpIBPPDB::insertMessage");
const QString senderRequestPlaceId = QStringLiteral("bool DpIBPPDB::requestPlaceId(const QString&, int&)");
const QString senderInsertPlaceId = QStringLiteral("bool DpIBPPDB::insertPlaceId(const QString&)");
const QString senderGetPlaceId = QStringLiteral("virtual int DpIBPPDB::getPlaceId(const QString&, bool)");
const QString senderFillRules = QStringLiteral("DpIBPPDB::fillMessagesRules");
const QString senderFillJournal = QStringLiteral("DpIBPPDB::fillMessagesJournal");

const int white = 16777215;

// Message times are kept to the second.
IBPP::Timestamp toSeconds(const QDateTime &time)
{
    const QDateTime whole = time.addMSecs(-time.time().msec());
    return IBPP::Timestamp::fromQDateTime(whole);
}

void setIdOrNull(IBPP::Statement &statement, int parameter, int id)
{
    if (id < 0)
        statement.setNull(parameter);
    else
        statement.set(parameter, id);
}

QString textColumn(const IBPP::Statement &statement, int column)
{
    QString text;
    statement.get(column, text);
    return text;
}

} // namespace

// --- alarm events ---

bool DpIBPPDB::saveMessage(WemMessage *message)
{
    if (!guard(Db::Messages, senderSaveMessage))
        return false;
    WemMessageTag *tag = message ? message->messageTag() : nullptr;
    WemMessageRule *rule = tag ? tag->rule() : nullptr;
    if (!rule || !message->dateTime().isValid()) {
        // Nothing to store it under; the caller's record is incomplete.
        logLostMessage(senderSaveMessage, message ? message->dateTime() : QDateTime(),
                       rule ? QStringLiteral("%1 %2").arg(rule->id()).arg(rule->name()) : QString(),
                       tag ? QStringLiteral("%1 %2").arg(tag->id()).arg(tag->tagName()) : QString());
        return false;
    }
    int backColor = 0;
    int textColor = 0;
    if (const MessageSchemeWem *scheme = message->scheme()) {
        backColor = scheme->backgroundColorCode();
        textColor = scheme->textColorCode();
    }
    const IBPP::Timestamp time = toSeconds(message->dateTime());
    const int ruleId = rule->id();
    const int tagId = tag->id();
    const int userId = message->userId();
    const int placeId = message->placeId();

    QueryOptions options;
    options.access = IBPP::AccessMode::Write;
    const bool stored = runQuery(Db::Messages, senderSaveMessage, options, [&](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("INSERT INTO MESSAGES (DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE) "
                                         "VALUES (?, ?, ?, 'A', ?, ?, ?, ?)"));
        statement.set(1, time);
        statement.set(2, ruleId);
        statement.set(3, tagId);
        statement.set(4, backColor);
        statement.set(5, textColor);
        setIdOrNull(statement, 6, userId);
        setIdOrNull(statement, 7, placeId);
        statement.execute();
        return true;
    });
    if (!stored)
        logLostMessage(senderSaveMessage, message->dateTime(), QStringLiteral("%1 %2").arg(ruleId).arg(rule->name()),
                       QStringLiteral("%1 %2").arg(tagId).arg(tag->tagName()));
    return stored;
}

void DpIBPPDB::logLostMessage(const QString &sender, const QDateTime &time, const QString &rule, const QString &tag)
{
    DbFaults::logLostMessage(sender, time, rule, tag);
}

// --- operator text messages ---

void DpIBPPDB::saveMessageText(const QString &messageText, int textColor, int backColor, const QString &objectName,
                               const QString &data, int userId, int placeId)
{
    if (!guard(Db::Messages, senderSaveMessageText))
        return;
    const QDateTime now = WemClock::now();
    int kindId = 0;
    QueryOptions options;
    options.access = IBPP::AccessMode::Write;
    const bool kindKnown = runQuery(Db::Messages, senderSaveMessageText, options, [&](IBPP::Statement &statement) {
        if (!searchMesId(statement, messageText, kindId))
            return false;
        if (kindId < 1 && !createMesId(statement, messageText, backColor, textColor, kindId))
            return false;
        return true;
    });
    if (!kindKnown) {
        logLostMessage(senderSaveMessageText, now, messageText, objectName.left(maxTextLength));
        return;
    }
    if (!saveMessage_local(kindId, objectName, data, userId, placeId))
        logLostMessage(senderSaveMessageText, now, messageText, objectName.left(maxTextLength));
}

bool DpIBPPDB::saveMessage_local(int kindId, const QString &objectName, const QString &data, int userId, int placeId)
{
    if (!guard(Db::Messages, senderSaveMessageLocal))
        return false;
    const QString object = objectName.left(maxTextLength);
    const QString text = data.left(maxTextLength);
    if (object.isEmpty()) {
        // The journal shows a message by its object; without one there is no row to show.
        logWarning(QStringLiteral("Сообщение без имени объекта не сохраняется (вид %1).").arg(kindId),
                   senderSaveMessageLocal);
        return true;
    }
    QueryOptions options;
    options.access = IBPP::AccessMode::Write;
    return runQuery(Db::Messages, senderSaveMessageLocal, options, [&](IBPP::Statement &statement) {
        int tagId = -2;
        if (!searchMesTag(statement, object, tagId))
            return false;
        if (tagId < 1) {
            if (!insertMesTag(statement, object, kindId) || !searchMesTag(statement, object, tagId))
                return false;
            // A pseudo-tag the database does not hand back cannot carry the message: the
            // attempt failed, it did not succeed without a row.
            if (tagId < 1) {
                statementFailed(statement, senderSearchMesTag,
                                QStringLiteral("MESTAGS: псевдотег \"#%1\" не найден после добавления.").arg(object));
                return false;
            }
        }
        int back = 0;
        int fore = white;
        if (!getMesOptions(statement, kindId, back, fore))
            return false;
        return insertMessage(statement, kindId, tagId, text, back, fore, userId, placeId);
    });
}

bool DpIBPPDB::searchMesId(IBPP::Statement &statement, const QString &text, int &id)
{
    id = 0;
    try {
        statement.prepare(QStringLiteral("SELECT IDMSG FROM MESLIST WHERE IDMSG >= %1 AND NAME = ?")
                              .arg(firstTextKindId));
        statement.set(1, text);
        statement.execute();
        if (statement.fetch())
            statement.get(1, id);
        statement.close();
        return true;
    } catch (const IBPP::Exception &e) {
        statementFailed(statement, senderSearchMesId, e.message());
        return false;
    }
}

bool DpIBPPDB::createMesId(IBPP::Statement &statement, const QString &text, int backColor, int textColor, int &id)
{
    try {
        id = int(MessageKindId::allocate([&](const QString &sql, const QString &parameter) {
            MessageKindId::Value value;
            statement.prepare(sql);
            if (!parameter.isNull())
                statement.set(1, parameter);
            statement.execute();
            if (statement.fetch())
                value.found = statement.get(1, value.value);
            statement.close();
            value.ok = true;
            return value;
        }));
        statement.prepare(MessageKindId::insertStatement());
        statement.set(1, id);
        statement.set(2, text);
        statement.set(3, backColor);
        statement.set(4, textColor);
        statement.execute();
        return true;
    } catch (const IBPP::Exception &e) {
        statementFailed(statement, senderCreateMesId, e.message());
        return false;
    }
}

bool DpIBPPDB::searchMesTag(IBPP::Statement &statement, const QString &objectName, int &id)
{
    id = -2;
    try {
        statement.prepare(QStringLiteral("SELECT IDTAG FROM MESTAGS WHERE TAGNAME = ?"));
        statement.set(1, QStringLiteral("#") + objectName);
        statement.execute();
        id = -1;
        if (statement.fetch())
            statement.get(1, id);
        statement.close();
        return true;
    } catch (const IBPP::Exception &e) {
        statementFailed(statement, senderSearchMesTag, e.message());
        return false;
    }
}

bool DpIBPPDB::insertMesTag(IBPP::Statement &statement, const QString &objectName, int kindId)
{
    try {
        statement.prepare(QStringLiteral("INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (?, ?, ?)"));
        statement.set(1, kindId);
        statement.set(2, QStringLiteral("#") + objectName);
        statement.set(3, objectName);
        statement.execute();
        return true;
    } catch (const IBPP::Exception &e) {
        statementFailed(statement, senderSearchMesTag, e.message());
        return false;
    }
}

bool DpIBPPDB::getMesOptions(IBPP::Statement &statement, int kindId, int &backColor, int &textColor)
{
    try {
        statement.prepare(QStringLiteral("SELECT IDMSG, CLB_INP, CLF_INP FROM MESLIST WHERE IDMSG = ?"));
        statement.set(1, kindId);
        statement.execute();
        if (statement.fetch()) {
            statement.get(2, backColor);
            statement.get(3, textColor);
        }
        statement.close();
        return true;
    } catch (const IBPP::Exception &e) {
        statementFailed(statement, senderGetMesOptions, e.message());
        return false;
    }
}

bool DpIBPPDB::insertMessage(IBPP::Statement &statement, int kindId, int tagId, const QString &data, int backColor,
                             int textColor, int userId, int placeId)
{
    try {
        statement.prepare(QStringLiteral("INSERT INTO MESSAGES (DT, IDMSG, IDTAG, DATA, ACT, CLB, CLF, IDUSER, IDPLACE) "
                                         "VALUES (?, ?, ?, ?, 'M', ?, ?, ?, ?)"));
        statement.set(1, toSeconds(WemClock::now()));
        statement.set(2, kindId);
        statement.set(3, tagId);
        statement.set(4, data);
        statement.set(5, backColor);
        statement.set(6, textColor);
        setIdOrNull(statement, 7, userId);
        setIdOrNull(statement, 8, placeId);
        statement.execute();
        return true;
    } catch (const IBPP::Exception &e) {
        statementFailed(statement, senderInsertMessage, e.message());
        return false;
    }
}

// --- work places ---

int DpIBPPDB::getPlaceId(const QString &placeName, bool create)
{
    if (!guard(Db::Messages, senderGetPlaceId))
        return -1;
    int id = -1;
    if (!requestPlaceId(placeName, id))
        return -1;
    if (!create || id >= 0)
        return id;
    if (!insertPlaceId(placeName) || !requestPlaceId(placeName, id))
        return -1;
    return id;
}

bool DpIBPPDB::requestPlaceId(const QString &name, int &id)
{
    auto found = std::make_shared<int>(-1);
    QueryOptions options;
    options.recordsFault = false;
    const bool read = runAside(senderRequestPlaceId, options, [name, found](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("SELECT ID FROM PLACES WHERE NAME = ?"));
        statement.set(1, name);
        statement.execute();
        *found = -1;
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
    return runAside(senderInsertPlaceId, options, [name](IBPP::Statement &statement) {
        statement.prepare(QStringLiteral("INSERT INTO PLACES (NAME) VALUES (?)"));
        statement.set(1, name);
        statement.execute();
        return true;
    });
}

// --- message rules ---

bool DpIBPPDB::fillMessagesRules(QList<MessageTag *> &tags, QList<MessageRule *> &rules)
{
    if (!guard(Db::Messages, senderFillRules))
        return false;
    tags.clear();
    rules.clear();
    // What an attempt made; a failed attempt destroys it, a good one hands it over.
    QList<WemMessageTag *> newTags;
    QList<WemMessageRule *> newRules;
    auto reset = [&] {
        qDeleteAll(newTags);
        qDeleteAll(newRules);
        newTags.clear();
        newRules.clear();
    };
    const bool read = runQuery(
        Db::Messages, senderFillRules, QueryOptions(),
        [&](IBPP::Statement &ruleStatement) {
            IBPP::Statement tagStatement(ruleStatement.database(), ruleStatement.transaction());
            tagStatement.prepare(
                QStringLiteral("SELECT * FROM MESTAGS WHERE (IDMSG = ?) AND (TAGNAME NOT STARTING WITH '#')"));
            ruleStatement.execute(QStringLiteral("SELECT * FROM MESLIST WHERE ALARM > 0"));
            while (ruleStatement.fetch()) {
                auto *rule = new WemMessageRule;
                newRules.append(rule);
                int number = 0;
                ruleStatement.get(QStringLiteral("IDMSG"), number);
                rule->setId(number);
                QString name;
                ruleStatement.get(QStringLiteral("NAME"), name);
                rule->setName(name);
                const char *const stateColumns[3][2] = {
                    {"CLF_INP", "CLB_INP"}, {"CLF_OUT", "CLB_OUT"}, {"CLF_ACK", "CLB_ACK"}};
                for (int state = 1; state <= 3; ++state) {
                    int text = 0;
                    int back = 0;
                    ruleStatement.get(QLatin1String(stateColumns[state - 1][0]), text);
                    ruleStatement.get(QLatin1String(stateColumns[state - 1][1]), back);
                    rule->setStateColors(state, text, back);
                }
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
                    placeColumn = tagStatement.columnNum(QStringLiteral("IDPLACE"));
                } catch (const IBPP::Exception &) {
                    placeColumn = 0;
                }
                while (tagStatement.fetch()) {
                    auto *tag = new WemMessageTag;
                    newTags.append(tag);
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
                    tag->setTagIndex(-1);
                    tag->setState(0);
                }
                tagStatement.close();
            }
            return true;
        },
        reset);
    if (!read)
        return false;
    for (WemMessageRule *rule : qAsConst(newRules))
        rules.append(rule);
    for (WemMessageTag *tag : qAsConst(newTags))
        tags.append(tag);
    return true;
}

// --- journal ---

int DpIBPPDB::fillMessagesJournal(QList<WemJournalRecord> &records, const QString &unused, const QDateTime &from,
                                  const QDateTime &to, const QString &ruleFilter, const QString &descriptionFilter,
                                  const QString &dataFilter, const QString &userFilter, const QString &placeFilter)
{
    Q_UNUSED(unused)
    if (!guard(Db::Messages, senderFillJournal))
        return 0;

    QString sql = QStringLiteral(
        "SELECT MESSAGES.IDM, MESSAGES.DT, MESLIST.NAME, MESTAGS.DESCR, MESSAGES.CLB, MESSAGES.CLF, "
        "MESSAGES.DATA, MESSAGES.ACT, USERS.NAME AS USERNAME, PLACES.NAME AS PLACENAME "
        "FROM MESSAGES "
        "JOIN MESLIST ON MESLIST.IDMSG = MESSAGES.IDMSG "
        "JOIN MESTAGS ON MESTAGS.IDTAG = MESSAGES.IDTAG "
        "LEFT JOIN USERS ON USERS.IDUSER = MESSAGES.IDUSER "
        "LEFT JOIN PLACES ON PLACES.ID = MESSAGES.IDPLACE "
        "WHERE (MESSAGES.DT >= ?) AND (MESSAGES.DT <= ?)");
    // A filter of blanks is not empty: it asks for the empty text, which every row contains.
    QStringList filters;
    const std::pair<const QString *, const char *> conditions[] = {
        {&ruleFilter, "MESLIST.NAME"},
        {&descriptionFilter, "MESTAGS.DESCR"},
        {&dataFilter, "MESSAGES.DATA"},
        {&userFilter, "USERS.NAME"},
        {&placeFilter, "PLACES.NAME"},
    };
    for (const auto &condition : conditions) {
        if (condition.first->isEmpty())
            continue;
        sql += QStringLiteral(" AND (%1 CONTAINING ?)").arg(QLatin1String(condition.second));
        filters.append(condition.first->trimmed());
    }
    sql += QStringLiteral(" ORDER BY MESSAGES.DT DESC, MESSAGES.IDM DESC");

    const IBPP::Timestamp lower = toSeconds(from);
    const IBPP::Timestamp upper = toSeconds(to);
    records.clear();
    const bool read = runQuery(
        Db::Messages, senderFillJournal, QueryOptions(),
        [&](IBPP::Statement &statement) {
            statement.prepare(sql);
            statement.set(1, lower);
            statement.set(2, upper);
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
                record.act = textColumn(statement, 8);
                record.userName = textColumn(statement, 9);
                record.placeName = textColumn(statement, 10);
                records.append(record);
            }
            return true;
        },
        [&] { records.clear(); });
    return read ? 1 : 0;
}
