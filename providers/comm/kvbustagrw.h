#pragma once

#include "providers/comm/kvbustag.h"

#include <QList>

#include <atomic>

// A tag with the road of an operator write: pending (written by the GUI thread), then
// taken for sending (the sent value, the protocol thread's alone). The five concrete
// types keep their three values in KvBusTagTyped.
class KvBusTagRW : public KvBusTag
{
    Q_OBJECT
public:
    // Written and not yet taken. Read unlocked only to skip tags with nothing to send.
    bool isPending() const { return m_pending; }

    // Protocol thread, start of a working step: when a write waits, makes it the sent
    // value and answers true. Takes the value mutex only when there is something to take.
    bool takePending();
    // The same for a caller that holds the value mutex.
    void latchPending();
    // Puts a write back as the pending one unless a newer write waits; the time is when
    // the operator made it. Takes the value mutex. Answers whether it was put back.
    bool requeue(const KvBusValue &value, qint64 writtenMs);
    void storePending(const KvBusValue &value) override;
    // The same for a command (IWemCurrentTag::writeCommand): held over a failed link, it
    // is not sent again unless the next reading shows it. The caller holds the value mutex.
    void storePendingCommand(const KvBusValue &value);

    // The value taken for sending, in the tag's own type; protocol thread only.
    virtual KvBusValue sentValue() const = 0;
    // Whether the value last received equals the value converted to the tag's type;
    // protocol thread only (its only writer).
    virtual bool shows(const KvBusValue &value) const = 0;
    bool sentBool() const { return sentValue().toBool(); }
    int sentInt() const { return sentValue().toInt(); }
    qint64 sentLong() const { return sentValue().toLong(); }
    double sentDouble() const { return sentValue().toDouble(); }
    QString sentString() const { return sentValue().toText(); }
    // When the operator wrote the sent value (WemClock::elapsedMs).
    qint64 sentWrittenMs() const { return m_sentWrittenMs; }
    // Whether the sent value is a command; protocol thread only.
    bool sentIsCommand() const { return m_sentCommand; }

    // A value from the server, converted to the tag's type; the pending write stays.
    // The caller holds the value mutex.
    virtual void receive(const KvBusValue &value) = 0;
    void receiveBool(bool value) { receive(KvBusValue::fromBool(value)); }
    void receiveInt(int value) { receive(KvBusValue::fromInt(value)); }
    void receiveLong(qint64 value) { receive(KvBusValue::fromLong(value)); }
    void receiveDouble(double value) { receive(KvBusValue::fromDouble(value)); }
    void receiveString(const QString &value) { receive(KvBusValue::fromText(value)); }

protected:
    explicit KvBusTagRW(QObject *parent = nullptr)
        : KvBusTag(parent)
    {
    }
    virtual void setPendingValue(const KvBusValue &value) = 0;
    // sent value = pending value.
    virtual void copyPendingToSent() = 0;

private:
    void store(const KvBusValue &value, bool command);

    std::atomic_bool m_pending{false};
    bool m_pendingCommand = false;
    bool m_sentCommand = false;
    qint64 m_pendingWrittenMs = 0;
    qint64 m_sentWrittenMs = 0;
};

// A protocol thread's tags; a tag's index is its position.
using KvBusTagList = QList<KvBusTagRW *>;
