/*
 * Rules and tags added to RuleStore become message objects when the processing asks for them, and
 * each message it saves is flattened into an Event, so a test can compare plain values after the
 * live message has changed or gone. AlarmStation links the store, the tags, the configuration and
 * the player to one MessageProcessModul. The order of use is to fill the store, call run() once,
 * then set tag values and call pass(). Tests switch to the test clock first, since pass() moves
 * it.
 */
#pragma once

// A message processing on fakes: a message database that hands out the rules and tags a
// test writes and keeps a snapshot of every stored event, a work-place configuration the
// test steers, a fake tag provider and a player that counts its calls. Passes are driven
// by the controller's refresh signal on the test clock.

#include "core/component.h"
#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemlink.h"
#include "messages/alarmsoundplayer.h"
#include "messages/iwemmessageconfig.h"
#include "messages/messageprocessmodul.h"
#include "messages/wemalarmmessage.h"
#include "providers/db/messageschemewem.h"
#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/faketagprovider.h"

#include <QPair>
#include <QPointer>

#include <memory>

// Colour codes of a rule's states, distinct per rule and state.
inline int textColour(int ruleId, int state)
{
    // The last digit tells text from background and the one before it is the state: rule 1 in
    // state 2 gives 121 here and 122 from backColour, so a swapped pair shows in a comparison.
    return ruleId * 100 + state * 10 + 1;
}
inline int backColour(int ruleId, int state)
{
    return ruleId * 100 + state * 10 + 2;
}

// Rules and tags are kept as plain rows and every fill builds new objects from them. Rows added
// after a fill reach the processing only with the next one.
class RuleStore : public FakeMessageStore
{
public:
    struct Rule
    {
        int id;
        QString name;
        int kind;
        int reference;
        int flags;
    };
    struct Tag
    {
        int id;
        // Matched against Rule::id on filling; a tag whose rule is not in the list is not handed
        // out.
        int ruleId;
        QString tagName;
        QString description;
        int placeId;
    };
    // What a stored event carried when it was stored.
    struct Event
    {
        QDateTime time;
        // -1 when the message had no tag or its tag had no rule.
        int ruleId;
        int tagId;
        int state;
        int textColour;
        int backColour;
        int userId;
        int placeId;
        QString text;
    };

    QList<Rule> rules;
    QList<Tag> tags;
    // In the order of saving, including saves for which the base store returned false.
    QList<Event> events;
    // Handed out with no rule set (a broken store).
    QStringList ruleless;

    RuleStore() { fillRulesResult = true; }

    void addRule(int id, const QString &name, int kind, int reference, int flags)
    {
        rules.append({id, name, kind, reference, flags});
    }
    void addTag(int id, int ruleId, const QString &tagName, const QString &description, int placeId = 0)
    {
        tags.append({id, ruleId, tagName, description, placeId});
    }

    // The store keeps no pointer to the objects it creates here; they are left to whoever receives
    // the lists.
    bool fillMessagesRules(QList<MessageTag *> &tagList, QList<MessageRule *> &ruleList) override
    {
        // The base call comes first: if it fails, no row of this store is handed out. Nothing here
        // adds to the calls list that fillCount() searches, so the count relies on this call too.
        if (!FakeMessageStore::fillMessagesRules(tagList, ruleList))
            return false;
        for (const Rule &r : qAsConst(rules)) {
            auto *rule = new WemMessageRule;
            rule->setId(r.id);
            rule->setName(r.name);
            rule->setTestKind(r.kind);
            rule->setReference(r.reference);
            rule->setFlags(r.flags);
            for (int state = 1; state <= 3; ++state)
                rule->setStateColors(state, textColour(r.id, state), backColour(r.id, state));
            ruleList.append(rule);
            // Tags come out grouped by rule, not in the order they were added: with rules 1 and 2,
            // a tag of rule 2 added first still follows those of rule 1.
            for (const Tag &t : qAsConst(tags)) {
                if (t.ruleId != r.id)
                    continue;
                auto *tag = new WemMessageTag;
                tag->setId(t.id);
                tag->setTagName(t.tagName);
                tag->setDescription(t.description);
                tag->setPlaceId(t.placeId);
                tag->setTagIndex(-1);
                tag->setRule(ruleless.contains(t.tagName) ? nullptr : rule);
                tagList.append(tag);
            }
        }
        return true;
    }

