#pragma once

#include "core/workerthreads.h"
#include "reports/engine/ilsfilterclass.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class IRpDataSetExt;
class RpDataStorage;

// A source of report rows, walked with a cursor: first once when a data band begins,
// eof before each row, value for the fields of the current row, next after the row.
// Failures never throw: they end as a text in errorString, with the data set at its end.
class RpDataSet : public QObject, public ILSFilterClass
{
    Q_OBJECT
    Q_INTERFACES(ILSFilterClass)
public:
    explicit RpDataSet(QObject *parent = nullptr);
    ~RpDataSet() override;

    // A data set takes no children.
    bool addChild(QObject *child) override;
    QObject *child(int index) override;

    // The name by which bands, expressions and queries refer to it: its objectName.
    virtual QString name() const;
    // (Re)opens the data set on its first row, or at its end when there is none.
    virtual void first(RpDataStorage *storage, QString &errorString) = 0;
    // False when already at the end or on a failure; callers decide by eof.
    virtual bool next(QString &errorString) = 0;
    // True when no current row exists.
    virtual bool eof(QString &errorString) = 0;
    virtual QVariant value(const QString &fieldName, QString &errorString) = 0;
    // Only the outside data set takes a source; false here.
    virtual bool setExtDataSource(IRpDataSetExt *source);
    // Called when a run ends, also one that stopped early: a data set that holds a
    // cursor or a transaction lets it go. Nothing here.
    virtual void close();
    // What the rows it holds for the run take in memory, by an estimate that errs high; the
    // run counts them in what it may hold. None here.
    virtual qint64 heldBytes() const;

    using ReadAnswer = std::function<void(const QString &errorString)>;
    // Before a run on a screen: a data set whose rows come from a database or a file reads
    // them here, off the calling thread, and the run's first takes them; answer comes on
    // the calling thread with the failure's text, empty when read, never after context is
    // gone. Here (rows at hand): answered at once.
    virtual void readAhead(RpDataStorage *storage, QObject *context, ReadAnswer answer);
    // A read ahead is still out on a worker, also one that a later read, close or a run
    // that replaced its own gave up on: what it read is held until it is back.
    bool isReadingAhead() const { return m_readsOut > 0; }

signals:
    // A read ahead came back (isReadingAhead may have turned false).
    void readAheadEnded();

protected:
    // What a read ahead carries to its worker: whether it is to stop (at its next row;
    // its rows are not taken then), and its count among the reads out. It is back once
    // its answer has come to this thread (back()), or, should no answer come, once its
    // last copy has gone with the work; stopped from then on.
    class ReadOut
    {
    public:
        explicit ReadOut(RpDataSet *set) : m_set(set) {}
        ~ReadOut();
        ReadOut(const ReadOut &) = delete;
        ReadOut &operator=(const ReadOut &) = delete;
        bool stopped() const { return m_stop.load(); }
        void stop() { m_stop = true; }
        // On the data set's thread.
        void back();

    private:
        QPointer<RpDataSet> m_set;
        std::atomic<bool> m_stop{false};
        std::atomic<bool> m_back{false};
    };
    // A read ahead goes out: the reads out before it stop.
    std::shared_ptr<ReadOut> sendReadOut();
    // The reads out stop (the run they read for is over).
    void stopReadsOut();
    // Why a screen's run that did not read the rows of source (a database, a file) ahead
    // does not read them on its thread.
    QString notReadAheadText(const QString &source) const;
    // Lets the rows go, on a worker when they held a megabyte or more: hundreds of
    // megabytes of small blocks, the more so blocks another thread took, hold the thread
    // that frees them for a second or more.
    template <class Rows>
    static void releaseRows(Rows &rows, qint64 bytes)
    {
        Rows held = std::exchange(rows, Rows());
        if (bytes >= releasedOffThreadBytes)
            WorkerThreads::start([held = std::move(held)] {});
    }

private:
    void readBack();

    static constexpr qint64 releasedOffThreadBytes = qint64(1) << 20;
    int m_readsOut = 0;
    // The newest read out.
    std::weak_ptr<ReadOut> m_readOut;
};
