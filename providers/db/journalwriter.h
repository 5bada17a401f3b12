#pragma once

#include "core/workerthreads.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace IBPP {
class Database;
}

// Writes the message journal (alarm events and operator text messages into MESSAGES)
// for both message-database providers off the GUI thread, so that a message server that
// falls silent never holds the operator's screen, nor the station's end.
//
// Entries are written one at a time in the order they came, on a worker thread over an
// attachment of the writer's own (the provider's stays with the GUI thread; a handle is
// used by one thread at a time), each in a transaction of its own: an operator message
// in two, its kind first (made when missing), then its pseudo-tag and row. A server that
// stops answering holds only the worker; what comes meanwhile waits in the queue and is
// written, in order, once the server answers again.
//
// An attempt that the database refuses is tried again up to `attempts` times in all, then
// the entry is reported lost; so is one that fails in the writer itself (memory ran out,
// say), and a new worker goes on with the queue. An attempt that finds the attachment gone (server down or
// restarted, link lost) costs no attempt: the entry stays first, and the worker attaches
// anew every retryIntervalMs until the server takes it.
//
// An entry is written again only when its transaction did not commit. The row is
// inserted with RETURNING IDM, so the writer knows its key before the commit; when the
// commit's answer is lost, the next attempt first looks for that row, and writes the
// entry again only when it is not there. A kind commit that was lost needs no such look:
// the kind is looked up by its text before it is made.
//
// Outcomes come back on the GUI thread through Events, never after the writer is gone.
// What is queued outlives the writer: deleting it (with its provider) stops the outcomes,
// and the worker still writes the queue and then lets its attachment go. At the end of
// the program finishAll() waits a bounded time for every queue; what is still unwritten
// then goes to the log and to standard error with its text. A program ended by force
// (QuitSignals) tells it the same way first.
class JournalWriter : public QObject
{
    Q_OBJECT
public:
    static constexpr int retryIntervalMs = 5000;

    // Where and how the writer writes; fixed for its life.
    struct Target
    {
        QString host;
        QString path;
        QString user;
        QString password;
        QString charSet;
        // Attempts the database may refuse before an entry is lost.
        int attempts = 3;
        // MESSAGES rows carry IDUSER and IDPLACE.
        bool usersAndPlaces = true;

        bool operator==(const Target &other) const;
        bool operator!=(const Target &other) const { return !(*this == other); }
    };

    struct Entry
    {
        enum class Kind { Alarm, Text };
        Kind kind = Kind::Alarm;
        // When it happened, to the second; the row's DT.
        QDateTime time;
        // Alarm events: the rule and the watched tag.
        int ruleId = 0;
        int tagId = 0;
        // Text messages: the kind's text, object (without "#") and data, already cut; the
        // kind's id when the caller knows it already (no kind step then).
        QString text;
        int kindId = 0;
        QString objectName;
        QString data;
        int backColor = 0;
        int textColor = 0;
        // Below 0: none (NULL).
        int userId = -1;
        int placeId = -1;
        // How the log names the entry: sender and the two lines of a lost message.
        QString sender;
        QString ruleText;
        QString tagText;
    };

    // The parts of a write, as outcomes name them.
    enum class Step {
        Alarm,   // an alarm event's row
        Kind,    // an operator message's kind
        Message, // an operator message's pseudo-tag and row
    };

    // Why an attempt failed: the statement (its member name, such as "searchMesId", or
    // empty for the transaction itself), its SQL text, and the driver's text.
    struct Failure
    {
        QString statement;
        QString sql;
        QString driverText;
    };

    // All run on the GUI thread, in the order things happened on the worker.
    struct Events
    {
        // An attempt failed; the entry is tried again unless this was its last attempt.
        std::function<void(const Entry &, Step, const Failure &)> attemptFailed;
        // The entry is in the journal.
        std::function<void(const Entry &)> written;
        // The last attempt failed: the entry is not written.
        std::function<void(const Entry &, Step, const Failure &)> lost;
        // An operator message without an object: its kind exists, no row is written.
        std::function<void(const Entry &, int kindId)> noObject;
        // The writer's attachment failed or went (the driver's text); it attaches again by
        // itself. Told once until it attaches again.
        std::function<void(const QString &driverText)> linkLost;
    };

    JournalWriter(const Target &target, Events events, QObject *parent = nullptr);
    // What is queued is still written; its outcomes are told to nobody.
    ~JournalWriter() override;

    const Target &target() const;
    // Queues the entry; its outcome comes through Events.
    void write(const Entry &entry);
    // Whether the attachment stays between entries (while the provider is open); else it
    // goes once the queue is empty.
    void keepAttached(bool keep);
    // For a test: runs on the worker before each attempt at an entry. What it throws ends
    // the worker as a fault of its own would (memory ran out, say).
    void setBeforeAttempt(std::function<void(const Entry &)> step);
    // Nothing queued, nothing being written, no outcome still on its way.
    bool isIdle() const;
    int queued() const;

    // At the end of the program, on the GUI thread once its event loop has ended: waits up
    // to timeoutMs for every writer's queue, then tells what is still unwritten
    // (tellUnwritten). By default the wait is the first of the end's waits, which share
    // one bound with the workers' wait after it (WorkerThreads::exitWaitLeftMs).
    static int finishAll(int timeoutMs = WorkerThreads::exitWaitLeftMs());
    // Reports each entry not written yet to the log and, unless toStandardError is false,
    // to standard error (in the locale's encoding: it is the terminal's), gives up writing
    // them, and answers how many there were. From any thread: an end by force says it to
    // the log from a thread of the quit signals' while the GUI thread is held.
    static int tellUnwritten(bool toStandardError = true);
    // What tellUnwritten would write to standard error now, in the terminal's encoding,
    // prepared as the entries were queued; empty once they are told. Takes no lock: for an
    // end by force, which writes it itself whatever holds the writers (the quit signals'
    // last lines).
    static QByteArray unwrittenLines();

    // What the writer and its worker share; the writer's own business.
    struct State;

private:
    // Every writer's state whose queue may still hold entries, for finishAll.
    static std::vector<std::shared_ptr<State>> &states();
    static void runWorker(const std::shared_ptr<State> &state);
    // Starts the worker unless one runs; call with the state's lock held.
    static void startWorkerLocked(const std::shared_ptr<State> &state);
    // The worker ends; what it lets go of is handed back, to be let go without the lock.
    // Call with the state's lock held.
    static IBPP::Database stopWorkerLocked(const std::shared_ptr<State> &state);
    // The worker threw (failure: what failed) and is gone.
    static void workerFailed(const std::shared_ptr<State> &state, const QString &failure);
    // An attempt at the entry failed; lost when it was its last.
    static void tellAttemptFailed(const std::shared_ptr<State> &state, const Entry &entry, Step step,
                                  const Failure &failure, bool lost);
    // Makes unwrittenLines anew from every queue; call with the lock held.
    static void publishUnwrittenLocked();

    std::shared_ptr<State> m_state;
    Events m_events;
};
