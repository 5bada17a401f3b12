#pragma once

#include "providers/db/iwemmessagestore.h"

#include <QList>
#include <QString>

#include <memory>

class MessageRule;
class MessageTag;
class QObject;

// The message processing's reads of the rules that a store over a server has under way
// (IWemMessageStore::requestMessagesRules). Each is answered exactly once, on the GUI
// thread, never after its context is gone. The store's worker forgets what it was asked
// when the store closes, so the close answers those still out as not read: the message
// processing asks again only once it has an answer.
class MessageRulesRequests
{
public:
    struct Request;
    using Ticket = std::shared_ptr<Request>;

    // A read under way until it is taken for its answer or refused by refuseAll.
    Ticket add(QObject *context, IWemMessageStore::RulesAnswer answer);
    // The read has come back: true while its request was still out, which it no longer
    // is; false when refuseAll answered it already.
    bool take(const Ticket &ticket);
    // Hands a taken request its answer now, unless its context is gone. The receiver takes
    // out of the lists what it keeps; the rest is deleted. The answer may close or delete
    // the store: the store touches nothing of its own after this call.
    static void answer(const Ticket &ticket, bool read, QList<MessageTag *> &tags, QList<MessageRule *> &rules,
                       const QString &error);
    // Answers "not read" with the error once the event loop comes back, never inside the
    // caller's call, and not at all should the context go first.
    static void refuse(QObject *context, IWemMessageStore::RulesAnswer answer, const QString &error);
    // Every request still out, as refuse does.
    void refuseAll(const QString &error);
    bool isEmpty() const { return m_out.isEmpty(); }

private:
    QList<Ticket> m_out;
};
