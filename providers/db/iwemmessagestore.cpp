/*
 * Answers the rules request within the call from fillMessagesRules, then deletes the tags and
 * rules the receiver left in the lists.
 */
#include "providers/db/iwemmessagestore.h"

#include "providers/db/messagerule.h"
#include "providers/db/messagetag.h"

#include <QtGlobal>

void IWemMessageStore::requestMessagesRules(QObject *context, RulesAnswer answer)
{
    Q_UNUSED(context)
    QList<MessageTag *> tags;
    QList<MessageRule *> rules;
    const bool read = fillMessagesRules(tags, rules);
    if (answer)
        answer(read, tags, rules, QString());
    qDeleteAll(tags);
    qDeleteAll(rules);
}
