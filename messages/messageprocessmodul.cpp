/*
 * Watches tag values against message rules and keeps a list of active alarm messages. Each
 * controller refresh runs one pass: sources are checked, rules are requested if none are loaded,
 * and every watched tag whose rule lacks flag1 is tested and moved through states 0 to 3. Operator
 * confirmation moves the same states from outside the pass, and both paths write to the journal
 * through one method. A lost source, a start or a stop resets everything, so the rules are read
 * again. Messages, tags and rules taken out of use are retired in batches and freed some passes
 * later, because callers may still hold pointers to them.
 */
#include "messages/messageprocessmodul.h"

#include "core/classlogger.h"
#include "core/dataprovidersgroup.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "messages/alarmsoundplayer.h"
#include "messages/iwemmessageconfig.h"
#include "messages/wemalarmmessage.h"
#include "providers/comm/iwemcurrenttag.h"
#include "providers/db/iwemmessagestore.h"
#include "providers/db/messagerule.h"
#include "providers/db/messageschemewem.h"
#include "providers/db/messagetag.h"
#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"

#include <QCoreApplication>

#include <utility>

namespace {

// A "#" name is the pseudo-tag of an operator text message, never a plant tag.
bool isPseudoTag(const QString &name)
{
    return name.startsWith(QLatin1Char('#'));
}

// The interface pointer alone cannot show that its object was destroyed, so the QPointer is filled
// beside it and tested before use. Both end up null when the link is empty or its object lacks the
// interface.
template <class Interface>
Interface *resolve(const WemLink &link, QPointer<QObject> &object)
{
    Component *target = link.object();
    Interface *found = qobject_cast<Interface *>(target);
    object = found ? target : nullptr;
    return found;
}

} // namespace

MessageProcessModul::MessageProcessModul(QObject *parent)
    : WemDataProvider(parent)
    , m_player(std::make_unique<MediaAlarmSoundPlayer>(alarmSoundPath()))
{
}

MessageProcessModul::~MessageProcessModul()
{
    // Messages refer to tags and tags to rules, so deletion runs from the referring side.
    qDeleteAll(m_activeMessages);
    qDeleteAll(m_tags);
    qDeleteAll(m_rules);
}

QString MessageProcessModul::alarmSoundPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/sound/alarm.wav");
}

void MessageProcessModul::setSoundPlayer(std::unique_ptr<AlarmSoundPlayer> player)
{
    // A null player is allowed: cycleWorks tests for it and then plays nothing.
    m_player = std::move(player);
}

bool MessageProcessModul::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<DataProvidersGroup *>(parent) != nullptr;
}

void MessageProcessModul::start(ProcessController *controller)
{
    if (controller) {
        // Kept so that workStop can break this connection. The unique connection stops a repeated
        // start with the same controller from running two passes per refresh.
        m_controller = controller;
        connect(controller, &ProcessController::refresh, this, &MessageProcessModul::cycleWorks,
                Qt::UniqueConnection);
    }
    m_store = resolve<IWemMessageStore>(m_rulesSource, m_storeObject);
    m_tagSource = resolve<IWemCurrentTag>(m_tagsSource, m_tagSourceObject);
    m_config = resolve<IWemMessageConfig>(m_messageConfig, m_configObject);
    WemDataProvider::start(controller);
    resetCycle();
}

void MessageProcessModul::workStop()
{
    // The controller is the sender of the refresh connection: the base stop leaves it.
    if (m_controller)
        disconnect(m_controller, &ProcessController::refresh, this, &MessageProcessModul::cycleWorks);
    m_controller = nullptr;
    WemDataProvider::workStop();
    // Also raises the rules generation, so an answer that arrives after the stop is dropped.
    resetCycle();
    m_store = nullptr;
    m_tagSource = nullptr;
    m_config = nullptr;
    m_storeObject = nullptr;
    m_tagSourceObject = nullptr;
    m_configObject = nullptr;
}

// Kind 3 asks for lost tags, kind 2 for missing sources, 0 for both. The message config is
// optional, so its absence is not reported.
QList<ComponentProblem> MessageProcessModul::problems(int kind)
{
    QList<ComponentProblem> rows;
    IWemMessageConfig *config = m_configObject ? m_config : nullptr;
    if (kind == 0 || kind == 3) {
        for (MessageTag *tag : qAsConst(m_tags)) {
            // Index -1 has two origins: the tag source gave it on lookup, or takeRules set it for
            // a tag of another place. The config test below leaves the second kind out of the
            // list.
            if (tag->tagIndex() != -1)
                continue;
            if (config && !config->isMessageForPlace(tag->tagName(), tag->placeId()))
                continue;
            rows.append({fullName(), tag->tagName(), QStringLiteral("Тэг потерян"), QString()});
        }
    }
    if (kind == 0 || kind == 2) {
        if (!m_storeObject)
            rows.append({fullName(), QString(), QStringLiteral("rulesSource не определён"), QString()});
        if (!m_tagSourceObject)
            rows.append({fullName(), QString(), QStringLiteral("tagsSource не определён"), QString()});
    }
    return rows;
}

