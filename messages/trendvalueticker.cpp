/*
 * Places the value axis ticks from the plot's current height and the range shown. QCustomPlot
 * calls createTickVector, which drops the step offered and leaves the choice to tickPoints.
 */
#include "messages/trendvalueticker.h"

#include <cmath>

TrendValueTicker::TrendValueTicker(QWidget *plot)
    : m_plot(plot)
{
}

QVector<double> TrendValueTicker::tickPoints(int plotHeight, const QCPRange &range)
{
    const int n = qMax(1, plotHeight / 50);
    const double size = range.upper - range.lower;
    // Written as a negation so that a NaN width also ends here, before the logarithm.
    if (!(size > 0) || !std::isfinite(size))
        return {range.lower};
    // At 400 pixels n is 8; a range of 300 gives 37.5 per tick and base 10, and as 300 is above
    // 160 but not above 400, the step is 20.
    const double base = std::pow(10.0, std::trunc(std::log10(size / n)));
    double step = base;
    if (size > n * 5 * step)
        step = 5 * base;
    if (size > n * 2 * step)
        step = 2 * step;
    // std::round takes halves away from zero.
    const double first = std::round(range.lower / step) * step;
    const int count = int(std::trunc(size / step)) + 5;
    QVector<double> ticks;
    ticks.reserve(count);
    for (int i = 0; i < count; ++i)
        ticks.append(first + i * step);
    return ticks;
}

QVector<double> TrendValueTicker::createTickVector(double tickStep, const QCPRange &range)
{
    Q_UNUSED(tickStep)
    return tickPoints(m_plot ? m_plot->height() : 0, range);
}
