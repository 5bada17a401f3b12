#include "providers/db/journalwriter.h"

#include "core/classlogger.h"
#include "core/standarderror.h"
#include "core/wemclock.h"
#include "core/workerthreads.h"
#include "providers/db/fb/database.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "providers/db/fbdetach.h"
#include "providers/db/messagekindid.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace {

// One lock for the queues of every writer, held only to queue and take entries, never
// across a call to the server.
std::mutex &journalLock()
{
    static std::mutex mutex;
    return mutex;
}

// The lines an end by force writes for the entries still queued (unwrittenLines): made
// anew under journalLock() whenever a queue changes, read without it. Never destroyed: a
// forced end reads it up to the very end of the process.
std::shared_ptr<const QByteArray> &unwrittenLinesSlot()
{
    static auto *slot = new std::shared_ptr<const QByteArray>(std::make_shared<const QByteArray>());
    return *slot;
}

std::condition_variable &journalChanged()
{
    static std::condition_variable condition;
    return condition;
}

// A statement the driver refused, named after the member that ran it.
using StatementFailure = JournalWriter::Failure;

template <class Work>
auto asStatement(const char *name, const QString &sql, Work &&work) -> decltype(work())
{
    try {
        return work();
    } catch (const IBPP::Exception &e) {
        throw StatementFailure{QLatin1String(name), sql, e.message()};
    }
}

void setIdOrNull(IBPP::Statement &statement, int parameter, int id)
{
    if (id < 0)
        statement.setNull(parameter);
    else
        statement.set(parameter, id);
}

const int white = 16777215;

} // namespace

bool JournalWriter::Target::operator==(const Target &other) const
{
    return host == other.host && path == other.path && user == other.user && password == other.password
        && charSet == other.charSet && attempts == other.attempts && usersAndPlaces == other.usersAndPlaces;
}

// An entry and how far its write has come. Only the worker changes the first item of a
// queue; the GUI thread only appends.
struct JournalWriterItem
{
    JournalWriter::Entry entry;
    // The kind of an operator message, once its transaction committed.
    int kindId = 0;
    // Refused attempts of the current step.
    int failures = 0;
    // The key of a row whose commit was sent but not answered: it may be in the journal.
    qint64 uncertainKey = 0;
    // What standard error is told should the entry never be written (unwrittenText), in
    // the terminal's encoding: made as it is queued, for an end by force.
    QByteArray told;
};

struct JournalWriter::State
{
    explicit State(const Target &target)
        : target(target)
    {
    }

    const Target target;

    // Under journalLock().
    std::deque<JournalWriterItem> queue;
    bool running = false;
    bool keepAttached = true;
    // The writer went: nobody is told any more, and the state goes once its queue is empty.
    bool retired = false;
    // Reported unwritten at the end of the program: nothing more is written.
    bool abandoned = false;
    // Outcomes posted to the GUI thread and not yet delivered.
    int undelivered = 0;

    // Set to end a wait between attaches at once.
    std::atomic_bool wake{false};
    // Under journalLock(): a test's step before each attempt.
    std::function<void(const JournalWriter::Entry &)> beforeAttempt;

    // The writer's attachment: used by the running worker only, and by the GUI thread
    // only under the lock while no worker runs.
    IBPP::Database database;
    // Whether the loss of the attachment was told already (worker only).
    bool linkReported = false;

    // Read and written on the GUI thread only.
    QPointer<JournalWriter> owner;
};

