#pragma once

#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QVector>
#include <QtPlugin>

#include <memory>

// One archived tag value: x is the time in whole seconds since 1970-01-01 00:00 UTC of
// the local date and time stored in the archive, y the value.
using TagHistoryPoint = QPointF;

// Reads a tag archive on a worker thread, over a connection of its own: it neither
// touches its provider nor depends on the provider living on. One thread at a time.
class TagHistoryReader
{
public:
    virtual ~TagHistoryReader() = default;
    // As IWemTagHistory::getTagHistory.
    virtual bool read(const QString &tagName, const QDateTime &from, const QDateTime &to,
                      QVector<TagHistoryPoint> &values) = 0;
    // Called on the GUI thread while a read runs that has had no answer for waitedMs: a
    // reader over a server logs the fault once, and its end as a read answers again.
    virtual void noAnswer(int waitedMs) { Q_UNUSED(waitedMs) }
};

// Archived tag values of a provider's tag archive.
class IWemTagHistory
{
public:
    virtual ~IWemTagHistory() = default;

    // A new reader for a worker thread; null when the provider can only be read on the
    // GUI thread (through getTagHistory).
    virtual std::shared_ptr<TagHistoryReader> historyReader() { return nullptr; }

    // Empties values, then appends the archived values of the tag from `from` to `to`
    // inclusive. False when the archive cannot be read.
    virtual bool getTagHistory(const QString &tagName, const QDateTime &from, const QDateTime &to,
                               QVector<TagHistoryPoint> &values) = 0;
    // The tag-archive database is connected.
    virtual bool isActive() = 0;
};

Q_DECLARE_INTERFACE(IWemTagHistory, "wem.dataprovider.IWemTagHistory/1.0")
