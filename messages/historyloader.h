#pragma once

#include "providers/db/iwemmessagestore.h"
#include "providers/db/iwemtaghistory.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class WemTimer;
#include <memory>

// One series of (time, value) points per requested name.
using HistorySeries = QVector<QVector<QPointF>>;

// Reads archived series off the GUI thread and hands them back queued, so that a slow
// archive never freezes the screen.
//
// One read runs at a time. A new load while a read is under way supersedes it: the
// running read's result is dropped when it comes, and the new one starts then; of the
// loads handed over meanwhile only the last one waits. A loader deleted while its read
// runs lets the worker finish on its own and drops the result.
//
// A load that has had no answer answerTimeoutMs after the caller began to wait is
// announced once (noAnswer), so that the screen can say the archive does not answer; the
// wait goes on across the loads that supersede each other meanwhile, and ends when a
// result is delivered or the caller cancels. The loader keeps waiting for the read under
// way rather than starting a thread per refresh against a dead server.
//
// loadTags keeps the provider's reader, and with it the reader's attachment, from one
// load to the next while the provider stays the same and active; loadJournal does the
// same with the message store's journal reader.
class HistoryLoader : public QObject
{
    Q_OBJECT
public:
    static constexpr int answerTimeoutMs = 10000;
    // What the screens say after noAnswer, and after a read that failed.
    static QString noAnswerText() { return QStringLiteral("Архив тегов не отвечает."); }
    static QString failedText() { return QStringLiteral("Не удалось прочитать архив тегов."); }

    // One read, run on the worker: fills the series; false when the source failed.
    using Job = std::function<bool(HistorySeries &series)>;
    // What the caller makes of the series read, run right after the read and on the same
    // thread, so that the GUI thread only takes the result over. A load with one reports
    // through prepared() instead of loaded().
    using Prepare = std::function<QVariant(const HistorySeries &series)>;

    explicit HistoryLoader(QObject *parent = nullptr);
    ~HistoryLoader() override;

    void load(Job job) { load(std::move(job), Prepare(), false); }
    // As load, for a source that may only be read on the GUI thread: the job runs there
    // when the event loop comes back, and its result still comes queued.
    void loadHere(Job job) { load(std::move(job), Prepare(), true); }
    // Reads every tag's series from `from` to `to`, each sorted by time: on the worker
    // through the provider's reader when it has one, otherwise on the GUI thread through
    // getTagHistory (the result still comes queued). The provider is not owned; the
    // caller makes sure it lives while a call here runs.
    void loadTags(IWemTagHistory *history, const QStringList &tags, const QDateTime &from, const QDateTime &to,
                  Prepare prepare = Prepare());
    // Reads the message journal's rows of the query, on the worker through the store's
    // journal reader when it has one, otherwise on the GUI thread through
    // fillMessagesJournal (the result still comes queued). The rows come through
    // prepared() as a QList<WemJournalRecord>. The store is not owned; the caller makes
    // sure it lives while a call here runs.
    void loadJournal(IWemMessageStore *store, const WemJournalQuery &query);
    // Drops the read under way and the waiting one; nothing will be delivered for them.
    void cancel();
    // A read runs or waits.
    bool isBusy() const { return m_running || static_cast<bool>(m_waiting.job); }
    // noAnswer has been announced and the caller still waits for an answer.
    bool isSilent() const { return m_silent; }

    // A job reading the tags through the reader, for load().
    static Job tagsJob(std::shared_ptr<TagHistoryReader> reader, const QStringList &tags, const QDateTime &from,
                       const QDateTime &to);

signals:
    // The result of the latest load.
    void loaded(const HistorySeries &series, bool ok);
    // The prepared result of the latest load, when it came with a Prepare.
    void prepared(const QVariant &result, bool ok);
    // The caller has waited answerTimeoutMs for the answer to its loads.
    void noAnswer();

private:
    // Tells the reader of a job that its read has waited that long for its server.
    using Silence = std::function<void(int waitedMs)>;
    struct Pending
    {
        Job job;
        Prepare prepare;
        // Runs on the GUI thread: its source cannot be read anywhere else.
        bool here = false;
        Silence silence;
    };
    void load(Job job, Prepare prepare, bool here, Silence silence = Silence());
    void startJob(Pending pending);
    void jobFinished(quint64 generation, const HistorySeries &series, const QVariant &result, bool hasResult,
                     bool ok);

    // The reader of the provider last read, kept for the next loads.
    std::shared_ptr<TagHistoryReader> keptReader(IWemTagHistory *history);
    std::shared_ptr<JournalReader> keptJournalReader(IWemMessageStore *store);
    void answerTimedOut();

    std::shared_ptr<TagHistoryReader> m_reader;
    IWemTagHistory *m_readerFor = nullptr;
    QPointer<QObject> m_readerSource;
    std::shared_ptr<JournalReader> m_journalReader;
    IWemMessageStore *m_journalReaderFor = nullptr;
    QPointer<QObject> m_journalReaderSource;
    WemTimer *m_answerTimer = nullptr;
    quint64 m_generation = 0;
    bool m_running = false;
    // The reader of the read under way, told once when the wait for it runs out.
    Silence m_runningSilence;
    // noAnswer was announced for the wait under way.
    bool m_silent = false;
    Pending m_waiting;
};
