#pragma once

#include "providers/db/answersout.h"
#include "providers/db/iwemmessagestore.h"

#include <QList>
#include <QString>

class MessageRule;
class MessageTag;
class QObject;

// The message processing's reads of the rules that a store over a server has under way
// (IWemMessageStore::requestMessagesRules). The store's worker forgets what it was asked
// when the store closes, so the close answers those still out as not read: the message
// processing asks again only once it has an answer.
class MessageRulesRequests : public AnswersOut<IWemMessageStore::RulesAnswer>
{
public:
    // Hands a taken request its answer now, unless its context is gone. The receiver takes
    // out of the lists what it keeps; the rest is deleted. The answer may close or delete
    // the store: the store touches nothing of its own after this call.
    static void answer(const Ticket &ticket, bool read, QList<MessageTag *> &tags, QList<MessageRule *> &rules,
                       const QString &error);
    // Answers "not read" with the error, as AnswersOut::refuseLater.
    static void refuse(QObject *context, IWemMessageStore::RulesAnswer answer, const QString &error);
    // Every request still out, as refuse does.
    void refuseAll(const QString &error);
};
