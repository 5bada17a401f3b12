/*
 * Turns a reading into text and colours in two stages: a status code is looked up in a table of
 * fixed marks, and anything else is treated as a temperature, coloured by the scale and rounded to
 * the display step.
 */
#include "thermo/termoformat.h"

#include "thermo/termovalue.h"

#include <array>
#include <cmath>

namespace {

struct TermoScaleEntry
{
    // The highest value that still gets this colour: -15 takes the entry of -15, -14.9 that of
    // -10.
    float bound;
    QRgb colour;
};

// Upper bounds in ascending order; the last bound is never compared.
constexpr std::array<TermoScaleEntry, 21> termoScale = {{
    {-50.0f, qRgb(0, 0, 0)},      {-40.0f, qRgb(60, 1, 131)},   {-30.0f, qRgb(84, 1, 186)},
    {-20.0f, qRgb(0, 0, 255)},    {-15.0f, qRgb(0, 118, 236)},  {-10.0f, qRgb(0, 179, 255)},
    {-5.0f, qRgb(128, 255, 255)}, {0.0f, qRgb(0, 128, 0)},      {5.0f, qRgb(0, 174, 0)},
    {10.0f, qRgb(0, 240, 0)},     {15.0f, qRgb(145, 255, 145)}, {20.0f, qRgb(255, 255, 128)},
    {25.0f, qRgb(255, 227, 34)},  {30.0f, qRgb(253, 171, 0)},   {35.0f, qRgb(254, 119, 73)},
    {40.0f, qRgb(255, 0, 0)},     {45.0f, qRgb(217, 0, 0)},     {50.0f, qRgb(176, 0, 0)},
    {60.0f, qRgb(145, 0, 0)},     {70.0f, qRgb(128, 0, 64)},    {120.0f, qRgb(128, 0, 64)},
}};

struct TermoCodeLook
{
    float code;
    const char *text;
    Qt::GlobalColor textColor;
    Qt::GlobalColor backColor;
};

const std::array<TermoCodeLook, 7> termoCodeLooks = {{
    {TermoValue::NoSource, "М?", Qt::black, Qt::white},
    {TermoValue::LinkLost, "ОС", Qt::black, Qt::white},
    {TermoValue::NoSuspension, "", Qt::black, Qt::gray},
    {TermoValue::ShortCircuit, "КЗ", Qt::white, Qt::black},
    {TermoValue::OpenCircuit, "ОБР", Qt::white, Qt::red},
    {TermoValue::Stale, "?", Qt::black, Qt::white},
    {TermoValue::NoSensor, "Д?", Qt::black, Qt::white},
}};

QString termoPrintf(const char *format, double value)
{
    return QString::asprintf(format, value);
}

} // namespace

QColor termoScaleColor(float value)
{
    // The last entry is left out of the loop because it serves as the fallback below.
    for (std::size_t i = 0; i + 1 < termoScale.size(); ++i) {
        if (termoScale[i].bound >= value)
            return QColor(termoScale[i].colour);
    }
    // Above 70, or not a number.
    return QColor(termoScale.back().colour);
}

void formatTemperature(float value, float precision, QString &text, QColor &textColor, QColor &backColor)
{
    // Codes are plain floats like temperatures, so they must be tried first, or they would get a
    // scale colour and be printed as numbers.
    for (const TermoCodeLook &look : termoCodeLooks) {
        if (value == look.code) {
            text = QString::fromUtf8(look.text);
            textColor = QColor(look.textColor);
            backColor = QColor(look.backColor);
            return;
        }
    }
    backColor = termoScaleColor(value);
    // Strictly below: -15.1 is written in white, -15 in black, though both have the same
    // background.
    textColor = value < -15.0f ? QColor(Qt::white) : QColor(Qt::black);
    // This test also keeps a step of 0 away from the division in formatWithPrecision.
    text = precision <= 0.0f ? termoPrintf("%3.0f", double(value)) : formatWithPrecision(value, precision);
}

// The step must not be 0. For 12.34 and a step of 0.5, the quotient 24.68 rounds to 25, which
// gives 12.5; a step of 5 gives 10.
QString formatWithPrecision(float value, float precision)
{
    // std::round takes halves away from zero.
    const double r = double(std::round(value / precision) * precision);
    if (precision >= 1.0f)
        return termoPrintf("%3.0f", r);
    if (precision < 0.1f)
        return termoPrintf("%5.2f", r);
    return termoPrintf("%4.1f", r);
}
