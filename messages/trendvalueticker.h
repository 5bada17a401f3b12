#pragma once

#include <QPointer>
#include <QVector>

#include <qcustomplot.h>

// Ticks of a trend's value axis: a step of 1, 2 or 5 times a power of ten that gives
// about one tick per 50 pixels of the plot's height, and a few ticks beyond the range
// so that dragging the plot shows ticks at once.
class TrendValueTicker : public QCPAxisTicker
{
public:
    // The plot whose height sets the tick count (not owned).
    explicit TrendValueTicker(QWidget *plot);

    // The ticks for the range on a plot of that height in pixels.
    static QVector<double> tickPoints(int plotHeight, const QCPRange &range);

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange &range) override;

private:
    QPointer<QWidget> m_plot;
};
