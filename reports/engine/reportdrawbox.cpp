#include "reports/engine/reportdrawbox.h"

#include <cmath>

ReportDrawBox::ReportDrawBox(QObject *parent) : QObject(parent) {}

int ReportDrawBox::toCoordinate(double value) const
{
    return qRound(double(m_pixelsPerUnit) * (double(m_scale) * value));
}

QPoint ReportDrawBox::toPoint(double x, double y) const
{
    return QPoint(toCoordinate(x), toCoordinate(y));
}

QSize ReportDrawBox::toSize(double width, double height) const
{
    return QSize(toCoordinate(width), toCoordinate(height));
}

int ReportDrawBox::toPixels(float length) const
{
    const long double pixels = static_cast<long double>(length) * m_scale * m_pixelsPerUnit;
    return int(std::roundl(pixels));
}
