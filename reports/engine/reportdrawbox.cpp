#include "reports/engine/reportdrawbox.h"

#include <cmath>

namespace {

// A length of a template that was never prepared (the designer shows it as it is) may be
// any float: not a number, infinite, or far beyond an int of pixels, which the conversion
// to int would make up. Such a length is drawn at no size, or at the largest one.
long double boundedPixels(long double pixels)
{
    if (std::isnan(pixels))
        return 0;
    return qBound<long double>(-ReportDrawBox::maxPixels, pixels, ReportDrawBox::maxPixels);
}

} // namespace

ReportDrawBox::ReportDrawBox(QObject *parent) : QObject(parent) {}

int ReportDrawBox::toCoordinate(double value) const
{
    return qRound(double(boundedPixels(double(m_pixelsPerUnit) * (double(m_scale) * value))));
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
    return int(std::roundl(boundedPixels(pixels)));
}
