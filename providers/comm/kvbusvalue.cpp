/*
 * Carries one tag value as a kind plus an integer, a real or a text, and converts it on request.
 * The from functions set the kind and the one member it uses, with bool, int and long sharing the
 * integer; the to functions switch on that kind. Conversions report no failure: text that does not
 * parse as a number gives 0, and doubles beyond an integer range are clamped to its ends.
 */
#include "providers/comm/kvbusvalue.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const QString onText = QStringLiteral("on");
const QString offText = QStringLiteral("off");

// Out-of-range doubles used to be undefined behaviour in a plain cast; a plant value far
// off scale now reads as the nearest end of the range instead.
template<typename Int>
Int saturate(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^31 or 2^63: exactly representable, unlike the largest integer itself.
    constexpr double limit = -static_cast<double>(std::numeric_limits<Int>::min());
    // For int the limit is 2147483648.0, so 2147483647.9 passes both tests and truncates to
    // 2147483647, which still fits.
    if (value >= limit)
        return std::numeric_limits<Int>::max();
    if (value <= -limit)
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);  // truncates toward zero
}

} // namespace

KvBusValue KvBusValue::fromBool(bool value)
{
    KvBusValue v;
    v.m_kind = Bool;
    v.m_integer = value ? 1 : 0;
    return v;
}

KvBusValue KvBusValue::fromInt(int value)
{
    KvBusValue v;
    v.m_kind = Int;
    v.m_integer = value;
    return v;
}

KvBusValue KvBusValue::fromLong(qint64 value)
{
    KvBusValue v;
    v.m_kind = Long;
    v.m_integer = value;
    return v;
}

KvBusValue KvBusValue::fromDouble(double value)
{
    KvBusValue v;
    v.m_kind = Double;
    v.m_real = value;
    return v;
}

KvBusValue KvBusValue::fromText(const QString &value)
{
    KvBusValue v;
    v.m_kind = Text;
    v.m_text = value;
    return v;
}

bool KvBusValue::toBool() const
{
    switch (m_kind) {
    case Double:
        return m_real != 0.0;
    case Text:
        // Only the exact lower-case "on" is true; "ON" and "1" are false.
        return m_text == onText;
    default:
        return m_integer != 0;
    }
}

int KvBusValue::toInt() const
{
    switch (m_kind) {
    case Long:
        // Keeps the low 32 bits, so 4294967301 (2^32 + 5) becomes 5, whereas a double of that size
        // is clamped.
        return static_cast<int>(static_cast<quint32>(m_integer));
    case Double:
        return saturate<int>(m_real);
    case Text: {
        bool ok = false;
        const int v = m_text.toInt(&ok, 10);
        return ok ? v : 0;
    }
    default:
        return static_cast<int>(m_integer);
    }
}

qint64 KvBusValue::toLong() const
{
    switch (m_kind) {
    case Double:
        return saturate<qint64>(m_real);
    case Text: {
        bool ok = false;
        const qint64 v = m_text.toLongLong(&ok, 10);
        return ok ? v : 0;
    }
    default:
        return m_integer;
    }
}

double KvBusValue::toDouble() const
{
    switch (m_kind) {
    case Double:
        return m_real;
    case Text: {
        bool ok = false;
        const double v = m_text.toDouble(&ok);  // always the decimal point "."
        return ok ? v : 0.0;
    }
    default:
        return static_cast<double>(m_integer);
    }
}

QString KvBusValue::toText() const
{
    switch (m_kind) {
    case Bool:
        return m_integer ? onText : offText;
    case Double:
        // Six significant digits: 1234567.0 becomes "1.23457e+06", so a double may not survive the
        // way through text and back.
        return QString::number(m_real, 'g', 6);
    case Text:
        return m_text;
    default:
        return QString::number(m_integer);
    }
}

bool KvBusValue::operator==(const KvBusValue &other) const
{
    // Kinds are not converted for the comparison: an int 1 and a long 1 are unequal.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Double:
        // Compares the bits, so a NaN equals an identical NaN, while 0.0 and -0.0 differ.
        return std::memcmp(&m_real, &other.m_real, sizeof m_real) == 0;
    case Text:
        return m_text == other.m_text;
    default:
        return m_integer == other.m_integer;
    }
}
