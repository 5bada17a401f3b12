#pragma once

#include "providers/db/fb/database.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ProcessController;
class WemTimer;

// Attaches Firebird databases off the GUI thread for the database providers, so that a
// server that does not answer never freezes the operator's screen.
//
// Each attach runs our Firebird layer's connect on a worker thread of its own; the
// outcome comes back on the GUI thread through the provider's callback. An attach whose
// server has not answered after connectTimeoutMs is reported as timed out at once; its
// worker ends on its own when the host lets go, and no new attach starts before then, so
// a dead host costs one thread, not one per retry. Should that worker attach after all
// (a loaded server, not a dead one), its attachment comes as a late outcome while the
// attacher is switched on. A worker that has heard nothing for forgetAfterMs never
// returns (a server that took the connection and fell silent, which no connect timeout
// bounds): it is forgotten, its late result dropped, and a new attach may start.
//
// The timeout is the server's answer alone: work that follows it on the worker (making a
// missing database, completing its schema) takes what a loaded server needs. Work that
// goes on talking with the server instead (reads of a report's rows) marks each of its
// answers, and the timeout then measures the server's silence since the last of them,
// not the length of the work. Once it has marked (its attachment answered), a statement
// of it may take readAnswerTimeoutMs before its next answer: a query that sorts millions
// of rows gives none before its first row. Whether such a server still works is asked
// meanwhile, once the work has been without an answer for connectTimeoutMs, by an attach
// of its own with the attach's own bound (a probe), again connectTimeoutMs after each
// answer of one. A server that leaves a probe unanswered is silent, and the work is given
// up at once as not answered; one that answers every probe is slow, and the work is given
// up only after readAnswerTimeoutMs, told as a query that took that long on a server that
// works. A work given up stops at its next mark (the mark throws), so that a read nobody
// waits for does not go on fetching rows.
//
// The process controller opens a provider once, as it connects. So while the attacher is
// switched on (from the provider's open to its close) it calls the provider's retry every
// retryIntervalMs, and the provider attaches there what is still missing.
class FbAttacher : public QObject
{
    Q_OBJECT
public:
    static constexpr int connectTimeoutMs = 4000;
    static constexpr int retryIntervalMs = 5000;
    // Far beyond the attach's own timeout and the network client's connect timeout.
    static constexpr int forgetAfterMs = 60000;
    // What a statement of marked work may take without an answer on a server that answers
    // its probes: a report's query that sorts millions of rows before the first takes
    // seconds, on a loaded server far longer. As long as forgetAfterMs: a read given up
    // for it is forgotten as the next one starts.
    static constexpr int readAnswerTimeoutMs = 60000;

    struct Outcome
    {
        // The provider's own mark of the database (which of its databases this was).
        int tag = 0;
        // The path the attach was for.
        QString path;
        // Attached when connected; the provider keeps it or lets it go.
        IBPP::Database database;
        bool connected = false;
        // Given up after connectTimeoutMs, or after readAnswerBoundMs on a slow server.
        bool timedOut = false;
        // Timed out on a server that answered every probe: a query that took too long, not
        // a silent server.
        bool slow = false;
        // The work told that the server answered its connect (answered()), with an
        // attachment or a definite refusal.
        bool answered = false;
        // Why it failed: the driver's text, that the server did not answer in time, or what
        // the work failed for itself (WorkerThreads::failureText, "не хватило памяти").
        QString error;
        // The engine refused the database's file for its rights (IBPP::Exception::
        // isRefusedByFileRights): nothing the program does makes it attach until someone
        // gives them, so the operator reads the reason.
        bool refusedByFileRights = false;

        // What the controller's box says under the title of a failed attach: the path, and
        // the driver's text for a file refused for its rights. Its log may not be
        // written either (a run folder on a read-only file system), and the box is then
        // the one place that says why.
        QString faultState() const { return refusedByFileRights ? path + QLatin1Char('\n') + error : path; }
    };
    using Finished = std::function<void(Outcome &outcome)>;
    // What a worker does with the handle, not connected yet, instead of connecting it:
    // connects it, calls answered() as soon as the server has answered the connect (with
    // an attachment or a definite refusal), and may go on there. Exceptions are caught
    // around it: the driver's give its text, any other what WorkerThreads::failureText says.
    using Work = std::function<void(IBPP::Database &database, const std::function<void()> &answered)>;
    // As Work, with progressed(), which the work calls on the worker at every answer of the
    // server after the connect (a statement run, rows fetched): until answered(), the attach
    // is given up once connectTimeoutMs have passed since the start without a mark, and after
    // the first mark as the class's comment tells. Once the work is given up, progressed()
    // throws IBPP::Exception.
    using MarkedWork = std::function<void(IBPP::Database &database, const std::function<void()> &answered,
                                          const std::function<void()> &progressed)>;

