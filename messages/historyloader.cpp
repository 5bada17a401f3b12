#include "messages/historyloader.h"
#include "core/workerthreads.h"

#include "core/wemtimer.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

void historyLoaderSortByTime(QVector<QPointF> &points)
{
    // Most archives deliver in time order already; then this is one pass, which reads
    // through const iterators so that it never copies points shared with the source.
    if (std::is_sorted(points.cbegin(), points.cend(),
                       [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }))
        return;
    std::stable_sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
}

} // namespace

HistoryLoader::HistoryLoader(QObject *parent)
    : QObject(parent)
    , m_answerTimer(new WemTimer(this))
{
    qRegisterMetaType<HistorySeries>("HistorySeries");
    m_answerTimer->setSingleShot(true);
    connect(m_answerTimer, &WemTimer::timeout, this, &HistoryLoader::answerTimedOut);
}

HistoryLoader::~HistoryLoader() = default;

void HistoryLoader::load(Job job, Prepare prepare, bool here, Silence silence)
{
    ++m_generation;
    // The answer time runs from the first load the caller waits on: a read superseded by
    // a newer load hands the wait over to the next read, it does not start it anew. A
    // source slower than the caller's refresh would otherwise never be said silent.
    if (!m_answerTimer->isActive() && !m_silent)
        m_answerTimer->start(answerTimeoutMs);
    if (m_running) {
        m_waiting = Pending{std::move(job), std::move(prepare), here, std::move(silence)};
        return;
    }
    startJob(Pending{std::move(job), std::move(prepare), here, std::move(silence)});
}

void HistoryLoader::loadTags(IWemTagHistory *history, const QStringList &tags, const QDateTime &from,
                             const QDateTime &to, Prepare prepare)
{
    std::shared_ptr<TagHistoryReader> reader = keptReader(history);
    if (reader) {
        Silence silence = [reader](int waitedMs) { reader->noAnswer(waitedMs); };
        load(tagsJob(std::move(reader), tags, from, to), std::move(prepare), false, std::move(silence));
        return;
    }
    // The provider can be read on the GUI thread only, and only while the caller holds it.
    QPointer<QObject> alive(dynamic_cast<QObject *>(history));
    load(
        [history, alive, tags, from, to](HistorySeries &series) {
            series.resize(tags.size());
            if (!history || !alive)
                return false;
            bool ok = true;
            for (int i = 0; i < tags.size(); ++i) {
                ok = history->getTagHistory(tags.at(i), from, to, series[i]) && ok;
                historyLoaderSortByTime(series[i]);
            }
            return ok;
        },
        std::move(prepare), true);
}

void HistoryLoader::loadJournal(IWemMessageStore *store, const WemJournalQuery &query)
{
    // The rows travel in the prepared result; the job fills them on the same thread.
    auto rows = std::make_shared<QList<WemJournalRecord>>();
    Prepare prepare = [rows](const HistorySeries &) { return QVariant::fromValue(*rows); };
    if (std::shared_ptr<JournalReader> reader = keptJournalReader(store)) {
        load([reader, query, rows](HistorySeries &) { return reader->read(query, *rows); }, std::move(prepare),
             false, [reader](int waitedMs) { reader->noAnswer(waitedMs); });
        return;
    }
    QPointer<QObject> alive(dynamic_cast<QObject *>(store));
    load(
        [store, alive, query, rows](HistorySeries &) {
            if (!store || !alive)
                return false;
            return store->fillMessagesJournal(*rows, QString(), query.from, query.to, query.ruleFilter,
                                              query.descriptionFilter, query.dataFilter, query.userFilter,
                                              query.placeFilter)
                > 0;
        },
        std::move(prepare), true);
}

std::shared_ptr<JournalReader> HistoryLoader::keptJournalReader(IWemMessageStore *store)
{
    QObject *source = dynamic_cast<QObject *>(store);
    const bool same = m_journalReader && store == m_journalReaderFor && (!source || m_journalReaderSource == source);
    if (same && store->isActive())
        return m_journalReader;
    m_journalReader = store ? store->journalReader() : nullptr;
    m_journalReaderFor = m_journalReader ? store : nullptr;
    m_journalReaderSource = m_journalReader ? source : nullptr;
    return m_journalReader;
}