bool MessageProcessModul::sourcesReady()
{
    // A source destroyed during the run counts as none.
    if (!m_storeObject)
        m_store = nullptr;
    if (!m_tagSourceObject)
        m_tagSource = nullptr;
    if (!m_configObject)
        m_config = nullptr;
    // The config is not required here; code that uses it tests for null. The stale pointers must
    // be cleared first, or these calls could reach a destroyed source.
    return m_store && m_tagSource && m_store->isActive() && m_tagSource->isReady();
}

// Active messages are dropped without being written to the journal. Tags read afterwards start in
// state 0, so a condition that still holds raises a new message.
void MessageProcessModul::resetCycle()
{
    for (WemAlarmMessage *message : qAsConst(m_activeMessages))
        retire(message);
    m_activeMessages.clear();
    retireTagsAndRules();
    m_rulesLoaded = false;
    // A read still under way answers a question of before: the rules are asked anew.
    ++m_rulesGeneration;
    m_rulesAsked = false;
}

void MessageProcessModul::cycleWorks()
{
    // The pass number is the clock by which retired objects age, so it advances even when the
    // sources are not ready.
    ++m_pass;
    freeRetired();
    if (!sourcesReady()) {
        resetCycle();
        return;
    }
    if (!m_rulesLoaded) {
        askRules();
        // A store over a server answers later: nothing is watched until the rules came.
        if (!m_rulesLoaded)
            return;
    }
    for (MessageTag *tag : qAsConst(m_tags)) {
        // takeRules leaves -2 for "not looked up yet". A lookup that gives -1 is not repeated
        // until the rules are read again, and the tag is skipped from then on.
        if (tag->tagIndex() < -1) {
            tag->setTagIndex(m_tagSource->tagIndex(tag->tagName()));
            tag->setState(0);
        }
        if (tag->tagIndex() < 0)
            continue;
        if (tag->rule()->flag1())
            continue;
        evaluate(tag, tag->rule()->test(m_tagSource->readValue(tag->tagIndex())));
    }
    // The ranking puts state 1 first, so the sound is requested on every pass while any eligible
    // message is in that state, and ceases once they are acknowledged or gone.
    WemAlarmMessage *top = topActiveMessage();
    if (top && top->state() == 1 && m_player)
        m_player->play();
}

void MessageProcessModul::askRules()
{
    // Nothing is loaded before somebody logs in.
    if (m_config && !m_config->isUserLogged())
        return;
    if (m_rulesAsked)
        return;
    // Set before the request: should the store answer inside the call, takeRules clears the flag,
    // and setting it afterwards would block every later request.
    m_rulesAsked = true;
    const QPointer<MessageProcessModul> self(this);
    const quint64 generation = m_rulesGeneration;
    m_store->requestMessagesRules(this, [self, generation](bool read, QList<MessageTag *> &tags,
                                                           QList<MessageRule *> &rules, const QString &error) {
        // A late answer is dropped if the module is gone or was reset meanwhile. m_rulesAsked is
        // left alone then, since it may already belong to a newer request.
        if (self && self->m_rulesGeneration == generation)
            self->takeRules(read, tags, rules, error);
    });
}

void MessageProcessModul::takeRules(bool read, QList<MessageTag *> &tags, QList<MessageRule *> &rules,
                                    const QString &error)
{
    m_rulesAsked = false;
    if (!read) {
        // No rules read is not "no rules": nothing is watched, and they are asked for again
        // at the next refresh. Logged as the failure begins and as it ends.
        m_rulesFault.failed(QStringLiteral("Правила сообщений не прочитаны, запрос повторяется.\n%1").arg(error),
                            WEM_SENDER);
        return;
    }
    m_rulesFault.worked(QStringLiteral("Правила сообщений прочитаны."), WEM_SENDER);
    retireTagsAndRules();
    // Emptying the caller's list marks the handover: these rules, and the tags below, now belong
    // to the module. On a failed read both lists are left untouched.
    m_rules = std::exchange(rules, {});
    // Rows a store should not hand over would make the cycle read beside its tags:
    // operator-message pseudo-tags and tags without a rule take no part.
    QList<MessageTag *> watched;
    watched.reserve(tags.size());
    for (MessageTag *tag : std::exchange(tags, {})) {
        if (!tag->rule() || isPseudoTag(tag->tagName())) {
            retiredNow().tags.emplace_back(tag);
            continue;
        }
        tag->setTagIndex(-2);
        if (m_config && !m_config->isMessageForPlace(tag->tagName(), tag->placeId()))
            tag->setTagIndex(-1);
        tag->setState(0);
        watched.append(tag);
    }
    m_tags = watched;
    // Set even when the lists came empty: a successful read without rules is final until the next
    // reset.
    m_rulesLoaded = true;
}

