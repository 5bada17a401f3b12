#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

// Operator writes that were taken into a line that failed. The connection is lost with
// it and the next one builds a new tag list, so they wait by tag name, not by index; each
// goes out again unless the operator has written the tag anew meanwhile or it has grown
// too old to be what the operator still wants (a stale "start" must not fire late).
// Protocol thread only; Value is whatever the protocol writes (a typed value, an int).
template<typename Value>
class HeldWrites
{
public:
    static constexpr qint64 maxAgeMs = 10000;

    // A later hold of the same name replaces the earlier one.
    void hold(const QString &name, const Value &value, qint64 writtenMs)
    {
        for (Write &held : m_writes) {
            if (held.name == name) {
                held = Write{name, value, writtenMs};
                return;
            }
        }
        m_writes.append(Write{name, value, writtenMs});
    }

    // Hands every held write made no more than maxAgeMs before nowMs (both on
    // WemClock::elapsedMs) to requeue(name, value, writtenMs), which makes it the pending
    // write of the tag of that name unless a newer write waits there, and answers whether
    // it did. Older ones are dropped with a log line. Forgets them all; answers how many
    // were put back.
    template<typename Requeue>
    int restore(qint64 nowMs, Requeue requeue)
    {
        int restored = 0;
        for (const Write &w : qAsConst(m_writes)) {
            if (nowMs - w.writtenMs > maxAgeMs) {
                logDroppedHeldWrite(w.name, nowMs - w.writtenMs);
                continue;
            }
            if (requeue(w.name, w.value, w.writtenMs))
                ++restored;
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
    };
    QVector<Write> m_writes;
};

void logDroppedHeldWrite(const QString &name, qint64 ageMs);
