// Message storage, message rules and the journal of DpFirebirdDB.

#include "providers/db/dpfirebirddb.h"

#include "core/classlogger.h"
#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "providers/db/dbfaults.h"
#include "providers/db/messagekindid.h"
#include "providers/db/messageschemewem.h"
#include "providers/db/wemmessage.h"
#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// "c" is a Latin letter in these texts, as the stations have always shown them.
const QString dpFirebirdDBConnectionText = QStringLiteral(" невозможно установить соединение c \n базой сообщений");
const QString dpFirebirdDBShortConnectionText = QStringLiteral(" невозможно установить соединение c \n базой ");
const QString dpFirebirdDBSaveMessage = QStringLiteral("DpFirebirdDB::saveMessage");
const QString dpFirebirdDBSaveMessageText = QStringLiteral("DpFirebirdDB::saveMessageText");
const QString dpFirebirdDBSearchMesTag = QStringLiteral("DpFirebirdDB::searchMesTag");
const int dpFirebirdDBWhite = 16777215;

// Message times are kept to the second.
QDateTime dpFirebirdDBToSeconds(const QDateTime &time)
{
    return time.addMSecs(-time.time().msec());
}

int dpFirebirdDBInt(const QSqlQuery &query, const QString &column)
{
    return query.value(column).toInt();
}

} // namespace

int DpFirebirdDB::getPlaceId(const QString &placeName, bool create)
{
    Q_UNUSED(placeName)
    Q_UNUSED(create)
    return 0;
}

// --- alarm events ---

bool DpFirebirdDB::saveMessage(WemMessage *message)
{
    WemMessageTag *tag = message ? message->messageTag() : nullptr;
    WemMessageRule *rule = tag ? tag->rule() : nullptr;
    const QDateTime time = message ? message->dateTime() : QDateTime();
    const QString ruleText = rule ? QStringLiteral("%1 %2").arg(rule->id()).arg(rule->name()) : QString();
    const QString tagText = tag ? QStringLiteral("%1 %2").arg(tag->id()).arg(tag->tagName()) : QString();
    queryFault = false;
    if (!isActive(m_messagesDb)) {
        setQueryFault(dpFirebirdDBConnectionText);
        DbFaults::logLostMessage(dpFirebirdDBSaveMessage, time, ruleText, tagText);
        return false;
    }
    if (!rule || !time.isValid()) {
        // Nothing to store it under; the caller's record is incomplete.
        DbFaults::logLostMessage(dpFirebirdDBSaveMessage, time, ruleText, tagText);
        return false;
    }
    int backColor = 0;
    int textColor = 0;
    if (const MessageSchemeWem *scheme = message->scheme()) {
        backColor = scheme->backgroundColorCode();
        textColor = scheme->textColorCode();
    }
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query,
             QStringLiteral("INSERT INTO MESSAGES (DT, IDMSG, IDTAG, ACT, CLB, CLF) VALUES (?, ?, ?, 'A', ?, ?)"),
             {dpFirebirdDBToSeconds(time), rule->id(), tag->id(), backColor, textColor})) {
        setQueryFault(dpFirebirdDBConnectionText);
        DbFaults::logLostMessage(dpFirebirdDBSaveMessage, time, ruleText, tagText);
        return false;
    }
    return true;
}

// --- operator text messages ---

void DpFirebirdDB::saveMessageText(const QString &messageText, int textColor, int backColor,
                                   const QString &objectName, const QString &data, int userId, int placeId)
{
    Q_UNUSED(userId)
    Q_UNUSED(placeId)
    saveMessageText(messageText, objectName, data, backColor, textColor);
}

void DpFirebirdDB::saveMessageText(const QString &text, const QString &objectName, const QString &data,
                                   int backColor, int textColor)
{
    const QDateTime now = WemClock::now();
    queryFault = false;
    if (!isActive(m_messagesDb)) {
        setQueryFault(dpFirebirdDBShortConnectionText);
        DbFaults::logLostMessage(dpFirebirdDBSaveMessageText, now, text, objectName.left(maxTextLength));
        return;
    }

    auto query = queryOn(Db::Messages);
    int kindId = 0;
    if (run(*query, QStringLiteral("SELECT IDMSG FROM MESLIST WHERE IDMSG >= %1 AND NAME = ?")
                       .arg(MessageKindId::firstId),
            {text})) {
        if (query->next())
            kindId = query->value(0).toInt();
        else if (readFailed(*query))
            setQueryFault(dpFirebirdDBConnectionText);
    } else {
        setQueryFault(dpFirebirdDBConnectionText);
    }
    query->finish();

    if (kindId <= 0) {
        const qint64 id = MessageKindId::allocate([&](const QString &sql, const QString &parameter) {
            MessageKindId::Value value;
            QVariantList values;
            if (!parameter.isNull())
                values << parameter;
            value.ok = run(*query, sql, values);
            if (value.ok && query->next() && !query->value(0).isNull()) {
                value.found = true;
                value.value = query->value(0).toLongLong();
            }
            value.ok = value.ok && !readFailed(*query);
            query->finish();
            return value;
        });
        if (id < 0 || !query || !run(*query, MessageKindId::insertStatement(), {int(id), text, backColor, textColor})) {
            setQueryFault(dpFirebirdDBConnectionText);
            DbFaults::logLostMessage(dpFirebirdDBSaveMessageText, now, text, objectName.left(maxTextLength));
            showMessage(QStringLiteral("Ошибка при сохранении сообщения!"), QStringLiteral("SaveMessageText"));
            return;
        }
        kindId = int(id);
    }
    saveMessage(kindId, objectName, data);
}