namespace {

enum class Result {
    Done,     // the entry is in the journal
    StepDone, // its kind committed; the row comes next
    NoObject, // kind made, no object to write a row about
    Refused,  // the database refused the attempt
    LinkLost, // the attachment went during the attempt
    Unsure,   // whether an unanswered commit was made cannot be told yet
};

struct AttemptOutcome
{
    Result result = Result::Refused;
    JournalWriter::Step step = JournalWriter::Step::Alarm;
    JournalWriter::Failure failure;
};

// Posts the call to the GUI thread, to run while the writer lives.
void post(const std::shared_ptr<JournalWriter::State> &state, std::function<void(JournalWriter &)> call);

// The part of the entry's write that comes next.
JournalWriter::Step nextStep(const JournalWriterItem &item)
{
    using Step = JournalWriter::Step;
    if (item.entry.kind == JournalWriter::Entry::Kind::Alarm)
        return Step::Alarm;
    return item.kindId > 0 ? Step::Message : Step::Kind;
}

int lookUpKind(IBPP::Statement &statement, const QString &text)
{
    const QString sql =
        QStringLiteral("SELECT IDMSG FROM MESLIST WHERE IDMSG >= %1 AND NAME = ?").arg(MessageKindId::firstId);
    return asStatement("searchMesId", sql, [&] {
        int id = 0;
        statement.prepare(sql);
        statement.set(1, text);
        statement.execute();
        if (statement.fetch())
            statement.get(1, id);
        statement.close();
        return id;
    });
}

int makeKind(IBPP::Statement &statement, const JournalWriter::Entry &entry)
{
    return asStatement("createMesId", MessageKindId::insertStatement(), [&] {
        const qint64 id = MessageKindId::allocate([&](const QString &sql, const QString &parameter) {
            MessageKindId::Value value;
            statement.prepare(sql);
            if (!parameter.isNull())
                statement.set(1, parameter);
            statement.execute();
            if (statement.fetch())
                value.found = statement.get(1, value.value);
            statement.close();
            value.ok = true;
            return value;
        });
        statement.prepare(MessageKindId::insertStatement());
        statement.set(1, int(id));
        statement.set(2, entry.text);
        statement.set(3, entry.backColor);
        statement.set(4, entry.textColor);
        statement.execute();
        return int(id);
    });
}

int lookUpPseudoTag(IBPP::Statement &statement, const QString &objectName)
{
    const QString sql = QStringLiteral("SELECT IDTAG FROM MESTAGS WHERE TAGNAME = ?");
    return asStatement("searchMesTag", sql, [&] {
        int id = -1;
        statement.prepare(sql);
        statement.set(1, QStringLiteral("#") + objectName);
        statement.execute();
        if (statement.fetch())
            statement.get(1, id);
        statement.close();
        return id;
    });
}

int pseudoTag(IBPP::Statement &statement, const QString &objectName, int kindId)
{
    int id = lookUpPseudoTag(statement, objectName);
    if (id >= 1)
        return id;
    const QString sql = QStringLiteral("INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (?, ?, ?)");
    asStatement("insertMesTag", sql, [&] {
        statement.prepare(sql);
        statement.set(1, kindId);
        statement.set(2, QStringLiteral("#") + objectName);
        statement.set(3, objectName);
        statement.execute();
    });
    id = lookUpPseudoTag(statement, objectName);
    // A pseudo-tag the database does not hand back cannot carry the message: the attempt
    // failed, it did not succeed without a row.
    if (id < 1)
        throw StatementFailure{QStringLiteral("searchMesTag"), QStringLiteral("SELECT IDTAG FROM MESTAGS WHERE TAGNAME = ?"),
                               QStringLiteral("MESTAGS: псевдотег \"#%1\" не найден после добавления.").arg(objectName)};
    return id;
}

// The colours a kind's messages are shown in; white on black when the kind has no row.
void kindColours(IBPP::Statement &statement, int kindId, int &backColor, int &textColor)
{
    backColor = 0;
    textColor = white;
    const QString sql = QStringLiteral("SELECT IDMSG, CLB_INP, CLF_INP FROM MESLIST WHERE IDMSG = ?");
    asStatement("getMesOptions", sql, [&] {
        statement.prepare(sql);
        statement.set(1, kindId);
        statement.execute();
        if (statement.fetch()) {
            statement.get(2, backColor);
            statement.get(3, textColor);
        }
        statement.close();
    });
}

// Inserts the row and answers its key.
qint64 insertRow(IBPP::Statement &statement, const JournalWriter::Target &target, const JournalWriter::Entry &entry,
                 int ruleId, int tagId, bool withData, int backColor, int textColor)
{
    QString columns = QStringLiteral("DT, IDMSG, IDTAG, ACT, CLB, CLF");
    QString values = QStringLiteral("?, ?, ?, ?, ?, ?");
    if (withData) {
        columns += QStringLiteral(", DATA");
        values += QStringLiteral(", ?");
    }
    if (target.usersAndPlaces) {
        columns += QStringLiteral(", IDUSER, IDPLACE");
        values += QStringLiteral(", ?, ?");
    }
    const QString sql = QStringLiteral("INSERT INTO MESSAGES (%1) VALUES (%2) RETURNING IDM").arg(columns, values);
    return asStatement(entry.kind == JournalWriter::Entry::Kind::Alarm ? "saveMessage" : "insertMessage", sql, [&] {
        statement.prepare(sql);
        int parameter = 1;
        statement.set(parameter++, IBPP::Timestamp::fromQDateTime(entry.time));
        statement.set(parameter++, ruleId);
        statement.set(parameter++, tagId);
        statement.set(parameter++, entry.kind == JournalWriter::Entry::Kind::Alarm ? QStringLiteral("A")
                                                                                   : QStringLiteral("M"));
        statement.set(parameter++, backColor);
        statement.set(parameter++, textColor);
        if (withData)
            statement.set(parameter++, entry.data);
        if (target.usersAndPlaces) {
            setIdOrNull(statement, parameter++, entry.userId);
            setIdOrNull(statement, parameter++, entry.placeId);
        }
        statement.execute();
        qint64 key = 0;
        statement.get(1, key);
        return key;
    });
}

// Whether the row with that key is in the journal.
bool rowExists(IBPP::Database &database, qint64 key)
{
    IBPP::Transaction transaction(database, IBPP::AccessMode::Read, IBPP::Isolation::ReadCommittedNoRecordVersion,
                                  IBPP::LockResolution::NoWait);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM MESSAGES WHERE IDM = ?");
    const bool found = asStatement("checkMessage", sql, [&] {
        int count = 0;
        statement.prepare(sql);
        statement.set(1, key);
        statement.execute();
        if (statement.fetch())
            statement.get(1, count);
        statement.close();
        return count > 0;
    });
    transaction.commit();
    return found;
}

// One attempt at the entry's current step, on the worker.
AttemptOutcome attempt(IBPP::Database &database, const JournalWriter::Target &target, JournalWriterItem &item)
{
    using Step = JournalWriter::Step;
    const JournalWriter::Entry &entry = item.entry;
    AttemptOutcome outcome;
    outcome.step = nextStep(item);
    if (outcome.step == Step::Message && entry.objectName.isEmpty()) {
        outcome.result = Result::NoObject;
        return outcome;
    }
    if (item.uncertainKey > 0) {
        // The last commit went unanswered: the row may be there already. Until the server
        // has ended that transaction the row is locked, and the look is made again later.
        try {
            if (rowExists(database, item.uncertainKey)) {
                outcome.result = Result::Done;
                return outcome;
            }
            item.uncertainKey = 0;
        } catch (const StatementFailure &failure) {
            outcome.failure = failure;
            outcome.result = database.connected() ? Result::Unsure : Result::LinkLost;
            return outcome;
        } catch (const IBPP::Exception &e) {
            outcome.failure.driverText = e.message();
            outcome.result = database.connected() ? Result::Unsure : Result::LinkLost;
            return outcome;
        }
    }
    IBPP::Transaction transaction;
    try {
        transaction = IBPP::Transaction(database, IBPP::AccessMode::Write,
                                        IBPP::Isolation::ReadCommittedNoRecordVersion, IBPP::LockResolution::NoWait);
        transaction.start();
        IBPP::Statement statement(database, transaction);
        if (outcome.step == Step::Kind) {
            int kindId = lookUpKind(statement, entry.text);
            if (kindId < 1)
                kindId = makeKind(statement, entry);
            transaction.commit();
            item.kindId = kindId;
            outcome.result = Result::StepDone;
            return outcome;
        }
        qint64 key = 0;
        if (outcome.step == Step::Alarm) {
            key = insertRow(statement, target, entry, entry.ruleId, entry.tagId, false, entry.backColor,
                            entry.textColor);
        } else {
            const int tagId = pseudoTag(statement, entry.objectName, item.kindId);
            int backColor = 0;
            int textColor = white;
            kindColours(statement, item.kindId, backColor, textColor);
            key = insertRow(statement, target, entry, item.kindId, tagId, true, backColor, textColor);
        }
        // From here until the answer the row's fate is the commit's.
        item.uncertainKey = key;
        transaction.commit();
        item.uncertainKey = 0;
        outcome.result = Result::Done;
        return outcome;
    } catch (const StatementFailure &failure) {
        outcome.failure = failure;
    } catch (const IBPP::Exception &e) {
        outcome.failure.driverText = e.message();
    }
    transaction.rollback();
    outcome.result = database.connected() ? Result::Refused : Result::LinkLost;
    return outcome;
}

void post(const std::shared_ptr<JournalWriter::State> &state, std::function<void(JournalWriter &)> call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    {
        std::lock_guard<std::mutex> guard(journalLock());
        ++state->undelivered;
    }
    QMetaObject::invokeMethod(
        app,
        [state, call = std::move(call)] {
            if (JournalWriter *owner = state->owner)
                call(*owner);
            std::lock_guard<std::mutex> guard(journalLock());
            --state->undelivered;
        },
        Qt::QueuedConnection);
}

void disconnectQuietly(IBPP::Database &database)
{
    try {
        if (!database.isNull() && database.connected())
            database.disconnect();
    } catch (const IBPP::Exception &) {
        // It goes either way; nothing waits for it.
    }
    database = IBPP::Database();
}

QString unwrittenText(const JournalWriter::Entry &entry)
{
    return QStringLiteral("Сообщение не записано в журнал: база сообщений не ответила до конца работы.\n"
                          "Время: %1\nПравило: %2\nТег: %3\nДанные: %4")
        .arg(entry.time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), entry.ruleText, entry.tagText, entry.data);
}

} // namespace

