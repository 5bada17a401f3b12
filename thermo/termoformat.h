#pragma once

#include <QColor>
#include <QString>

// How every thermometry screen shows one reading: a short text, a text colour and a
// background from the colour scale, so that a value looks the same wherever it appears.

// A status code gives its mark and colours; a temperature its scale colour (ties go to
// the lower bound), white text below -15, and the value at the display step (a step of 0
// or less prints the value itself, "%3.0f").
void formatTemperature(float value, float precision, QString &text, QColor &textColor, QColor &backColor);

// The value rounded to the nearest multiple of the step (halves away from zero), printed
// with "%3.0f" for steps from 1, "%5.2f" below 0.1, "%4.1f" between.
QString formatWithPrecision(float value, float precision);

// The scale colour of a temperature (the background formatTemperature gives it).
QColor termoScaleColor(float value);
