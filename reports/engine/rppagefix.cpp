#include "reports/engine/rppagefix.h"

#include "reports/engine/rpgraphicobjectfix.h"

namespace {

// The page object and its list's share of each object it holds.
constexpr qint64 pageBytes = 400;
constexpr qint64 listEntryBytes = qint64(sizeof(void *));

} // namespace

RpPageFix::RpPageFix(QObject *parent) : QObject(parent), m_heldBytes(pageBytes) {}

void RpPageFix::appendObject(RpGraphicObjectFix *object)
{
    object->setParent(this);
    m_objects.append(object);
    m_heldBytes += listEntryBytes + object->heldBytes();
}

bool RpPageFix::secondPass(ICaclStorage *storage, ReportDrawBox *drawBox, QString &errorString, qint64 heldLimit,
                           bool *overLimit)
{
    if (overLimit)
        *overLimit = false;
    for (RpGraphicObjectFix *object : qAsConst(m_objects)) {
        const qint64 before = object->heldBytes();
        const bool passed = object->secondPass(storage, true, drawBox, errorString);
        m_heldBytes += object->heldBytes() - before;
        if (!passed)
            return false;
        // The texts come only now: a page of many memos may outgrow the run here.
        if (heldLimit >= 0 && m_heldBytes > heldLimit) {
            if (overLimit)
                *overLimit = true;
            return false;
        }
    }
    return true;
}

void RpPageFix::paint(QPainter *painter, ReportDrawBox *drawBox)
{
    for (RpGraphicObjectFix *object : qAsConst(m_objects))
        object->paint(painter, drawBox);
}