void DpFirebirdDB::saveMessage(int kindId, const QString &objectName, const QString &data)
{
    queryFault = false;
    if (!isActive(m_messagesDb))
        return;
    const QString object = objectName.left(maxTextLength);
    const QString text = data.left(maxTextLength);
    const QDateTime now = WemClock::now();
    const auto lost = [&] {
        DbFaults::logLostMessage(dpFirebirdDBSaveMessage, now, QString::number(kindId), object);
    };
    if (object.isEmpty()) {
        // The journal shows a message by its object; without one there is no row to show.
        logWarning(QStringLiteral("Сообщение без имени объекта не сохраняется (вид %1).").arg(kindId),
                   dpFirebirdDBSaveMessage);
        return;
    }
    const QString pseudoTag = QStringLiteral("#") + object;
    int tagId = searchMesTag(pseudoTag);
    // A look-up that failed says nothing about the pseudo-tag: a second one must not be made.
    if (tagId < -1) {
        lost();
        return;
    }
    auto query = queryOn(Db::Messages);
    if (tagId < 1) {
        const QString sql = QStringLiteral("INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (?, ?, ?)");
        if (!query || !run(*query, sql, {kindId, pseudoTag, object})) {
            setQueryFault(queryErrorText(dpFirebirdDBSaveMessage, sql));
            lost();
            return;
        }
        tagId = searchMesTag(pseudoTag);
        if (tagId < 1) {
            lost();
            return;
        }
    }
    if (kindId < 1) {
        lost();
        return;
    }

    int backColor = 0;
    int textColor = dpFirebirdDBWhite;
    const QString colours = QStringLiteral("SELECT IDMSG, CLB_INP, CLF_INP FROM MESLIST WHERE IDMSG = ?");
    if (!query || !run(*query, colours, {kindId})) {
        setQueryFault(queryErrorText(dpFirebirdDBSaveMessage, colours));
        lost();
        return;
    }
    if (query->next()) {
        if (!query->value(1).isNull())
            backColor = query->value(1).toInt();
        if (!query->value(2).isNull())
            textColor = query->value(2).toInt();
    } else if (readFailed(*query)) {
        setQueryFault(queryErrorText(dpFirebirdDBSaveMessage, colours));
        lost();
        return;
    }
    query->finish();

    const QString insert = QStringLiteral("INSERT INTO MESSAGES (DT, IDMSG, IDTAG, DATA, ACT, CLB, CLF) "
                                          "VALUES (?, ?, ?, ?, 'M', ?, ?)");
    if (!query || !run(*query, insert, {dpFirebirdDBToSeconds(now), kindId, tagId, text, backColor, textColor})) {
        setQueryFault(queryErrorText(dpFirebirdDBSaveMessage, insert));
        lost();
    }
}

int DpFirebirdDB::searchMesTag(const QString &tagName)
{
    queryFault = false;
    if (!isActive(m_messagesDb)) {
        setQueryFault(QStringLiteral("%1\n База сообщений не активна.").arg(dpFirebirdDBSearchMesTag));
        return -3;
    }
    auto query = queryOn(Db::Messages);
    const QString sql = QStringLiteral("SELECT IDTAG FROM MESTAGS WHERE TAGNAME = ?");
    if (!query || !run(*query, sql, {tagName})) {
        setQueryFault(queryErrorText(dpFirebirdDBSearchMesTag, sql));
        return -2;
    }
    if (query->next())
        return query->value(0).toInt();
    if (readFailed(*query)) {
        setQueryFault(queryErrorText(dpFirebirdDBSearchMesTag, sql));
        return -2;
    }
    return -1;
}

// --- message rules ---

