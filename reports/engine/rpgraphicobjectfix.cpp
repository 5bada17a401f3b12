#include "reports/engine/rpgraphicobjectfix.h"

#include <QPainter>

RpGraphicObjectFix::RpGraphicObjectFix(QObject *parent) : QObject(parent) {}

void RpGraphicObjectFix::createDrawAreaRect(const QRectF &bandRect, const QRectF &objectRect)
{
    m_drawAreaRect = bandRect & objectRect;
}

bool RpGraphicObjectFix::runPasses(ICaclStorage *storage, bool onlyOnePass, ReportDrawBox *drawBox,
                                   QString &errorString)
{
    if (onlyOnePass)
        return firstPass(storage, false, drawBox, errorString) && secondPass(storage, false, drawBox, errorString);
    return firstPass(storage, true, drawBox, errorString);
}

QColor RpGraphicObjectFix::opaqueColor(uint rgb)
{
    return QColor(QRgb(0xff000000u | (rgb & 0xffffffu)));
}

QRectF RpGraphicObjectFix::beginPaint(QPainter *painter, int lineWidth) const
{
    painter->setPen(QColor(QStringLiteral("black")));
    const int w = lineWidth;
    painter->setClipRect(QRectF(m_drawAreaRect.x() - w, m_drawAreaRect.y() - w, m_drawAreaRect.width() + 2 * w + 1,
                                m_drawAreaRect.height() + 2 * w + 1));
    return QRectF(m_pos, m_size);
}
