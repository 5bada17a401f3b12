#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// One tag value in one of the five access types, and the fixed conversions between them.
// A value decoded from the wire is an Int (codes F0 .. F3 and F8), a Long, a Double or a
// Text; a tag's own value comes out in the tag's type. Every tag type converts any kind
// into its own by these rules, so any caller can read any tag as any type.
class KvBusValue
{
public:
    enum Kind { Bool, Int, Long, Double, Text };

    KvBusValue() = default;
    static KvBusValue fromBool(bool value);
    static KvBusValue fromInt(int value);
    static KvBusValue fromLong(qint64 value);
    static KvBusValue fromDouble(double value);
    static KvBusValue fromText(const QString &value);

    Kind kind() const { return m_kind; }

    // A text is true exactly when it is "on".
    bool toBool() const;
    // A long gives its low 32 bits. A double is truncated toward zero and saturates at the
    // ends of the range; NaN gives 0. A text that is no whole decimal number gives 0.
    int toInt() const;
    // As toInt, over 64 bits.
    qint64 toLong() const;
    // A text that is no number gives 0.
    double toDouble() const;
    // "on"/"off", decimal, or a double in Qt's format g with 6 significant digits.
    QString toText() const;

    // Same kind and same content (doubles compared bit for bit).
    bool operator==(const KvBusValue &other) const;
    bool operator!=(const KvBusValue &other) const { return !(*this == other); }

private:
    Kind m_kind = Int;
    qint64 m_integer = 0;  // Bool, Int and Long
    double m_real = 0.0;
    QString m_text;
};

Q_DECLARE_METATYPE(KvBusValue)