    // The values are copied at once because the message lives on and changes its state later. Its
    // scheme must be set by then, while a missing tag or rule is stored as -1.
    bool saveMessage(WemMessage *message) override
    {
        const bool result = FakeMessageStore::saveMessage(message);
        const WemMessageTag *tag = message->messageTag();
        events.append({message->dateTime(), tag && tag->rule() ? tag->rule()->id() : -1, tag ? tag->id() : -1,
                       message->state(), message->scheme()->textColorCode(), message->scheme()->backgroundColorCode(),
                       message->userId(), message->placeId(), message->text()});
        return result;
    }

    int fillCount() const { return calls.count(QStringLiteral("fillMessagesRules")); }

    // A store over a server: the rules asked for are answered when the test says so.
    bool answersLater = false;
    struct HeldRules
    {
        // Turns null when the asker is destroyed; answerRules() then drops the request without
        // calling the answer.
        QPointer<QObject> context;
        RulesAnswer answer;
    };
    // Oldest first. answerRules() takes from the front and needs at least one entry.
    QList<HeldRules> heldRules;

    void requestMessagesRules(QObject *context, RulesAnswer answer) override
    {
        if (answersLater)
            heldRules.append({context, std::move(answer)});
        else
            FakeMessageStore::requestMessagesRules(context, std::move(answer));
    }
    // Answers the oldest request held: the rules as fillMessagesRules reads them, or
    // none with the error.
    void answerRules(bool read, const QString &error = QString())
    {
        // Taken off the list before the answer runs, as the answer may ask for rules again and
        // append to this list.
        const HeldRules held = heldRules.takeFirst();
        if (!held.context)
            return;
        if (read) {
            // Calls the base method directly; the override would hold the request again while
            // answersLater is set.
            FakeMessageStore::requestMessagesRules(held.context, held.answer);
            return;
        }
        QList<MessageTag *> noTags;
        QList<MessageRule *> noRules;
        held.answer(false, noTags, noRules, error);
    }
};

class FakeMessageConfig : public Component, public IWemMessageConfig
{
    Q_OBJECT
    Q_INTERFACES(IWemMessageConfig)
public:
    bool logged = true;
    int user = 5;
    int place = 2;
    // Tag names that do not concern this station.
    QStringList foreign;
    QList<QPair<QString, int>> placeQuestions;

    bool isUserLogged() override { return logged; }
    // -1 stands for nobody logged in. The number in user is kept for the next login, and the place
    // stays the same either way.
    int userId() override { return logged ? user : -1; }
    QString userName() override { return logged ? QStringLiteral("Иванов") : QString(); }
    int placeId() override { return place; }
    QString placeName() override { return QStringLiteral("Весовая"); }
    QStringList includeList() override { return {}; }
    QStringList excludeList() override { return {}; }
    // The place is only recorded; the answer depends on the tag name alone, compared with case.
    bool isMessageForPlace(const QString &tagName, int placeId) override
    {
        placeQuestions.append({tagName, placeId});
        return !foreign.contains(tagName);
    }
};

// The count lives outside the player because the player is handed over as a unique_ptr; the int
// must outlive it.
class CountingPlayer : public AlarmSoundPlayer
{
public:
    explicit CountingPlayer(int *plays)
        : m_plays(plays)
    {
    }
    void play() override { ++*m_plays; }

private:
    int *m_plays;
};

// modul is declared after the objects it is linked to, so it is destroyed before them.
struct AlarmStation
{
    FakeTagProvider tags;
    RuleStore store;
    FakeMessageConfig config;
    ProcessController controller;
    MessageProcessModul modul;
    int plays = 0;

    explicit AlarmStation(bool withConfig = true)
    {
        modul.setRulesSource(WemLink(&store));
        modul.setTagsSource(WemLink(&tags));
        if (withConfig)
            modul.setMessageConfig(WemLink(&config));
        modul.setSoundPlayer(std::make_unique<CountingPlayer>(&plays));
    }
    ~AlarmStation() { modul.workStop(); }

    void run() { modul.start(&controller); }
    // Refreshes one second apart.
    void pass(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            // Time moves before the signal, so each refresh meets a clock one second later than
            // the last; pass(3) ends 3000 ms on.
            WemClock::advance(1000);
            emit controller.refresh();
        }
    }
    const QList<WemAlarmMessage *> &active() const { return modul.activeMessages(); }
    // Null when there is no message at that index.
    WemAlarmMessage *message(int i = 0) const { return modul.activeMessages().value(i); }
    MessageTag *tag(const QString &name) const
    {
        for (MessageTag *t : modul.messageTags())
            if (t->tagName() == name)
                return t;
        return nullptr;
    }
};
