#include "providers/db/messagerulesrequests.h"

#include "providers/db/messagerule.h"
#include "providers/db/messagetag.h"

#include <QObject>
#include <QPointer>

#include <utility>

struct MessageRulesRequests::Request
{
    QPointer<QObject> context;
    IWemMessageStore::RulesAnswer answer;
    bool out = true;
};

MessageRulesRequests::Ticket MessageRulesRequests::add(QObject *context, IWemMessageStore::RulesAnswer answer)
{
    auto ticket = std::make_shared<Request>();
    ticket->context = context;
    ticket->answer = std::move(answer);
    m_out.append(ticket);
    return ticket;
}

bool MessageRulesRequests::take(const Ticket &ticket)
{
    if (!ticket || !ticket->out)
        return false;
    ticket->out = false;
    m_out.removeOne(ticket);
    return true;
}

void MessageRulesRequests::answer(const Ticket &ticket, bool read, QList<MessageTag *> &tags,
                                  QList<MessageRule *> &rules, const QString &error)
{
    if (ticket && ticket->context && ticket->answer) {
        // The answer may delete the store and, with it, the list that held the ticket.
        const Ticket kept = ticket;
        kept->answer(read, tags, rules, error);
    }
    qDeleteAll(tags);
    qDeleteAll(rules);
    tags.clear();
    rules.clear();
}

void MessageRulesRequests::refuse(QObject *context, IWemMessageStore::RulesAnswer answer, const QString &error)
{
    if (!context || !answer)
        return;
    QMetaObject::invokeMethod(
        context,
        [answer = std::move(answer), error] {
            QList<MessageTag *> tags;
            QList<MessageRule *> rules;
            answer(false, tags, rules, error);
        },
        Qt::QueuedConnection);
}

void MessageRulesRequests::refuseAll(const QString &error)
{
    for (const Ticket &ticket : std::exchange(m_out, {})) {
        ticket->out = false;
        refuse(ticket->context, std::move(ticket->answer), error);
    }
}
