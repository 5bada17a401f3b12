#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

// The requests a provider has handed to its worker (FbReads, QtSqlWorker) and not answered
// yet. Each is answered exactly once, on the GUI thread, never after its context is gone.
// A worker switched off at a close forgets what it was asked: the close answers those still
// out as failed (refuseAll), queued to their contexts, so never inside the caller's call.
//
// Answer is a std::function. A refusal is a callable that calls the answer it is handed
// with the failure values; it runs later, so it holds what it needs by value.
template <class Answer>
class AnswersOut
{
public:
    struct Request
    {
        QPointer<QObject> context;
        Answer answer;
        bool out = true;
    };
    using Ticket = std::shared_ptr<Request>;

    // A request out until it is taken for its answer or refused by refuseAll.
    Ticket add(QObject *context, Answer answer)
    {
        auto ticket = std::make_shared<Request>();
        ticket->context = context;
        ticket->answer = std::move(answer);
        m_out.append(ticket);
        return ticket;
    }

    // The worker has answered: true while the request was still out, which it no longer
    // is; false when refuseAll answered it already.
    bool take(const Ticket &ticket)
    {
        if (!ticket || !ticket->out)
            return false;
        ticket->out = false;
        m_out.removeOne(ticket);
        return true;
    }

    // Hands a taken request its answer now, unless its context is gone. The answer may
    // close or delete the owner, and with it these lists: the ticket is held by value.
    template <class... Values>
    static void answer(Ticket ticket, Values &&...values)
    {
        if (ticket && ticket->context && ticket->answer)
            ticket->answer(std::forward<Values>(values)...);
    }

    // A request refused at once: answered once the event loop comes back, never inside
    // the caller's call, and not at all should the context go first.
    template <class Refusal>
    static void refuseLater(QObject *context, Answer answer, Refusal refusal)
    {
        if (!context || !answer)
            return;
        QMetaObject::invokeMethod(
            context, [answer = std::move(answer), refusal = std::move(refusal)] { refusal(answer); },
            Qt::QueuedConnection);
    }

    // Every request still out, in the order added, as refuseLater does.
    template <class Refusal>
    void refuseAll(const Refusal &refusal)
    {
        for (const Ticket &ticket : std::exchange(m_out, {})) {
            ticket->out = false;
            refuseLater(ticket->context, std::move(ticket->answer), refusal);
        }
    }

private:
    QList<Ticket> m_out;
};
