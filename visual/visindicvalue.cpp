/*
 * Shows one integer variable, optionally shifted and scaled, and colours the label from a text map
 * of value ranges. setColorMap() only stores the lines and marks the parsed ranges as stale;
 * colorRanges() parses them at the next refresh and keeps the result, so the regular refreshes do
 * not split strings again.
 */
#include "visual/visindicvalue.h"

#include "core/numbertext.h"
#include "core/wemfunctions.h"

VisIndicValueWdg::VisIndicValueWdg(QWidget *parent)
    : VisFramedLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    setText(QStringLiteral("0"));
}

VisIndicValue::VisIndicValue(QObject *parent)
    : VisIndicatorBase(new VisIndicValueWdg, ActivationWithMessages, parent)
{
}

void VisIndicValue::setColorMap(QStringList lines)
{
    m_colorMap = lines;
    m_rangesRead = false;
}

const QVector<VisIndicValue::ColorRange> &VisIndicValue::colorRanges()
{
    if (m_rangesRead)
        return m_ranges;
    m_ranges.clear();
    for (const QString &line : qAsConst(m_colorMap)) {
        const QStringList fields = line.split(QLatin1Char(';'), Qt::KeepEmptyParts);
        // A line with too few fields is skipped whole; fields after the fourth are ignored.
        if (fields.size() < 4)
            continue;
        ColorRange range{0, 0, QColor(fields.at(2)), QColor(fields.at(3))};
        // A bound that is no number counts as 0.
        if (!textToNumber(fields.at(0), &range.low))
            range.low = 0;
        if (!textToNumber(fields.at(1), &range.high))
            range.high = 0;
        m_ranges.append(range);
    }
    m_rangesRead = true;
    return m_ranges;
}

void VisIndicValue::refreshState()
{
    const int value = getVar(m_varIndex).toInt();
    double x = value;
    if (m_offset != 0 || m_multiplier != 1) {
        // The offset is added before scaling: value 250 with offset -50 and multiplier 0.5 gives
        // 100. The ranges below are compared with this result, not with the raw value.
        x = (value + double(m_offset)) * double(m_multiplier);
        setWidgetText(numbertext::fixed(x, m_precision));
    } else {
        setWidgetText(QString::number(value));
    }
    // Every line is looked at, in order: the last one whose range holds the value wins,
    // each colour on its own (a colour name that cannot be read leaves that colour).
    QColor text;
    QColor background;
    for (const ColorRange &range : colorRanges()) {
        if (range.low > x || x > range.high)
            continue;
        if (range.text.isValid())
            text = range.text;
        if (range.background.isValid())
            background = range.background;
    }
    // When no range supplies a colour, the label keeps the one it has.
    if (text.isValid() && text != textColor())
        setTextColor(text);
    if (background.isValid() && background != backgroundColor())
        setBackgroundColor(background);
}

void VisIndicValue::copyContentTo(Component *target)
{
    auto *other = qobject_cast<VisIndicValue *>(target);
    if (!other)
        return;
    copyFrameTo(other, true, false);
    copyLinksTo(other);
    other->m_varIndex = m_varIndex;
    other->m_offset = m_offset;
    other->m_multiplier = m_multiplier;
    other->m_precision = m_precision;
    // Goes through the setter so that the target drops the ranges parsed from its former map.
    other->setColorMap(m_colorMap);
}
