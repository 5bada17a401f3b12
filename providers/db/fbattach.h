#pragma once

#include "providers/db/fb/database.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class WemTimer;

// Attaches a Firebird database on a worker thread, so that a server that does not answer
// never freezes the operator's screen. The result comes back on the thread of this
// object; after the timeout it is given up: the worker ends on its own and its result
// is dropped, and no new attach starts before it has ended, so a dead host costs one
// thread, not one per retry.
class FbAttach : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        // The handle the worker worked on; connected or not.
        IBPP::Database database;
        bool connected = false;
        // The driver's message of a failure; empty when none.
        QString driverError;
    };
    // Runs on the worker with the handle, not connected; connects it (and may do more
    // there, such as creating the database). Driver exceptions are caught around it.
    using Work = std::function<void(IBPP::Database &)>;

    FbAttach(int timeoutMs, QObject *parent);
    ~FbAttach() override;

    // No attach in flight and none given up on that still runs.
    bool canStart();
    bool isAttaching() const { return m_job != nullptr; }

    // done runs with the result unless the attach is abandoned or times out first, in
    // which case timedOut runs. An empty work connects.
    void start(const IBPP::Database &database, Work work, std::function<void(Result &)> done,
               std::function<void()> timedOut);
    // Forgets the attach in flight.
    void abandon();

private:
    struct Job;

    void finished(const std::shared_ptr<Job> &job);
    void timeout();

    WemTimer *m_timer;
    std::shared_ptr<Job> m_job;
    std::shared_ptr<Job> m_abandoned;
};
