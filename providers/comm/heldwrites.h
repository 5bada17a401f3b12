#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

// What became of one held write when the next connection's list was there.
enum class HeldWriteOutcome {
    Requeued,     // made the tag's pending write again
    AlreadyShown, // the first reading shows its value: the server took it before the link
                  // failed (only its answer was lost), and a command word must not be
                  // applied twice
    Dropped,      // a newer write waits there, or no tag of that name is offered
    Unconfirmed,  // a command the reading does not show: whether the controller took it
                  // (and cleared its register after acting) or never got it cannot be
                  // told, so it is not sent again and the operator is told
};

// Operator writes that were taken into a line that failed. The connection is lost with
// it and the next one builds a new tag list, so they wait by tag name, not by index;
// after the first reading of the next connection each value write goes out again unless
// that reading already shows its value, the operator has written the tag anew meanwhile
// or it has grown too old to be what the operator still wants (a stale "start" must not
// fire late). A command (IWemCurrentTag::writeCommand) never goes out again: a reading
// that shows it confirms it, and any other is no proof that the controller did not act
// on it and clear its register since.
// Protocol thread only; Value is whatever the protocol writes (a typed value, an int).
template<typename Value>
class HeldWrites
{
public:
    static constexpr qint64 maxAgeMs = 10000;

    struct Restored
    {
        int requeued = 0;
        int alreadyShown = 0;
        int dropped = 0; // too old, superseded or no longer offered
        // The tags of the commands dropped unconfirmed, for the operator.
        QStringList unconfirmed;
    };

    // A later hold of the same name replaces the earlier one.
    void hold(const QString &name, const Value &value, qint64 writtenMs, bool command = false)
    {
        for (Write &held : m_writes) {
            if (held.name == name) {
                held = Write{name, value, writtenMs, command};
                return;
            }
        }
        m_writes.append(Write{name, value, writtenMs, command});
    }

    // Hands every held command, and every held value write made no more than maxAgeMs
    // before nowMs (both on WemClock::elapsedMs), to requeue(name, value, writtenMs,
    // command), which answers a HeldWriteOutcome: AlreadyShown when the tag of that name
    // shows the value; else, for a command, Unconfirmed; else it makes the write the
    // pending write of the tag unless a newer write waits there. Older value writes are
    // dropped with a log line. Forgets them all.
    template<typename Requeue>
    Restored restore(qint64 nowMs, Requeue requeue)
    {
        Restored restored;
        for (const Write &w : qAsConst(m_writes)) {
            if (!w.command && nowMs - w.writtenMs > maxAgeMs) {
                logDroppedHeldWrite(w.name, nowMs - w.writtenMs);
                ++restored.dropped;
                continue;
            }
            switch (requeue(w.name, w.value, w.writtenMs, w.command)) {
            case HeldWriteOutcome::Requeued:
                ++restored.requeued;
                break;
            case HeldWriteOutcome::AlreadyShown:
                logShownHeldWrite(w.name);
                ++restored.alreadyShown;
                break;
            case HeldWriteOutcome::Dropped:
                ++restored.dropped;
                break;
            case HeldWriteOutcome::Unconfirmed:
                restored.unconfirmed.append(w.name);
                break;
            }
        }
        m_writes.clear();
        return restored;
    }

    bool isEmpty() const { return m_writes.isEmpty(); }
    int size() const { return m_writes.size(); }
    void clear() { m_writes.clear(); }

private:
    struct Write
    {
        QString name;
        Value value;
        qint64 writtenMs = 0;
        bool command = false;
    };
    QVector<Write> m_writes;
};

void logDroppedHeldWrite(const QString &name, qint64 ageMs);
void logShownHeldWrite(const QString &name);
