/*
 * Holds the memos and shapes of one band and turns them into generated objects on a page. A placed
 * band first cuts its strip from the free area, then lays its objects out inside that strip. Lack
 * of room is reported through noSpace and is not an error; a false result means that an object
 * failed to generate.
 */
#include "reports/engine/rpband.h"

#include "core/filetext.h"
#include "reports/engine/rpmemo.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpmemofix.h"
#include "reports/engine/rppagefix.h"
#include "reports/engine/rpshape.h"
#include "reports/engine/rpshapefix.h"

RpBand::RpBand(QObject *parent) : QObject(parent) {}

bool RpBand::addChild(QObject *child)
{
    // The type is tested before the cast, and a refused child keeps its parent, so the caller
    // still has to dispose of it.
    if (!qobject_cast<RpMemo *>(child) && !qobject_cast<RpShape *>(child))
        return false;
    auto *object = static_cast<RpGraphicObject *>(child);
    // The band becomes the Qt parent and deletes the object with itself.
    object->setParent(this);
    m_objects.append(object);
    return true;
}

QObject *RpBand::child(int index)
{
    return graphicObject(index);
}

RpGraphicObject *RpBand::graphicObject(int index) const
{
    // An index out of range gives nullptr, which is how a walk over child(i) finds the end.
    return m_objects.value(index);
}

bool RpBand::removeGraphicObject(QObject *obj)
{
    return takeGraphicObject(obj) != nullptr;
}

RpGraphicObject *RpBand::takeGraphicObject(QObject *obj)
{
    for (int i = 0; i < m_objects.size(); ++i) {
        if (m_objects.at(i) == obj)
            return m_objects.takeAt(i);
    }
    return nullptr;
}

bool RpBand::prepare(QObject *storage, ReportDrawBox *drawBox, QString *errorString)
{
    for (RpGraphicObject *object : qAsConst(m_objects)) {
        if (object && !object->prepare(storage, drawBox, errorString))
            return false;
    }
    return true;
}

int RpBand::stripHeight(ReportDrawBox *drawBox) const
{
    // The default 2 cm at 37 pixels per unit and scale 1 makes 74 pixels.
    return drawBox->toPixels(float(m_height));
}

bool RpBand::takeStrip(QRectF *freeArea, bool atBottom, ReportDrawBox *drawBox, QRectF *strip, bool *noSpace) const
{
    const int h = stripHeight(drawBox);
    // A strip exactly as high as the free area still fits. The flag is only ever set here, so the
    // caller must clear it beforehand.
    if (h > freeArea->height()) {
        *noSpace = true;
        return false;
    }
    // With the free area at y 100, height 500 and a strip of 74, the bottom strip starts at 526
    // and the area keeps 426. At the top the strip starts at 100 and setTop moves the area to 174,
    // its bottom edge unmoved.
    if (atBottom) {
        *strip = QRectF(freeArea->x(), freeArea->y() + freeArea->height() - h, freeArea->width(), h);
        freeArea->setHeight(freeArea->height() - h);
    } else {
        *strip = QRectF(freeArea->x(), freeArea->y(), freeArea->width(), h);
        freeArea->setTop(freeArea->top() + h);
    }
    return true;
}

bool RpBand::generatePlaced(QRectF *freeArea, bool atBottom, RpDataStorage *storage, RpPageFix *page,
                            bool onlyOnePass, ReportDrawBox *drawBox, QString *errorString, bool *noSpace)
{
    QRectF strip;
    if (!takeStrip(freeArea, atBottom, drawBox, &strip, noSpace))
        return true;
    // The qualified call avoids virtual dispatch: an override that calls generatePlaced would
    // otherwise be entered again and take a second strip.
    return RpBand::generate(&strip, storage, page, onlyOnePass, drawBox, errorString, noSpace);
}

bool RpBand::generate(QRectF *freeArea, RpDataStorage *storage, RpPageFix *page, bool onlyOnePass,
                      ReportDrawBox *drawBox, QString *errorString, bool *)
{
    QString ignored;
    QString &error = errorString ? *errorString : ignored;
    const QRectF strip = *freeArea;
    ICaclStorage *calcStorage = storage;
    for (RpGraphicObject *object : qAsConst(m_objects)) {
        RpGraphicObjectFix *fix = nullptr;
        if (qobject_cast<RpMemo *>(object))
            fix = new RpMemoFix;
        else if (qobject_cast<RpShape *>(object))
            fix = new RpShapeFix;
        else
            continue;
        fix->setGraphicObject(object);
        // On failure the unfinished object is deleted here, while those already appended stay on
        // the page. The band's name is added after the reason.
        if (!fix->generate(calcStorage, onlyOnePass, drawBox, error)) {
            delete fix;
            error += QStringLiteral(" :: %1").arg(filetext::cut(objectName()));
            return false;
        }
        const QPoint p = drawBox->toPoint(object->pos().x(), object->pos().y());
        fix->setPos(QPointF(p.x() + strip.x(), p.y() + strip.y()));
        const QSize size = drawBox->toSize(object->size().width(), object->size().height());
        fix->setSize(QSizeF(size));
        // Position and size must be set first, because the clipped area is computed from them.
        fix->createDrawAreaRect(strip, QRectF(fix->pos(), fix->size()));
        page->appendObject(fix);
    }
    return true;
}
