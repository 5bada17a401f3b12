#include "messages/historyloader.h"

#include <QCoreApplication>

#include <algorithm>
#include <thread>

namespace {

void historyLoaderSortByTime(QVector<QPointF> &points)
{
    // Most archives deliver in time order already; then this is one pass.
    if (std::is_sorted(points.begin(), points.end(),
                       [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }))
        return;
    std::stable_sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
}

} // namespace

HistoryLoader::HistoryLoader(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<HistorySeries>("HistorySeries");
}

HistoryLoader::~HistoryLoader() = default;

void HistoryLoader::load(Job job, bool here)
{
    ++m_generation;
    if (m_running) {
        m_waiting = Pending{std::move(job), here};
        return;
    }
    startJob(Pending{std::move(job), here});
}

void HistoryLoader::loadTags(IWemTagHistory *history, const QStringList &tags, const QDateTime &from,
                             const QDateTime &to)
{
    std::shared_ptr<TagHistoryReader> reader = history ? history->historyReader() : nullptr;
    if (reader) {
        load(tagsJob(std::move(reader), tags, from, to), false);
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
        true);
}

void HistoryLoader::cancel()
{
    ++m_generation;
    m_waiting = Pending();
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
    const quint64 generation = m_generation;
    QPointer<HistoryLoader> self(this);
    if (pending.here) {
        // Run when the event loop comes back, so that a caller sees the same order of
        // events as with a worker.
        QMetaObject::invokeMethod(
            this,
            [this, job = std::move(pending.job), generation] {
                HistorySeries series;
                // A superseded read is not worth a pause of the screen.
                const bool ok = generation == m_generation && job(series);
                jobFinished(generation, series, ok);
            },
            Qt::QueuedConnection);
        return;
    }
    std::thread([job = std::move(pending.job), self, generation]() mutable {
        HistorySeries series;
        bool ok = false;
        try {
            ok = job(series);
        } catch (...) {
            // A job must not take the program down with it; the read counts as failed.
            series.clear();
            ok = false;
        }
        job = Job();
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, generation, series = std::move(series), ok] {
                if (self)
                    self->jobFinished(generation, series, ok);
            },
            Qt::QueuedConnection);
    }).detach();
}

void HistoryLoader::jobFinished(quint64 generation, const HistorySeries &series, bool ok)
{
    m_running = false;
    if (m_waiting.job) {
        Pending next = std::move(m_waiting);
        m_waiting = Pending();
        startJob(std::move(next));
    }
    if (generation == m_generation)
        emit loaded(series, ok);
}
