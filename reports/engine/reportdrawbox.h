#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>

// Turns report units (centimetres) into device pixels for layout and painting.
class ReportDrawBox : public QObject
{
    Q_OBJECT
public:
    explicit ReportDrawBox(QObject *parent = nullptr);

    float scale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }
    float pixelsPerUnit() const { return m_pixelsPerUnit; }
    void setPixelsPerUnit(float pixelsPerUnit) { m_pixelsPerUnit = pixelsPerUnit; }

    // Positions and sizes of pages and objects: each value rounded with qRound (halves
    // upwards, so -0.5 cm gives -18 at the default 37 pixels).
    QPoint toPoint(double x, double y) const;
    QSize toSize(double width, double height) const;
    // Band heights, line and frame widths, memo margins: the length taken at single
    // precision and rounded with halves away from zero (-0.5 cm gives -19).
    int toPixels(float length) const;
    // The farthest any of them reaches, either way: a length not a number gives 0.
    static constexpr int maxPixels = 1 << 24;

private:
    int toCoordinate(double value) const;

    float m_scale = 1.0f;
    float m_pixelsPerUnit = 37.0f;
};
