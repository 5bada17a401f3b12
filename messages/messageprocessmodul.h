#pragma once

#include "core/wemdataprovider.h"
#include "core/wemlink.h"
#include "providers/db/dbfaultepisode.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class AlarmSoundPlayer;
class IWemCurrentTag;
class IWemMessageConfig;
class IWemMessageStore;
class MessageRule;
class MessageTag;
class ProcessController;
class WemAlarmMessage;

// Turns live tag values into alarm messages. On every refresh of the process controller
// it loads the message rules once (after somebody has logged in; a store over a server
// reads them off the GUI thread, and they are taken when they come; rules not read are
// asked for again at the next refresh, and nothing is watched meanwhile), tests every watched
// tag against its rule, moves tags and messages through came (1), went (2) and
// acknowledged (3), stores the events the journal keeps and sounds the alarm while an
// unacknowledged message that has just come is the most urgent one. The information
// panel shows topActiveMessage and acknowledges it with confirmMessage; the
// current-messages window lists activeMessages and acknowledges them all.
//
// Everything runs on the GUI thread; nothing of it waits on the message database.
//
// Readers keep a message's address between refreshes and hand it back. A message that
// leaves the active list (and the tags and rules it points to) is therefore kept for a
// while before it is freed, so that such an address never names another message.
class MessageProcessModul : public WemDataProvider
{
    Q_OBJECT
    // The message database (IWemMessageStore).
    Q_PROPERTY(WemLink rulesSource READ rulesSource WRITE setRulesSource)
    // The field provider whose tags are watched (IWemCurrentTag).
    Q_PROPERTY(WemLink tagsSource READ tagsSource WRITE setTagsSource)
    // Optional: who is logged in where, and which tags concern this station
    // (IWemMessageConfig).
    Q_PROPERTY(WemLink messageConfig READ messageConfig WRITE setMessageConfig)
public:
    Q_INVOKABLE explicit MessageProcessModul(QObject *parent = nullptr);
    ~MessageProcessModul() override;

    WemLink rulesSource() const { return m_rulesSource; }
    void setRulesSource(const WemLink &link) { m_rulesSource = link; }
    WemLink tagsSource() const { return m_tagsSource; }
    void setTagsSource(const WemLink &link) { m_tagsSource = link; }
    WemLink messageConfig() const { return m_messageConfig; }
    void setMessageConfig(const WemLink &link) { m_messageConfig = link; }

    // Connects the controller's refresh to cycleWorks, resolves the three links, starts
    // the children and resets.
    void start(ProcessController *controller) override;
    // Stops, resets and forgets the resolved sources.
    void workStop() override;
    // Kinds 0 and 3: watched tags the source lacks that concern this station ("Тэг
    // потерян"); kinds 0 and 2: a missing store or tag source.
    QList<ComponentProblem> problems(int kind) override;
    // Only in a DataProvidersGroup.
    bool canBeChildOf(Component *parent, int mode) override;

    // The message to show first: came before went before acknowledged, the most recent
    // among equals; null when there is none.
    WemAlarmMessage *topActiveMessage();
    // Acknowledges one active message; false for a message that is not active (any
    // more), or while the sources are not ready.
    bool confirmMessage(WemAlarmMessage *message);
    // Acknowledges every message active when it is called, in list order.
    void confirmAllMessages();
    // Store and tag source set, the database active and the tag source ready.
    bool sourcesReady();
    // Drops every active message and watched tag; the rules are loaded again on the next
    // pass that finds the sources ready.
    void resetCycle();
    // The first active message raised by the tag; null when none.
    WemAlarmMessage *activeMessageOf(MessageTag *tag) const;

    // Messages in states 1 to 3, in order of coming.
    const QList<WemAlarmMessage *> &activeMessages() const { return m_activeMessages; }
    bool rulesLoaded() const { return m_rulesLoaded; }
    // The watched tags of the current load, in evaluation order.
    const QList<MessageTag *> &messageTags() const { return m_tags; }

    // "/sound/alarm.wav" in the folder of the program's executable.
    static QString alarmSoundPath();
    // Replaces the player (made on the alarm sound file at construction); null plays
    // nothing.
    void setSoundPlayer(std::unique_ptr<AlarmSoundPlayer> player);
    AlarmSoundPlayer *soundPlayer() const { return m_player.get(); }

    // Refreshes for which a message, tag or rule that left use is kept before it is
    // freed.
    static constexpr int keepRetiredPasses = 60;

public slots:
    // One pass of the alarm cycle.
    void cycleWorks();

private:
    // Asks the store for the rules, unless asked already; a store over a server answers
    // later, off the refresh.
    void askRules();
    void takeRules(bool read, QList<MessageTag *> &tags, QList<MessageRule *> &rules, const QString &error);
    void evaluate(MessageTag *tag, bool holds);
    WemAlarmMessage *createMessage(MessageTag *tag);
    // Writes one event under the user and place at the station at this moment.
    void store(WemAlarmMessage *message);
    void removeActive(WemAlarmMessage *message);

    // Things that left use, freed keepRetiredPasses refreshes later.
    struct Retired
    {
        quint64 pass = 0;
        // Members go in reverse order: the messages first.
        std::vector<std::unique_ptr<MessageRule>> rules;
        std::vector<std::unique_ptr<MessageTag>> tags;
        std::vector<std::unique_ptr<WemAlarmMessage>> messages;
    };
    Retired &retiredNow();
    void retire(WemAlarmMessage *message);
    void retireTagsAndRules();
    void freeRetired();

    WemLink m_rulesSource;
    WemLink m_tagsSource;
    WemLink m_messageConfig;
    IWemMessageStore *m_store = nullptr;
    IWemCurrentTag *m_tagSource = nullptr;
    IWemMessageConfig *m_config = nullptr;
    // Weak: the sources may go before this provider at the end of a run.
    QPointer<QObject> m_storeObject;
    QPointer<QObject> m_tagSourceObject;
    QPointer<QObject> m_configObject;
    QPointer<ProcessController> m_controller;

    QList<MessageRule *> m_rules;
    QList<MessageTag *> m_tags;
    QList<WemAlarmMessage *> m_activeMessages;
    bool m_rulesLoaded = false;
    // The rules are asked for; an answer to a question asked before the last reset is
    // not taken.
    bool m_rulesAsked = false;
    quint64 m_rulesGeneration = 0;
    DbFaultEpisode m_rulesFault;

    std::unique_ptr<AlarmSoundPlayer> m_player;
    quint64 m_pass = 0;
    std::deque<Retired> m_retired;
};
