/*
 * Hands rule reads their lists, or a refusal with empty lists and the error; single and collective
 * refusals share one closure builder.
 */
#include "providers/db/messagerulesrequests.h"

#include "providers/db/messagerule.h"
#include "providers/db/messagetag.h"

#include <utility>

namespace {

// Not read: no tags, no rules, and why.
auto messageRulesNotRead(const QString &error)
{
    // Holds its own copy of the error, so it can run after the caller's string is gone.
    return [error](const IWemMessageStore::RulesAnswer &answer) {
        QList<MessageTag *> tags;
        QList<MessageRule *> rules;
        answer(false, tags, rules, error);
    };
}

} // namespace

void MessageRulesRequests::answer(const Ticket &ticket, bool read, QList<MessageTag *> &tags,
                                  QList<MessageRule *> &rules, const QString &error)
{
    AnswersOut::answer(ticket, read, tags, rules, error);
    qDeleteAll(tags);
    qDeleteAll(rules);
    // qDeleteAll leaves the pointers in place; clearing keeps the caller's lists from holding
    // deleted objects.
    tags.clear();
    rules.clear();
}

void MessageRulesRequests::refuse(QObject *context, IWemMessageStore::RulesAnswer answer, const QString &error)
{
    refuseLater(context, std::move(answer), messageRulesNotRead(error));
}

void MessageRulesRequests::refuseAll(const QString &error)
{
    AnswersOut::refuseAll(messageRulesNotRead(error));
}