// Tag states: 0 idle, 1 holding and unacknowledged, 2 ended but unacknowledged, 3 acknowledged and
// still holding. An ordinary alarm goes 0, 1, 3, 0 when confirmed while it holds, or 0, 1, 2, 0
// when confirmed after it ended. With flag2 or flag3 it goes 0, 1, 0 without confirmation; flag2
// alone is stored on leaving, flag3 never.
void MessageProcessModul::evaluate(MessageTag *tag, bool holds)
{
    WemMessageRule *rule = tag->rule();
    const bool leavesAtOnce = rule->flag2() || rule->flag3();
    switch (tag->state()) {
    case 0:
        if (holds) {
            // Must precede createMessage, which picks the colours by the tag's state.
            tag->setState(1);
            m_activeMessages.append(createMessage(tag));
        }
        break;
    case 1:
        if (holds)
            break;
        if (leavesAtOnce) {
            WemAlarmMessage *message = activeMessageOf(tag);
            // Stored as it came: state 1, its coming time and colours.
            if (message && !rule->flag3())
                store(message);
            tag->setState(0);
            if (message) {
                // The message is only retired, so whoever still holds it sees state 0 and the time
                // of leaving.
                message->setState(0);
                message->setTime(WemClock::now());
                removeActive(message);
            }
        } else {
            tag->setState(2);
            if (WemAlarmMessage *message = activeMessageOf(tag)) {
                message->setState(2);
                message->setTime(WemClock::now());
                rule->applyStateColors(2, message->scheme());
            }
        }
        break;
    case 2:
        // The condition came back before confirmation: the existing message is reused with a new
        // time, which keeps one active message per tag.
        if (holds && !leavesAtOnce) {
            tag->setState(1);
            if (WemAlarmMessage *message = activeMessageOf(tag)) {
                message->setState(1);
                message->setTime(WemClock::now());
                rule->applyStateColors(1, message->scheme());
            }
        }
        break;
    case 3:
        // Nothing is stored here, because confirmMessage wrote the event when it was acknowledged.
        if (!holds && !leavesAtOnce) {
            tag->setState(0);
            if (WemAlarmMessage *message = activeMessageOf(tag)) {
                message->setState(0);
                message->setTime(WemClock::now());
                removeActive(message);
            }
        }
        break;
    default:
        break;
    }
}

WemAlarmMessage *MessageProcessModul::createMessage(MessageTag *tag)
{
    auto *message = new WemAlarmMessage;
    // The cast is unchecked and relies on the store handing over WemMessageTag objects.
    message->setMessageTag(static_cast<WemMessageTag *>(tag));
    message->setTime(WemClock::now());
    message->setUserId(m_config ? m_config->userId() : -1);
    message->setPlaceId(m_config ? m_config->placeId() : -1);
    tag->rule()->applyStateColors(tag->state(), message->scheme());
    message->setState(1);
    // A rule named "High" on a tag described as "Pump 1" gives "High: Pump 1".
    message->setText(tag->rule()->name() + QStringLiteral(": ") + tag->description());
    return message;
}

