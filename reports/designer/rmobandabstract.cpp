/*
 * Carries out child edits on the band that the subclass supplies through band(), and makes the
 * nodes for its memos and shapes. The report-side methods change the band itself, while
 * insertChild and moveChild leave the announcing to the base class helpers. Each one that needs
 * the band copes with its absence, since it can be gone at any time.
 */
#include "reports/designer/rmobandabstract.h"

#include "reports/designer/rmomemo.h"
#include "reports/engine/rpband.h"
#include "reports/engine/rpgraphicobject.h"
#include "reports/engine/rpmemo.h"
#include "reports/engine/rpshape.h"

RMOBandAbstract::RMOBandAbstract(QObject *parent) : ReportModelObject(parent) {}

QObject *RMOBandAbstract::reportObject() const
{
    return band();
}

bool RMOBandAbstract::canAcceptChild(ReportModelObject *child) const
{
    return band() && ReportModelObject::canAcceptChild(child);
}

ReportModelObject *RMOBandAbstract::createChild(const QString &className)
{
    if (!canAddClass(className))
        return nullptr;
    return createOwnedChild(band(), className);
}

ReportModelObject *RMOBandAbstract::insertChild(int row, ReportModelObject *node)
{
    return placeAnnounced(row, node);
}

ReportModelObject *RMOBandAbstract::moveChild(int row, ReportModelObject *node)
{
    return adoptAnnounced(row, node);
}

QString RMOBandAbstract::displayText() const
{
    RpBand *b = band();
    return b ? b->objectName() : QStringLiteral("Bad band object!");
}

// The row is ignored because the band appends; the result is the place the object really got, or
// -1 when there is no band, the class is wrong or the band refuses.
int RMOBandAbstract::addReportChild(int row, QObject *object)
{
    Q_UNUSED(row)
    RpBand *b = band();
    if (!b || !qobject_cast<RpGraphicObject *>(object) || !b->addChild(object))
        return -1;
    return childPosition(b, object);
}

// Unlike deleteReportChild, this hands the object back alive.
QObject *RMOBandAbstract::takeReportChild(QObject *object)
{
    RpBand *b = band();
    return b ? b->takeGraphicObject(object) : nullptr;
}

int RMOBandAbstract::moveReportChild(QObject *object, int delta)
{
    RpBand *b = band();
    if (!b)
        return 0;
    // A copy, reordered first and then replayed on the band. Moving C up by one in A, B, C, D
    // gives A, C, B, D with first = 1: A stays, and C, B and D are removed and appended in turn.
    QList<QObject *> objects = graphicObjectsOf(b);
    int first = 0;
    const int moved = shiftInList(objects, object, delta, &first);
    if (moved == 0)
        return 0;
    // The band appends what it is offered: from the first changed place on, every object
    // goes out and comes back in the new order.
    for (int i = first; i < objects.size(); ++i) {
        b->removeGraphicObject(objects.at(i));
        b->addChild(objects.at(i));
    }
    return moved;
}

ReportModelObject *RMOBandAbstract::createChildNode(QObject *object)
{
    if (!qobject_cast<RpMemo *>(object) && !qobject_cast<RpShape *>(object))
        return nullptr;
    // Memos and shapes share one node class; an object of another class gets no node.
    auto *node = new RMOMemo(this);
    node->setReportObject(object);
    return node;
}

bool RMOBandAbstract::deleteReportChild(QObject *object)
{
    RpBand *b = band();
    // The object leaves the band before it is deleted, so the band keeps no dangling pointer; if
    // the band refuses, the object stays alive.
    if (!b || !object || !b->removeGraphicObject(object))
        return false;
    delete object;
    return true;
}

RMOBandAbstract *RMOBandAbstract::dataHeaderChild(int n) const
{
    Q_UNUSED(n)
    return nullptr;
}

RMOBandAbstract *RMOBandAbstract::dataFooterChild(int n) const
{
    Q_UNUSED(n)
    return nullptr;
}

QList<QObject *> RMOBandAbstract::graphicObjectsOf(RpBand *band)
{
    QList<QObject *> objects;
    if (band) {
        for (RpGraphicObject *graphic : band->graphicObjects())
            objects.append(graphic);
    }
    return objects;
}
