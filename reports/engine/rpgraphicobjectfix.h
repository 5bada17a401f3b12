#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

class ICaclStorage;
class QPainter;
class ReportDrawBox;
class RpGraphicObject;

// A memo or shape of a generated page, placed in device pixels. It keeps a pointer to
// its template object, which it reads while it is generated and painted.
class RpGraphicObjectFix : public QObject
{
    Q_OBJECT
public:
    explicit RpGraphicObjectFix(QObject *parent = nullptr);

    virtual void setGraphicObject(RpGraphicObject *object) = 0;
    // The clip: the band strip intersected with the object's own rectangle.
    virtual void createDrawAreaRect(const QRectF &bandRect, const QRectF &objectRect);
    // One pass runs both passes now; two passes run the first only, the second comes
    // after the last page.
    virtual bool generate(ICaclStorage *storage, bool onlyOnePass, ReportDrawBox *drawBox,
                          QString &errorString) = 0;
    virtual bool firstPass(ICaclStorage *storage, bool useCache, ReportDrawBox *drawBox, QString &errorString) = 0;
    virtual bool secondPass(ICaclStorage *storage, bool useCache, ReportDrawBox *drawBox, QString &errorString) = 0;
    virtual void paint(QPainter *painter, ReportDrawBox *drawBox) = 0;
    virtual QPointF pos() const { return m_pos; }
    virtual QSizeF size() const { return m_size; }
    virtual void setPos(const QPointF &pos) { m_pos = pos; }
    virtual void setSize(const QSizeF &size) { m_size = size; }

    QRectF drawAreaRect() const { return m_drawAreaRect; }

    // The memory the object holds, by an estimate that errs on the high side: the object
    // with its fields and what the allocator adds to each block; a memo adds its texts, the
    // values it keeps for its second pass and what its script leaves.
    virtual qint64 heldBytes() const;
    // A text's block: its characters, or the room it was given where that is more.
    static qint64 heldStringBytes(const QString &text);
    static qint64 heldValueBytes(const QVariant &value);

protected:
    // One pass runs both passes now, two passes the first only.
    bool runPasses(ICaclStorage *storage, bool onlyOnePass, ReportDrawBox *drawBox, QString &errorString);
    // An opaque colour of a 0xRRGGBB value (scripts pass numbers); the top byte is ignored.
    static QColor opaqueColor(uint rgb);
    // The painter's black pen and the clip of the draw area grown by the line width w
    // (w beyond the left and top edges, w + 1 beyond the right and bottom ones); the
    // rectangle of the object.
    QRectF beginPaint(QPainter *painter, int lineWidth) const;

private:
    QPointF m_pos{0, 0};
    QSizeF m_size{-1, -1};
    QRectF m_drawAreaRect;
};