JournalWriter::JournalWriter(const Target &target, Events events, QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>(target))
    , m_events(std::move(events))
{
    m_state->owner = this;
    std::lock_guard<std::mutex> guard(journalLock());
    states().push_back(m_state);
}

JournalWriter::~JournalWriter()
{
    m_state->owner = nullptr;
    IBPP::Database idle;
    {
        std::lock_guard<std::mutex> guard(journalLock());
        m_state->retired = true;
        m_state->keepAttached = false;
        if (!m_state->running) {
            idle = std::exchange(m_state->database, IBPP::Database());
            std::vector<std::shared_ptr<State>> &all = states();
            all.erase(std::remove(all.begin(), all.end(), m_state), all.end());
            publishUnwrittenLocked();
        }
    }
    releaseAttachment(std::move(idle), QStringLiteral("База сообщений."), QStringLiteral("JournalWriter"));
}

std::vector<std::shared_ptr<JournalWriter::State>> &JournalWriter::states()
{
    static std::vector<std::shared_ptr<State>> all;
    return all;
}

const JournalWriter::Target &JournalWriter::target() const
{
    return m_state->target;
}

void JournalWriter::write(const Entry &entry)
{
    JournalWriterItem item;
    item.entry = entry;
    item.kindId = entry.kind == Entry::Kind::Text ? entry.kindId : 0;
    item.told = StandardError::encode(unwrittenText(entry) + QLatin1Char('\n'));
    std::lock_guard<std::mutex> guard(journalLock());
    m_state->queue.push_back(std::move(item));
    publishUnwrittenLocked();
    startWorkerLocked(m_state);
}