// Callers must have passed sourcesReady, since m_store is used without a test. A failed save is
// logged and not reported back, so the caller's state change stands.
void MessageProcessModul::store(WemAlarmMessage *message)
{
    // The journal names whoever is at the station when the event is written (the
    // operator who acknowledges), not whoever was logged in when the alarm came; the
    // message keeps its own record of that.
    const int cameUser = message->userId();
    const int camePlace = message->placeId();
    message->setUserId(m_config ? m_config->userId() : -1);
    message->setPlaceId(m_config ? m_config->placeId() : -1);
    const bool stored = m_store->saveMessage(message);
    if (!stored) {
        const MessageTag *tag = message->messageTag();
        const WemMessageRule *rule = tag ? tag->rule() : nullptr;
        logError(QStringLiteral("Сообщение не сохранено.\nВремя: %1\nПравило: %2 %3\nТег: %4 %5")
                     .arg(message->dateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")))
                     .arg(rule ? rule->id() : -1)
                     .arg(rule ? filetext::cut(rule->name()) : QString())
                     .arg(tag ? tag->id() : -1)
                     .arg(tag ? filetext::cut(tag->tagName()) : QString()),
                 WEM_SENDER);
    }
    message->setUserId(cameUser);
    message->setPlaceId(camePlace);
}

void MessageProcessModul::removeActive(WemAlarmMessage *message)
{
    m_activeMessages.removeOne(message);
    retire(message);
}

WemAlarmMessage *MessageProcessModul::activeMessageOf(MessageTag *tag) const
{
    // The first match is enough, because evaluate appends a message only when its tag leaves state
    // 0.
    for (WemAlarmMessage *message : m_activeMessages) {
        if (message->messageTag() == tag)
            return message;
    }
    return nullptr;
}

// May reset the whole cycle when a source is gone, so it can change the active list. The module
// keeps ownership of the result, which stays valid only until its retired batch is freed.
WemAlarmMessage *MessageProcessModul::topActiveMessage()
{
    if (!sourcesReady())
        resetCycle();
    if (!m_rulesLoaded || m_activeMessages.isEmpty())
        return nullptr;
    WemAlarmMessage *best = nullptr;
    int bestState = 0;
    for (WemAlarmMessage *message : qAsConst(m_activeMessages)) {
        const MessageTag *tag = message->messageTag();
        if (!tag)
            continue;
        const WemMessageRule *rule = tag->rule();
        if (rule->flag1())
            continue;
        const int state = tag->state();
        if (rule->flag3() && state != 1 && state != 3)
            continue;
        // The lowest state wins, then the latest time. Of state 2 at 10:05, state 1 at 10:00 and
        // state 1 at 10:02, the last is chosen. Equal times keep the one earlier in the list.
        if (!best || state < bestState || (state == bestState && best->dateTime() < message->dateTime())) {
            best = message;
            bestState = state;
        }
    }
    return best;
}

bool MessageProcessModul::confirmMessage(WemAlarmMessage *message)
{
    // The membership test compares pointers without reading the message, so one that has already
    // been retired is refused.
    if (!message || !sourcesReady() || !m_activeMessages.contains(message))
        return false;
    MessageTag *tag = message->messageTag();
    if (!tag || tag->rule()->flag1())
        return false;
    const WemMessageRule *rule = tag->rule();
    switch (tag->state()) {
    case 1:
        // These messages leave by themselves in evaluate and are not acknowledged, yet the call
        // still returns true: the result means the message was eligible, not that it changed.
        if (rule->flag2() || rule->flag3())
            break;
        tag->setState(3);
        message->setState(3);
        rule->applyStateColors(3, message->scheme());
        message->setTime(WemClock::now());
        // Stored after the changes above, so the store receives state 3 with the time of
        // acknowledgement.
        store(message);
        break;
    case 2:
        // Only the tag returns to 0; the message goes to the store with state 2 and the
        // confirmation time, then leaves the list.
        tag->setState(0);
        message->setTime(WemClock::now());
        store(message);
        removeActive(message);
        break;
    default:
        break;
    }
    return true;
}

void MessageProcessModul::confirmAllMessages()
{
    // Each message present now gets one call: an acknowledged one stays where it is and
    // the position moves on, a removed one lets the next move into its place.
    const int calls = m_activeMessages.size();
    int p = 0;
    // With A in state 1, B in 2 and C in 1, all ordinary: A stays and p becomes 1, B is removed
    // and C takes its place, then C is confirmed at the same p.
    for (int call = 0; call < calls && p < m_activeMessages.size(); ++call) {
        WemAlarmMessage *message = m_activeMessages.at(p);
        confirmMessage(message);
        if (p < m_activeMessages.size() && m_activeMessages.at(p) == message)
            ++p;
    }
}

MessageProcessModul::Retired &MessageProcessModul::retiredNow()
{
    // One batch per pass, appended in pass order, which lets freeRetired look only at the front.
    if (m_retired.empty() || m_retired.back().pass != m_pass) {
        m_retired.emplace_back();
        m_retired.back().pass = m_pass;
    }
    return m_retired.back();
}

void MessageProcessModul::retire(WemAlarmMessage *message)
{
    retiredNow().messages.emplace_back(message);
}

void MessageProcessModul::retireTagsAndRules()
{
    if (m_tags.isEmpty() && m_rules.isEmpty())
        return;
    Retired &retired = retiredNow();
    for (MessageTag *tag : qAsConst(m_tags))
        retired.tags.emplace_back(tag);
    for (MessageRule *rule : qAsConst(m_rules))
        retired.rules.emplace_back(rule);
    m_tags.clear();
    m_rules.clear();
}

// Were keepRetiredPasses 3, a batch of pass 10 would be freed at pass 13. Only cycleWorks calls
// this, so nothing is freed between refreshes.
void MessageProcessModul::freeRetired()
{
    // A message retires no later than the tags and rules it names, so they outlive it.
    while (!m_retired.empty() && m_retired.front().pass + keepRetiredPasses <= m_pass)
        m_retired.pop_front();
}
