/*
 * Keeps a tag's three values in its native type and converts at the edges, so that callers deal
 * only in KvBusValue. A write passes through setPendingValue and then copyPendingToSent. A reading
 * changes m_value alone, so it cannot overwrite a write that waits or is being sent.
 */
#pragma once

#include "providers/comm/kvbustagrw.h"

#include <type_traits>

// The three values of a tag of one type: received, pending, taken for sending.
template<typename T, int TypeCode>
class KvBusTagTyped : public KvBusTagRW
{
public:
    int type() const override { return TypeCode; }
    KvBusValue value() const override { return wrap(m_value); }
    KvBusValue sentValue() const override { return wrap(m_sentValue); }
    void receive(const KvBusValue &value) override { m_value = unwrap(value); }
    // The argument is converted first, so on an int tag the text "12" matches a received 12.
    // Doubles are compared with ==, so a NaN matches nothing.
    bool shows(const KvBusValue &value) const override { return m_value == unwrap(value); }

protected:
    explicit KvBusTagTyped(QObject *parent = nullptr)
        : KvBusTagRW(parent)
    {
    }
    void setPendingValue(const KvBusValue &value) override { m_pendingValue = unwrap(value); }
    void copyPendingToSent() override { m_sentValue = m_pendingValue; }

private:
    static KvBusValue wrap(const T &v)
    {
        // Chosen at compile time; a type other than the four tested takes the text branch.
        if constexpr (std::is_same_v<T, bool>)
            return KvBusValue::fromBool(v);
        else if constexpr (std::is_same_v<T, int>)
            return KvBusValue::fromInt(v);
        else if constexpr (std::is_same_v<T, qint64>)
            return KvBusValue::fromLong(v);
        else if constexpr (std::is_same_v<T, double>)
            return KvBusValue::fromDouble(v);
        else
            return KvBusValue::fromText(v);
    }
    static T unwrap(const KvBusValue &v)
    {
        if constexpr (std::is_same_v<T, bool>)
            return v.toBool();
        else if constexpr (std::is_same_v<T, int>)
            return v.toInt();
        else if constexpr (std::is_same_v<T, qint64>)
            return v.toLong();
        else if constexpr (std::is_same_v<T, double>)
            return v.toDouble();
        else
            return v.toText();
    }

    T m_value{};
    T m_pendingValue{};
    T m_sentValue{};
};