std::shared_ptr<TagHistoryReader> HistoryLoader::keptReader(IWemTagHistory *history)
{
    QObject *source = dynamic_cast<QObject *>(history);
    // A provider that went (another may come at the same address) or was closed meanwhile
    // hands out a new reader, or none.
    const bool same = m_reader && history == m_readerFor && (!source || m_readerSource == source);
    if (same && history->isActive())
        return m_reader;
    m_reader = history ? history->historyReader() : nullptr;
    m_readerFor = m_reader ? history : nullptr;
    m_readerSource = m_reader ? source : nullptr;
    return m_reader;
}

void HistoryLoader::answerTimedOut()
{
    // Only while the latest load still waits for its answer.
    if (!m_running)
        return;
    m_silent = true;
    // The screen says it; the log hears it from the reader, which knows its server.
    if (m_runningSilence)
        m_runningSilence(answerTimeoutMs);
    emit noAnswer();
}

void HistoryLoader::cancel()
{
    ++m_generation;
    m_waiting = Pending();
    m_answerTimer->stop();
    m_silent = false;
}

HistoryLoader::Job HistoryLoader::tagsJob(std::shared_ptr<TagHistoryReader> reader, const QStringList &tags,
                                          const QDateTime &from, const QDateTime &to)
{
    return [reader = std::move(reader), tags, from, to](HistorySeries &series) {
        series.resize(tags.size());
        bool ok = true;
        for (int i = 0; i < tags.size(); ++i) {
            ok = reader->read(tags.at(i), from, to, series[i]) && ok;
            historyLoaderSortByTime(series[i]);
        }
        return ok;
    };
}

void HistoryLoader::startJob(Pending pending)
{
    m_running = true;
    m_runningSilence = std::move(pending.silence);
    const quint64 generation = m_generation;
    QPointer<HistoryLoader> self(this);
    if (pending.here) {
        // Run when the event loop comes back, so that a caller sees the same order of
        // events as with a worker.
        QMetaObject::invokeMethod(
            this,
            [this, job = std::move(pending.job), prepare = std::move(pending.prepare), generation] {
                HistorySeries series;
                QVariant result;
                // A superseded read is not worth a pause of the screen.
                const bool current = generation == m_generation;
                const bool ok = current && job(series);
                if (prepare && current) {
                    result = prepare(series);
                    series.clear();
                }
                jobFinished(generation, series, result, static_cast<bool>(prepare), ok);
            },
            Qt::QueuedConnection);
        return;
    }
    WorkerThreads::start([job = std::move(pending.job), prepare = std::move(pending.prepare), self, generation]() mutable {
        HistorySeries series;
        QVariant result;
        bool ok = false;
        try {
            ok = job(series);
            if (prepare) {
                result = prepare(series);
                // The points read are freed here, on the worker: only the prepared result
                // crosses to the GUI thread.
                series.clear();
            }
        } catch (...) {
            // A job must not take the program down with it; the read counts as failed.
            series.clear();
            result = QVariant();
            ok = false;
        }
        const bool hasResult = static_cast<bool>(prepare);
        job = Job();
        prepare = Prepare();
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, generation, series = std::move(series), result = std::move(result), hasResult, ok] {
                if (self)
                    self->jobFinished(generation, series, result, hasResult, ok);
            },
            Qt::QueuedConnection);
    });
}

void HistoryLoader::jobFinished(quint64 generation, const HistorySeries &series, const QVariant &result,
                                bool hasResult, bool ok)
{
    m_running = false;
    m_runningSilence = Silence();
    if (m_waiting.job) {
        Pending next = std::move(m_waiting);
        m_waiting = Pending();
        startJob(std::move(next));
    }
    if (generation != m_generation)
        return;
    m_answerTimer->stop();
    m_silent = false;
    if (hasResult)
        emit prepared(result, ok);
    else
        emit loaded(series, ok);
}
