#pragma once

#include <QString>

// A date and time format that a template gives (a cell's, a parameter's). Qt applies one
// in time that grows as the square of its length: a format of 40,000 characters took a
// quarter of a second for each cell. A longer format than this is refused.
constexpr int maxReportDateFormatLength = 256;

// The refusal's reason, the same for cells and parameters.
inline QString reportDateFormatTooLong()
{
    return QStringLiteral("формат даты и времени длиннее %1 знаков").arg(maxReportDateFormatLength);
}
