#include "equipment/eqdynamicparameter.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/numbertext.h"
#include "core/wemfunctions.h"
#include "equipment/eqtagbinding.h"
#include "providers/comm/iwemcurrenttag.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

bool fitsInt(double d)
{
    return d >= double(INT_MIN) && d <= double(INT_MAX);
}

// An integer row takes a typed text only when it is a whole number: a setting such as a
// time in seconds is refused for "12,5" rather than written as something the operator
// did not type.
bool intOf(const QVariant &value, int *number)
{
    double d = 0;
    if (!textToNumber(value, &d))
        return false;
    if (value.userType() == QMetaType::QString && d != std::trunc(d))
        return false;
    return textToInt(d, number);
}

} // namespace

EqDynamicParameter::EqDynamicParameter(const QString &caption, int kind, const QString &tagName)
    : m_caption(caption)
    , m_tagName(tagName)
    , m_kind(kind)
{
}

EqDynamicParameter::~EqDynamicParameter()
{
    delete m_binding;
}

QVariant EqDynamicParameter::value() const
{
    if (!isBound())
        return QVariant();
    if (m_kind == ChannelRow && m_valueType == IWemCurrentTag::TagString)
        return m_textValue;
    if (m_kind == DecimalRow && m_decimals > 0) {
        // Divided in double while the quotient stays a normal double, with all its
        // digits; past that (a point position of thousands, or of INT_MAX) the double
        // would lose them down to 0, and the exact text is shown instead.
        if (m_decimals < std::numeric_limits<double>::max_exponent10)
            return double(m_binding->value) / std::pow(10.0, m_decimals);
        return numbertext::impliedDecimals(m_binding->value, m_decimals);
    }
    return m_binding->value;
}

void EqDynamicParameter::setValue(const QVariant &value)
{
    if (!isBound())
        return;
    if (m_kind == ChannelRow && m_valueType == IWemCurrentTag::TagString) {
        m_pendingText = value.toString();
        m_binding->writePending = true;
        return;
    }
    if (m_kind == DecimalRow && m_decimals > 0) {
        double number = 0;
        if (textToNumber(value, &number)) {
            // Halves away from zero: 2.25 with one decimal is 23, -2.25 is -23.
            const double scaled = std::round(number * std::pow(10.0, m_decimals));
            if (fitsInt(scaled)) {
                queueInt(int(scaled));
                return;
            }
        }
    } else {
        int number = 0;
        if (intOf(value, &number)) {
            queueInt(number);
            return;
        }
    }
    logWarning(QStringLiteral("%1 (%2): \"%3\" is no value for the tag, nothing written")
                   .arg(filetext::cut(m_caption), filetext::cut(m_tagName), filetext::cut(value.toString())),
               WEM_SENDER);
}

QVariant EqDynamicParameter::editValue() const
{
    return value();
}

QVariant EqDynamicParameter::valueOptions() const
{
    return QVariant();
}

void EqDynamicParameter::resetTag()
{
    // Compared as unsigned: empty and heading rows never bind.
    if (unsigned(m_kind) <= HeadingRow)
        return;
    if (!m_binding)
        m_binding = new EqTagBinding;
    m_binding->reset();
}

void EqDynamicParameter::refresh(IWemCurrentTag *tags)
{
    if (!m_binding) {
        m_valueType = IWemCurrentTag::TagInt;
        return;
    }
    if (!tags || !tags->isReady()) {
        // The link (or the provider) is gone: the value is no longer the plant's, and
        // after the link is back the tag may stand at another index. Unbound until it is
        // looked up and read again, so that nothing is written over a register not read
        // since.
        m_valueType = IWemCurrentTag::TagInt;
        m_binding->reset();
        return;
    }
    if (m_binding->index < 0) {
        m_valueType = IWemCurrentTag::TagInt;
        m_binding->index = tags->tagIndex(m_tagName);
        if (m_binding->index < 0)
            return;
    }
    const int index = m_binding->index;
    m_valueType = tags->tagType(index);
    if (m_valueType == IWemCurrentTag::TagString && m_kind == ChannelRow) {
        m_textValue = tags->readText(index);
        if (m_binding->writePending) {
            tags->writeText(index, m_pendingText);
            m_binding->writePending = false;
        }
        return;
    }
    m_binding->value = tags->readValue(index);
    if (m_binding->writePending) {
        tags->writeValue(index, m_binding->writeValue);
        m_binding->writePending = false;
    }
}

bool EqDynamicParameter::isWritePending() const
{
    return m_binding && m_binding->writePending;
}

bool EqDynamicParameter::isBound() const
{
    return m_binding && m_binding->index >= 0;
}

int EqDynamicParameter::channelModule() const
{
    return isBound() ? (m_binding->value >> 8) & 0xFF : 0;
}

int EqDynamicParameter::channelNumber() const
{
    return isBound() ? m_binding->value & 0x7F : 0;
}

bool EqDynamicParameter::isDiscreteChannel() const
{
    return isBound() && !(m_binding->value & 0x80);
}

int EqDynamicParameter::packChannel(int module, int terminal, bool discrete)
{
    const int packed = int((quint32(module) << 8) & 0xFFFF) + (terminal & 0x7F);
    return discrete ? packed : packed + 0x80;
}

int EqDynamicParameter::currentValue() const
{
    return isBound() ? m_binding->value : 0;
}

void EqDynamicParameter::queueInt(int value)
{
    if (m_binding)
        m_binding->queueWrite(value);
}