bool DpFirebirdDB::fillMessagesRules(QList<MessageTag *> &tags, QList<MessageRule *> &rules)
{
    queryFault = false;
    // What the lists held is the caller's: dropped from them, not deleted.
    tags.clear();
    rules.clear();
    if (!isActive(m_messagesDb)) {
        setQueryFault(dpFirebirdDBConnectionText);
        return false;
    }
    auto ruleQuery = queryOn(Db::Messages);
    if (!ruleQuery || !run(*ruleQuery, QStringLiteral("SELECT * FROM MESLIST WHERE ALARM > 0"))) {
        setQueryFault(dpFirebirdDBConnectionText);
        return false;
    }
    QList<WemMessageRule *> newRules;
    while (ruleQuery->next()) {
        auto *rule = new WemMessageRule;
        newRules.append(rule);
        rule->setId(dpFirebirdDBInt(*ruleQuery, QStringLiteral("IDMSG")));
        rule->setName(ruleQuery->value(QStringLiteral("NAME")).toString());
        rule->setStateColors(1, dpFirebirdDBInt(*ruleQuery, QStringLiteral("CLF_INP")),
                             dpFirebirdDBInt(*ruleQuery, QStringLiteral("CLB_INP")));
        rule->setStateColors(2, dpFirebirdDBInt(*ruleQuery, QStringLiteral("CLF_OUT")),
                             dpFirebirdDBInt(*ruleQuery, QStringLiteral("CLB_OUT")));
        rule->setStateColors(3, dpFirebirdDBInt(*ruleQuery, QStringLiteral("CLF_ACK")),
                             dpFirebirdDBInt(*ruleQuery, QStringLiteral("CLB_ACK")));
        rule->setFlags(dpFirebirdDBInt(*ruleQuery, QStringLiteral("ALARM")));
        rule->setTestKind(dpFirebirdDBInt(*ruleQuery, QStringLiteral("EVENTTYPE")));
        rule->setReference(dpFirebirdDBInt(*ruleQuery, QStringLiteral("EVENTVAL")));
    }
    if (readFailed(*ruleQuery)) {
        qDeleteAll(newRules);
        setQueryFault(dpFirebirdDBConnectionText);
        return false;
    }
    ruleQuery->finish();

    auto tagQuery = queryOn(Db::Messages);
    for (WemMessageRule *rule : qAsConst(newRules)) {
        rules.append(rule);
        // A rule whose tags cannot be read still counts; it watches nothing.
        if (!tagQuery || !run(*tagQuery, QStringLiteral("SELECT * FROM MESTAGS WHERE (IDMSG = ?) AND (TAGNAME NOT STARTING WITH '#')"),
                 {rule->id()}))
            continue;
        QList<MessageTag *> ruleTags;
        while (tagQuery->next()) {
            auto *tag = new WemMessageTag;
            ruleTags.append(tag);
            tag->setId(dpFirebirdDBInt(*tagQuery, QStringLiteral("IDTAG")));
            tag->setTagName(tagQuery->value(QStringLiteral("TAGNAME")).toString());
            tag->setDescription(tagQuery->value(QStringLiteral("DESCR")).toString());
            tag->setRule(rule);
            tag->setTagIndex(-1);
            tag->setState(0);
        }
        if (readFailed(*tagQuery))
            qDeleteAll(ruleTags);
        else
            tags.append(ruleTags);
        tagQuery->finish();
    }
    return true;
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
    QString sql = QStringLiteral("SELECT MESSAGES.IDM, MESSAGES.DT, MESLIST.NAME, MESTAGS.DESCR, MESSAGES.CLB, "
                                 "MESSAGES.CLF, MESSAGES.DATA, MESSAGES.ACT "
                                 "FROM MESSAGES "
                                 "JOIN MESLIST ON MESLIST.IDMSG = MESSAGES.IDMSG "
                                 "JOIN MESTAGS ON MESTAGS.IDTAG = MESSAGES.IDTAG "
                                 "WHERE (MESSAGES.DT >= ?) AND (MESSAGES.DT <= ?)");
    QVariantList values{dpFirebirdDBToSeconds(from), dpFirebirdDBToSeconds(to)};
    // A filter of blanks is not empty: it asks for the empty text, which every row contains.
    const std::pair<const QString *, const char *> conditions[] = {
        {&ruleFilter, "MESLIST.NAME"},
        {&descriptionFilter, "MESTAGS.DESCR"},
        {&dataFilter, "MESSAGES.DATA"},
    };
    for (const auto &condition : conditions) {
        if (condition.first->isEmpty())
            continue;
        sql += QStringLiteral(" AND (%1 CONTAINING ?)").arg(QLatin1String(condition.second));
        values << condition.first->trimmed();
    }
    sql += QStringLiteral(" ORDER BY MESSAGES.DT DESC, MESSAGES.IDM DESC");

    if (!isActive(m_messagesDb))
        return -1;
    auto query = queryOn(Db::Messages);
    if (!query || !run(*query, sql, values)) {
        setQueryFault(dpFirebirdDBConnectionText);
        return -2;
    }
    while (query->next()) {
        WemJournalRecord record;
        record.id = query->value(0).toInt();
        record.dateTime = dpFirebirdDBToSeconds(query->value(1).toDateTime());
        record.ruleName = query->value(2).toString();
        record.tagDescription = query->value(3).toString();
        record.clb = query->value(4).toInt();
        record.clf = query->value(5).toInt();
        record.backColor = intToColor(record.clb);
        record.textColor = intToColor(record.clf);
        record.data = query->value(6).toString();
        // CHAR(1): the driver pads it to the bytes the column could take in UTF-8.
        record.act = query->value(7).toString().trimmed();
        records.append(record);
    }
    if (readFailed(*query)) {
        records.clear();
        setQueryFault(dpFirebirdDBConnectionText);
        return -2;
    }
    return records.isEmpty() ? 1 : 2;
}