void JournalWriter::keepAttached(bool keep)
{
    IBPP::Database idle;
    {
        std::lock_guard<std::mutex> guard(journalLock());
        m_state->keepAttached = keep;
        if (!keep && !m_state->running)
            idle = std::exchange(m_state->database, IBPP::Database());
    }
    releaseAttachment(std::move(idle), QStringLiteral("База сообщений."), QStringLiteral("JournalWriter"));
}

void JournalWriter::setBeforeAttempt(std::function<void(const Entry &)> step)
{
    std::lock_guard<std::mutex> guard(journalLock());
    m_state->beforeAttempt = std::move(step);
}

bool JournalWriter::isIdle() const
{
    std::lock_guard<std::mutex> guard(journalLock());
    return m_state->queue.empty() && !m_state->running && m_state->undelivered == 0;
}

int JournalWriter::queued() const
{
    std::lock_guard<std::mutex> guard(journalLock());
    return int(m_state->queue.size());
}

void JournalWriter::startWorkerLocked(const std::shared_ptr<State> &state)
{
    if (state->running || state->abandoned || state->queue.empty())
        return;
    state->running = true;
    WorkerThreads::start([state] { runWorker(state); },
                         [state](const QString &failure) { workerFailed(state, failure); });
}

IBPP::Database JournalWriter::stopWorkerLocked(const std::shared_ptr<State> &state)
{
    state->running = false;
    IBPP::Database idle;
    if (!state->keepAttached)
        idle = std::exchange(state->database, IBPP::Database());
    if (state->retired && state->queue.empty()) {
        std::vector<std::shared_ptr<State>> &all = states();
        all.erase(std::remove(all.begin(), all.end(), state), all.end());
    }
    journalChanged().notify_all();
    return idle;
}

