#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class MessageRule;
class MessageTag;
class QObject;
class WemMessage;

// One row of the message journal as every message store delivers it.
struct WemJournalRecord
{
    int id = 0;
    QDateTime dateTime;
    QString ruleName;       // name of the message's rule
    QString tagDescription; // description of the message's tag
    int clb = 0;            // background colour code (red in the low byte)
    int clf = 0;            // text colour code
    QColor backColor;       // clb as a colour
    QColor textColor;       // clf as a colour
    QString data;           // text of an operator message; empty for alarm events
    QString act;            // "A" alarm event, "M" text message
    QString userName;       // empty when none or not kept
    QString placeName;      // empty when none or not kept
};

Q_DECLARE_METATYPE(WemJournalRecord)

// What the journal window asks for: the rows from `from` to `to` inclusive that match
// every non-empty filter (contained, without regard to case as the database compares).
struct WemJournalQuery
{
    QDateTime from;
    QDateTime to;
    QString ruleFilter;
    QString descriptionFilter;
    QString dataFilter;
    QString userFilter;
    QString placeFilter;
};

// Reads the journal on a worker thread, over a connection of its own: it neither touches
// its store nor depends on the store living on. One thread at a time.
class JournalReader
{
public:
    virtual ~JournalReader() = default;
    // Replaces the records with the rows of the query, newest first; false, the records
    // emptied, when the database could not be read.
    virtual bool read(const WemJournalQuery &query, QList<WemJournalRecord> &records) = 0;
    // As TagHistoryReader::noAnswer.
    virtual void noAnswer(int waitedMs) { Q_UNUSED(waitedMs) }
};

// The message database as the message processing, the journal window, the login and
// the operator panels use it: storing messages, loading the message rules, reading the
// journal and looking up work places. A store that is not connected answers with the
// failure value of the operation.
class IWemMessageStore
{
public:
    virtual ~IWemMessageStore() = default;

    // The message database is connected.
    virtual bool isActive() = 0;
    // Id of the work place with that name. When it is missing and create is true it is
    // inserted first; -1 when missing and not created or on failure. A store without
    // work places answers 0. Asked by the login alone: a store over a database server
    // looks it up off the GUI thread while the caller waits with the event loop turning,
    // so the caller checks that it still lives after the call.
    virtual int getPlaceId(const QString &placeName, bool create) = 0;
    // Stores one operator text message with the current time. The store converts the
    // texts to the database's code page itself. userId or placeId below 0: none. A store
    // over a server may write it later, off the GUI thread, in the order it came.
    virtual void saveMessageText(const QString &messageText, int textColor, int backColor, const QString &objectName,
                                 const QString &data, int userId, int placeId) = 0;
    // Empties both lists (without deleting what they held) and fills them with new
    // rules and their watched tags; the caller owns what was created. False when the
    // database is not connected.
    virtual bool fillMessagesRules(QList<MessageTag *> &tags, QList<MessageRule *> &rules) = 0;
    // What a read of the rules hands over: whether they were read, the new rules and their
    // watched tags (the receiver takes out of the lists what it keeps; the store deletes
    // what is left), and why they were not read.
    using RulesAnswer = std::function<void(bool read, QList<MessageTag *> &tags, QList<MessageRule *> &rules,
                                           const QString &error)>;
    // The rules as fillMessagesRules reads them, for the message processing, which must
    // not wait on a server. The answer comes once, on the GUI thread, never after the
    // context is gone: here inside the call; a store over a server reads them off the GUI
    // thread and answers later, also when it is closed meanwhile (then not read).
    virtual void requestMessagesRules(QObject *context, RulesAnswer answer);
    // Stores one alarm-message event as it is now; false when it was refused at once. A
    // store over a server may write it later, off the GUI thread, in the order it came,
    // and reports a failure then in its log and fault state.
    virtual bool saveMessage(WemMessage *message) = 0;
    // Replaces the records with the journal rows from `from` to `to` inclusive, newest
    // first, that match every non-empty filter. `unused` is passed on by the journal
    // window and read by no store. A store without users and places ignores the last
    // two filters.
    virtual int fillMessagesJournal(QList<WemJournalRecord> &records, const QString &unused, const QDateTime &from,
                                    const QDateTime &to, const QString &ruleFilter, const QString &descriptionFilter,
                                    const QString &dataFilter, const QString &userFilter,
                                    const QString &placeFilter) = 0;
    // A new journal reader for a worker thread; null when the store can only be read on
    // the GUI thread (through fillMessagesJournal).
    virtual std::shared_ptr<JournalReader> journalReader() { return nullptr; }
};

Q_DECLARE_INTERFACE(IWemMessageStore, "wem.dataprovider.IWemMessageStore/1.0")
