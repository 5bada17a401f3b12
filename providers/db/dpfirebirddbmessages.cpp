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

#include <QSqlQuery>
#include <QVariant>

namespace {

// "c" is a Latin letter in these texts, as the stations have always shown them.
const QString dpFirebirdDBConnectionText = QStringLiteral(" невозможно установить соединение c \n базой сообщений");
const QString dpFirebirdDBShortConnectionText = QStringLiteral(" невозможно установить соединение c \n базой ");
const QString dpFirebirdDBSaveMessage = QStringLiteral("DpFirebirdDB::saveMessage");
const QString dpFirebirdDBSaveMessageText = QStringLiteral("DpFirebirdDB::saveMessageText");
const QString dpFirebirdDBSearchMesTag = QStringLiteral("DpFirebirdDB::searchMesTag");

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

// --- the journal: alarm events and operator text messages ---

JournalWriter::Target DpFirebirdDB::journalTarget() const
{
    const StationDbLogin login =
        StationDbLogin::resolve(m_dbUserName, m_dbPassword, StationDbLogin{defaultUser(), defaultPassword()});
    JournalWriter::Target target;
    target.host = m_host;
    target.path = m_dbMessages;
    target.user = login.user;
    target.password = login.password;
    target.charSet = QStringLiteral("WIN1251");
    // Every statement of this provider runs once.
    target.attempts = 1;
    target.usersAndPlaces = false;
    return target;
}

JournalWriter::Events DpFirebirdDB::journalEvents()
{
    JournalWriter::Events events;
    events.lost = [this](const JournalWriter::Entry &entry, JournalWriter::Step step,
                         const JournalWriter::Failure &failure) {
        switch (step) {
        case JournalWriter::Step::Alarm:
            setQueryFault(dpFirebirdDBConnectionText);
            break;
        case JournalWriter::Step::Kind:
            setQueryFault(dpFirebirdDBConnectionText);
            showMessage(QStringLiteral("Ошибка при сохранении сообщения!"), QStringLiteral("SaveMessageText"), this);
            break;
        case JournalWriter::Step::Message:
            setQueryFault(queryErrorText(failure.statement == QLatin1String("searchMesTag") ? dpFirebirdDBSearchMesTag
                                                                                            : dpFirebirdDBSaveMessage,
                                         failure.sql));
            break;
        }
        DbFaults::logLostMessage(entry.sender, entry.time, entry.ruleText, entry.tagText);
    };
    events.written = [this](const JournalWriter::Entry &) { queryFault = false; };
    events.noObject = [](const JournalWriter::Entry &, int kindId) {
        // The journal shows a message by its object; without one there is no row to show.
        logWarning(QStringLiteral("Сообщение без имени объекта не сохраняется (вид %1).").arg(kindId),
                   dpFirebirdDBSaveMessage);
    };
    events.linkLost = [this](const QString &driverText) {
        logWarning(QStringLiteral("%1\n%2").arg(m_dbMessages, driverText), QStringLiteral("DpFirebirdDB::connectDatabase"));
    };
    return events;
}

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
    // The message as it is now: the caller goes on changing it.
    JournalWriter::Entry entry;
    entry.kind = JournalWriter::Entry::Kind::Alarm;
    entry.time = dpFirebirdDBToSeconds(time);
    entry.ruleId = rule->id();
    entry.tagId = tag->id();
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
    Q_UNUSED(userId)
    Q_UNUSED(placeId)
    saveMessageText(messageText, objectName, data, backColor, textColor);
}

void DpFirebirdDB::saveMessageText(const QString &text, const QString &objectName, const QString &data,
                                   int backColor, int textColor)
{
    const QDateTime now = dpFirebirdDBToSeconds(WemClock::now());
    queryFault = false;
    if (!isActive(m_messagesDb)) {
        setQueryFault(dpFirebirdDBShortConnectionText);
        DbFaults::logLostMessage(dpFirebirdDBSaveMessageText, now, text, objectName.left(maxTextLength));
        return;
    }
    JournalWriter::Entry entry;
    entry.kind = JournalWriter::Entry::Kind::Text;
    entry.time = now;
    entry.text = text;
    entry.objectName = objectName.left(maxTextLength);
    entry.data = data.left(maxTextLength);
    entry.backColor = backColor;
    entry.textColor = textColor;
    entry.sender = dpFirebirdDBSaveMessageText;
    entry.ruleText = text;
    entry.tagText = entry.objectName;
    writeJournal(journalTarget(), entry);
}

void DpFirebirdDB::saveMessage(int kindId, const QString &objectName, const QString &data)
{
    queryFault = false;
    if (!isActive(m_messagesDb))
        return;
    const QDateTime now = dpFirebirdDBToSeconds(WemClock::now());
    const QString object = objectName.left(maxTextLength);
    if (kindId < 1) {
        DbFaults::logLostMessage(dpFirebirdDBSaveMessage, now, QString::number(kindId), object);
        return;
    }
    JournalWriter::Entry entry;
    entry.kind = JournalWriter::Entry::Kind::Text;
    entry.kindId = kindId;
    entry.time = now;
    entry.objectName = object;
    entry.data = data.left(maxTextLength);
    entry.sender = dpFirebirdDBSaveMessage;
    entry.ruleText = QString::number(kindId);
    entry.tagText = object;
    writeJournal(journalTarget(), entry);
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

std::shared_ptr<JournalReader> DpFirebirdDB::journalReader()
{
    if (!isActive(m_messagesDb))
        return nullptr;
    // Read as the writer writes, over our Firebird layer: a Qt connection serves only the
    // thread that opened it.
    const StationDbLogin login =
        StationDbLogin::resolve(m_dbUserName, m_dbPassword, StationDbLogin{defaultUser(), defaultPassword()});
    return std::make_shared<FbJournalReader>(m_host, m_messagesDb.databaseName(), login.user, login.password,
                                             QStringLiteral("WIN1251"), false,
                                             QStringLiteral("DpFirebirdDB::fillMessagesJournal"));
}