// A worker that threw (memory ran out, say) must not leave the journal for ever unwritten
// behind a worker that seems to run. The entry first in line counts an attempt failed, as
// a refused one does, and is lost once its attempts are used up: a fault that comes back
// every time costs that entry, never the queue behind it. A worker of its own writes on.
void JournalWriter::workerFailed(const std::shared_ptr<State> &state, const QString &failure)
{
    bool counted = false;
    bool lost = false;
    Entry entry;
    Step step = Step::Alarm;
    {
        std::lock_guard<std::mutex> guard(journalLock());
        if (!state->abandoned && !state->queue.empty()) {
            JournalWriterItem &head = state->queue.front();
            counted = true;
            ++head.failures;
            lost = head.failures >= std::max(1, state->target.attempts);
            entry = head.entry;
            step = nextStep(head);
            if (lost) {
                state->queue.pop_front();
                publishUnwrittenLocked();
            }
        }
    }
    // Told before the next worker tells anything, as it happened.
    if (counted) {
        Failure cause;
        cause.driverText = failure;
        tellAttemptFailed(state, entry, step, cause, lost);
    }
    IBPP::Database idle;
    {
        std::lock_guard<std::mutex> guard(journalLock());
        state->running = false;
        if (state->abandoned || state->queue.empty())
            idle = stopWorkerLocked(state);
        else
            startWorkerLocked(state);
    }
    disconnectQuietly(idle);
}

void JournalWriter::tellAttemptFailed(const std::shared_ptr<State> &state, const Entry &entry, Step step,
                                      const Failure &failure, bool lost)
{
    post(state, [entry, step, failure, lost](JournalWriter &writer) {
        if (writer.m_events.attemptFailed)
            writer.m_events.attemptFailed(entry, step, failure);
        if (lost && writer.m_events.lost)
            writer.m_events.lost(entry, step, failure);
    });
}

