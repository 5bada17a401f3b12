#include "reports/engine/rpgraphicobjectfix.h"

#include <QPainter>

RpGraphicObjectFix::RpGraphicObjectFix(QObject *parent) : QObject(parent) {}

namespace {

// A generated memo or shape with its QObject private part and its fields, as the
// allocator hands them out: a memo of a short text measured at 370 bytes with its text
// and its place in the page's list, 435 with the values it keeps for a second pass. A
// text's block adds its header and the allocator's share to the characters.
constexpr qint64 fixObjectBytes = 350;
constexpr qint64 blockBytes = 48;

} // namespace

qint64 RpGraphicObjectFix::heldBytes() const
{
    return fixObjectBytes;
}

qint64 RpGraphicObjectFix::heldStringBytes(const QString &text)
{
    // The room the block was made with, which may be far more than the text: UTF-8 read
    // into a text keeps a character's room for each byte (twice the characters of
    // Cyrillic, three times those of Chinese).
    return blockBytes + qint64(qMax(text.size(), text.capacity())) * qint64(sizeof(QChar));
}

qint64 RpGraphicObjectFix::heldValueBytes(const QVariant &value)
{
    qint64 bytes = qint64(sizeof(QVariant));
    switch (value.userType()) {
    case QMetaType::QString:
        bytes += heldStringBytes(value.toString());
        break;
    case QMetaType::QByteArray:
        bytes += blockBytes + value.toByteArray().size();
        break;
    case QMetaType::QStringList:
        for (const QString &line : value.toStringList())
            bytes += heldStringBytes(line);
        break;
    default:
        break;
    }
    return bytes;
}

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