    // Both callbacks run on the GUI thread, never after the attacher is gone.
    FbAttacher(QObject *parent, std::function<void()> retry, Finished finished);
    ~FbAttacher() override;

    // From the provider's open: retries run and attaches may start.
    void switchOn();
    // At the provider's close: the retries stop, and the attach under way and a late one
    // are forgotten.
    void switchOff();
    bool isOn() const { return m_on; }
    // An attach is under way.
    bool isBusy() const { return m_job != nullptr; }
    // Switched on, and neither attaching nor announcing: an attach may begin.
    bool isIdle() const { return m_on && !m_job && !m_announcing; }
    // Shows the title in the controller's box before an attach (the controller may be
    // null). Showing it lets events through: false when meanwhile the attacher was
    // switched off or went with its provider, and the caller then returns at once,
    // touching nothing of its own.
    bool announce(ProcessController *controller, const QString &title);
    // Starts attaching the database (not connected yet). False, starting nothing, while
    // switched off, while an attach is under way, or while a worker given up on still
    // waits for its host, up to forgetAfterMs of its silence.
    bool start(int tag, const IBPP::Database &database, Work work = Work());
    bool start(int tag, const IBPP::Database &database, MarkedWork work);

    // The embedded engine keeps its lock files in FIREBIRD_LOCK, whose default belongs
    // to the firebird user. When it is unset, points it at a folder of this user's own
    // and answers that folder; otherwise answers the folder set. Runs before an attach
    // without a server; a program calls it before it attaches its first database itself.
    static QString prepareEmbeddedEngine();
    // What is left of connectTimeoutMs to work whose server last answered at lastAnswerMs
    // (WemClock::elapsedMs()): 0 once the server has been silent that long, and the work is
    // given up, however long it has run while the server answered.
    static int answerTimeLeftMs(qint64 lastAnswerMs);
    // The log's text of a server that has not answered within connectTimeoutMs, or within
    // the time a caller waited.
    static QString noAnswerText(const QString &server, int waitedMs = connectTimeoutMs);
    // The text of work given up on a server that works, whose query gave no answer within
    // waitedMs.
    static QString slowAnswerText(const QString &server, int waitedMs);
    // readAnswerTimeoutMs, or the lower bound set for tests.
    static int readAnswerBoundMs();
    // A lower bound for the reads to come, which keeps a test of a slow server short; 0
    // (or a value above readAnswerTimeoutMs) puts readAnswerTimeoutMs back.
    static void setReadAnswerBound(int ms);
    // Probes out now, in the whole program: a test that moves its clock on while a server
    // that works is probed waits for none to be out, so that a probe, which runs in real
    // time, is not given up for the clock alone.
    static int probesOut();
    // The text of a request refused at once while a worker given up on for its timeout
    // still waits for its host.
    static QString previousNotAnsweredText();

private:
    struct Job;

    void jobFinished(const std::shared_ptr<Job> &job);
    void timedOut();
    // The job has marked: gives it up once readAnswerBoundMs have passed since its last
    // mark, probes its server once it has given no sign for connectTimeoutMs, and waits
    // for whichever comes first.
    void watchStatement();
    void probe();
    void probeTold(const std::weak_ptr<Job> &job, bool answered);
    void dropProbe();
    // Gives the attach under way up: its outcome timed out, with error.
    void giveUp(const QString &error, bool slow);
    // Forgets the attach under way and the one given up on; their workers end on their own
    // and their results are dropped.
    void abandon();

    std::function<void()> m_retry;
    Finished m_finished;
    bool m_on = false;
    bool m_announcing = false;
    std::shared_ptr<Job> m_job;
    // A timed-out attach whose worker still waits for its host.
    std::shared_ptr<Job> m_abandoned;
    WemTimer *m_connectTimer = nullptr;
    WemTimer *m_retryTimer = nullptr;
    // The attach of the probe out, one of its own for each probe.
    FbAttacher *m_probe = nullptr;
};
