#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "providers/db/fb/database.h"

#include <functional>
#include <memory>

class QSqlDatabase;
class QSqlQuery;
class WemTimer;

// Runs a provider's Qt SQL work off the GUI thread. A Qt connection serves only the
// thread that made it, so each batch of work runs on a worker thread of its own
// (WorkerThreads), which adds a connection under a name unique in the process, opens
// it, runs the work, and closes and removes the connection there: nothing of Qt's
// driver, the detach included, ever runs on the GUI thread, and no connection is held
// between batches.
//
// Work asked for while a batch runs goes with the next one, in the order asked. A batch
// whose connection has not opened within openTimeoutMs, or whose server has been silent
// since for FbAttacher::connectTimeoutMs, of the program's clock (WemClock), fails as a
// whole, not answered; every statement the Session runs and every row it fetches is an
// answer, so that a loaded server is waited for however long the whole batch takes while
// it answers. Until the thread of a batch given up on lets go, work asked for fails at
// once, so a server that has fallen silent costs one thread, not one per call; a thread
// that has heard nothing from its server for FbAttacher::forgetAfterMs never returns, and
// is forgotten so that work runs again.
// Answers come on the GUI thread, never after their context or the worker is gone.
class QtSqlWorker : public QObject
{
    Q_OBJECT
public:
    // Where the connections go: the Qt SQL driver's name, and what the driver is given.
    struct Target
    {
        QString driver;
        QString host;
        QString path;
        QString user;
        QString password;
    };

    // What a piece of work has on the worker thread: the batch's open connection and the
    // statements' helpers, which mark each answer of the server for the batch's timeout
    // (answered) and note a failure that shows the attachment gone.
    class Session
    {
    public:
        Session(QSqlDatabase &database, std::function<void()> answered);
        QSqlDatabase &database() { return m_database; }
        // Prepares the statement forward-only, binds the values in order and runs it.
        bool run(QSqlQuery &query, const QString &sql, const QVariantList &values = {});
        // The next row of a query that run ran, as QSqlQuery::next: work reads its rows
        // through here, since a fetch may wait on the server.
        bool next(QSqlQuery &query);
        // A fetch failed: the driver then ends the rows as if there were no more.
        bool readFailed(const QSqlQuery &query);
        // The driver's text of a failure that showed the attachment gone (-902: server
        // down, link lost, attachment shut down); empty while none did.
        QString lostLink() const { return m_lostLink; }

    private:
        void noteFailure(const QSqlQuery &query);

        QSqlDatabase &m_database;
        std::function<void()> m_answered;
        QString m_lostLink;
    };

    // Runs on the worker thread with the open connection. It holds what it reads and
    // writes by value or shared pointer: nothing of the GUI thread's by reference. An
    // exception out of it is answered as Failed; the batch's next work runs all the same.
    using Work = std::function<QVariant(Session &session)>;

    enum class Outcome {
        // The work ran; value is what it answered.
        Ran,
        // The driver could not be loaded.
        NoDriver,
        // The connection did not open: error is the driver's text.
        NotOpened,
        // The server fell silent for the answer time, or a batch given up on before still
        // holds its thread (up to FbAttacher::forgetAfterMs of its silence): error says
        // which.
        NotAnswered,
        // Switched off, or the worker went, before the answer: nothing ran that the
        // caller may rely on.
        Forgotten,
        // The work, or its thread around it, failed for itself and not for the server
        // (memory ran out): error says why (WorkerThreads::failureText). Nothing the work
        // read may be relied on; the database is as it was.
        Failed
    };
    struct Reply
    {
        Outcome outcome = Outcome::Forgotten;
        QVariant value;
        QString error;
        // See Session::lostLink.
        QString lostLink;
        // NotAnswered: how long the server was waited for (openTimeoutMs for an open,
        // FbAttacher::connectTimeoutMs after it); for work refused at once, how long the
        // batch given up on before was.
        int waitedMs = 0;
    };
    using Answer = std::function<void(const Reply &reply)>;

    // The bound of a batch's open. The driver gives the client no connect timeout, and its
    // open is one call for the handshake and the exchanges that follow it (the login's, the
    // attach's): the direct attach's own bound on the handshake, and as long again for those
    // exchanges, four or five, so that a server the direct attach reaches (one that answers the
    // handshake late, or one behind a link of a second's round trip) is reached here too.
    static constexpr int openTimeoutMs = 2 * IBPP::Database::connectTimeoutSeconds * 1000;

    // connectionPrefix starts the name of every connection of this worker.
    QtSqlWorker(QObject *parent, const QString &connectionPrefix);
    ~QtSqlWorker() override;

    // From the provider's attach: work may run against the target.
    void switchOn(const Target &target);
    // At the provider's close: the work asked for and under way is forgotten without an
    // answer (a caller of runAndWait hears Forgotten); its thread ends on its own.
    void switchOff();
    bool isOn() const { return m_on; }
    // A batch runs and its answer is awaited.
    bool isBusy() const { return m_batch != nullptr; }
    // The last batch went without an answer, and none has been answered since. Cleared
    // by switchOff.
    bool isUnanswered() const { return m_unanswered; }
    QString connectionPrefix() const { return m_prefix; }
    const Target &target() const { return m_target; }

    // False, asking nothing, while switched off. The answer comes later, or inside the
    // call for a work refused at once.
    bool run(QObject *context, Work work, Answer answer);
    // As run, for a caller that cannot go on without the reply: turns the event loop,
    // taking no user input, until it has come; the server's silence bounds the wait. The
    // worker, its provider and the caller may be gone after the call: the caller checks
    // that it still lives before it touches anything of its own.
    Reply runAndWait(Work work);

    // The text of work refused while a batch given up on still holds its thread.
    static QString previousNotAnsweredText();

private:
    struct Item
    {
        QPointer<QObject> context;
        Work work;
        Answer answer;
    };
    struct Batch;

    void startNext();
    // On the worker: hands the batch to the GUI thread, once.
    static void post(const std::shared_ptr<Batch> &batch);
    void batchDone(const std::shared_ptr<Batch> &batch);
    void timedOut();
    // Answers every item, each while the worker and the item's context still live, and
    // while the worker is not switched off meanwhile.
    void answerAll(const QList<Item> &items, const QList<Reply> &replies);

    QString m_prefix;
    Target m_target;
    bool m_on = false;
    QList<Item> m_waiting;
    QList<Item> m_running;
    std::shared_ptr<Batch> m_batch;
    // A batch given up on whose thread still runs, and how long it was waited for.
    std::shared_ptr<Batch> m_abandoned;
    int m_abandonedWaitedMs = 0;
    WemTimer *m_timer;
    quint64 m_serial = 0;
    bool m_unanswered = false;
    // Counts the switch-offs: answers of a batch from before one are dropped.
    quint64 m_switchOffs = 0;
};