void JournalWriter::runWorker(const std::shared_ptr<State> &state)
{
    for (;;) {
        JournalWriterItem item;
        std::function<void(const Entry &)> beforeAttempt;
        {
            std::unique_lock<std::mutex> guard(journalLock());
            if (state->abandoned || state->queue.empty()) {
                IBPP::Database idle = stopWorkerLocked(state);
                guard.unlock();
                disconnectQuietly(idle);
                return;
            }
            item = state->queue.front();
            beforeAttempt = state->beforeAttempt;
        }

        if (state->database.isNull() || !state->database.connected()) {
            QString error;
            try {
                const Target &t = state->target;
                state->database = IBPP::Database(t.host, t.path, t.user, t.password, QString(), t.charSet);
                state->database.connect();
            } catch (const IBPP::Exception &e) {
                error = e.message();
                state->database = IBPP::Database();
            }
            if (!error.isEmpty()) {
                if (!state->linkReported) {
                    state->linkReported = true;
                    post(state, [error](JournalWriter &writer) {
                        if (writer.m_events.linkLost)
                            writer.m_events.linkLost(error);
                    });
                }
                // Woken at once only by the end of the program.
                WemClock::waitMs(retryIntervalMs, &state->wake);
                state->wake = false;
                continue;
            }
            state->linkReported = false;
        }

        if (beforeAttempt)
            beforeAttempt(item.entry);
        const AttemptOutcome outcome = attempt(state->database, state->target, item);
        const Entry entry = item.entry;
        bool done = false;
        switch (outcome.result) {
        case Result::Done:
            done = true;
            post(state, [entry](JournalWriter &writer) {
                if (writer.m_events.written)
                    writer.m_events.written(entry);
            });
            break;
        case Result::NoObject:
            done = true;
            post(state, [entry, kindId = item.kindId](JournalWriter &writer) {
                if (writer.m_events.noObject)
                    writer.m_events.noObject(entry, kindId);
            });
            break;
        case Result::StepDone:
            item.failures = 0;
            break;
        case Result::Refused:
            ++item.failures;
            done = item.failures >= std::max(1, state->target.attempts);
            tellAttemptFailed(state, entry, outcome.step, outcome.failure, done);
            break;
        case Result::Unsure:
            break;
        case Result::LinkLost:
            // Costs no attempt: the entry waits first in line for the server.
            state->database = IBPP::Database();
            if (!state->linkReported) {
                state->linkReported = true;
                post(state, [text = outcome.failure.driverText](JournalWriter &writer) {
                    if (writer.m_events.linkLost)
                        writer.m_events.linkLost(text);
                });
            }
            break;
        }
        {
            std::lock_guard<std::mutex> guard(journalLock());
            if (!state->abandoned && !state->queue.empty()) {
                if (done) {
                    state->queue.pop_front();
                    publishUnwrittenLocked();
                } else {
                    state->queue.front() = item;
                }
            }
            journalChanged().notify_all();
        }
        if (outcome.result == Result::LinkLost || outcome.result == Result::Unsure) {
            WemClock::waitMs(retryIntervalMs, &state->wake);
            state->wake = false;
        }
    }
}

int JournalWriter::finishAll(int timeoutMs)
{
    std::vector<std::shared_ptr<State>> all;
    {
        std::lock_guard<std::mutex> guard(journalLock());
        all = states();
        for (const std::shared_ptr<State> &state : all) {
            state->keepAttached = false;
            // A worker waiting to attach again tries once more at once.
            state->wake = true;
            startWorkerLocked(state);
        }
    }
    WemClock::wakeWaiters();
    {
        std::unique_lock<std::mutex> guard(journalLock());
        journalChanged().wait_for(guard, std::chrono::milliseconds(timeoutMs), [&all] {
            return std::all_of(all.begin(), all.end(), [](const std::shared_ptr<State> &state) {
                return state->queue.empty();
            });
        });
    }
    return tellUnwritten();
}

int JournalWriter::tellUnwritten(bool toStandardError)
{
    std::vector<Entry> unwritten;
    {
        std::lock_guard<std::mutex> guard(journalLock());
        for (const std::shared_ptr<State> &state : states()) {
            // A worker still waiting for its server writes nothing more: these are told
            // unwritten now, and the program ends. One waiting to attach again ends at once.
            state->abandoned = true;
            state->wake = true;
            for (const JournalWriterItem &item : state->queue)
                unwritten.push_back(item.entry);
            state->queue.clear();
        }
        // Told now: an end by force after this one does not tell them again.
        publishUnwrittenLocked();
    }
    WemClock::wakeWaiters();
    for (const Entry &entry : unwritten) {
        const QString text = unwrittenText(entry);
        logError(text, entry.sender);
        if (toStandardError)
            StandardError::writeLine(text);
    }
    return int(unwritten.size());
}

QByteArray JournalWriter::unwrittenLines()
{
    return *std::atomic_load(&unwrittenLinesSlot());
}

void JournalWriter::publishUnwrittenLocked()
{
    QByteArray lines;
    for (const std::shared_ptr<State> &state : states()) {
        for (const JournalWriterItem &item : state->queue)
            lines += item.told;
    }
    std::atomic_store(&unwrittenLinesSlot(), std::make_shared<const QByteArray>(std::move(lines)));
}
