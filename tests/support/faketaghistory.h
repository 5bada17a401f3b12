#pragma once

#include "core/wemdataprovider.h"
#include "providers/db/iwemtaghistory.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

#include <memory>

// A tag archive the test fills: per tag a list of points, kept and delivered in the order
// given (so unsorted when the test gives them unsorted), each read filtered to the
// asked interval with both ends included. Reads on the worker go through readers that
// share the archive and outlive the fake (as a real reader outlives its provider), and
// can be held: while held, every reader's read waits until release(). Fits under any
// parent, so a controller's link can name it.
//
//     FakeTagHistory archive;
//     archive.setPoints("M1_Sost", {{t0 + 60, 1}, {t0, 0}});
//     archive.hold();  ... the viewer asks ...  archive.release();
class FakeTagHistory : public WemDataProvider, public IWemTagHistory
{
    Q_OBJECT
    Q_INTERFACES(IWemTagHistory)
public:
    struct Read
    {
        QString tag;
        QDateTime from;
        QDateTime to;
        // Read on the GUI thread through getTagHistory, not through a reader.
        bool direct = false;
    };

    Q_INVOKABLE explicit FakeTagHistory(QObject *parent = nullptr);
    ~FakeTagHistory() override;

    void setPoints(const QString &tag, const QVector<TagHistoryPoint> &points);
    void setActive(bool active);
    // false: historyReader() answers null, so only getTagHistory reads.
    void setWorkerReads(bool on);
    // Every read answers false (and no points).
    void setFailing(bool failing);

    void hold();
    void release();
    // Reads waiting in hold() now.
    int heldReads() const;
    // Every read so far, in order (both kinds).
    QList<Read> reads() const;
    int readCount() const;
    // Readers handed out by historyReader() so far.
    int readersMade() const { return m_readersMade; }
    void clearReads();

    bool canBeChildOf(Component *parent, int mode) override;

    // IWemTagHistory
    bool getTagHistory(const QString &tagName, const QDateTime &from, const QDateTime &to,
                       QVector<TagHistoryPoint> &values) override;
    bool isActive() override;
    std::shared_ptr<TagHistoryReader> historyReader() override;

    // Seconds since 1970 of a local date-time, as the archive gives a point's time.
    static double seconds(const QDateTime &time);

    struct State;

private:
    std::shared_ptr<State> m_state;
    bool m_active = true;
    bool m_workerReads = true;
    int m_readersMade = 0;
};
