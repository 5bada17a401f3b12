/*
 * Builds the marks around one target widget and keeps them in place while it moves. setTarget()
 * replaces the elements and places them at once; later changes go through queueRefresh(), which
 * collects the sets of the whole program in one list and posts a single call to refresh them.
 */
#include "editor/visedtsizecontrol.h"

#include "editor/visedtelement.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

// The handle sets whose re-placement waits for the event loop. A drag step moves every
// marked widget: one deferred call re-places all of them, instead of one posted event
// (and one wake-up of the event loop) per set.
QList<QPointer<VisEdtSizeControl>> &waiting()
{
    static QList<QPointer<VisEdtSizeControl>> sets;
    return sets;
}

void refreshWaiting()
{
    // Works on a copy and empties the list first, so a set queued during the loop posts a new call
    // of its own.
    const QList<QPointer<VisEdtSizeControl>> sets = waiting();
    waiting().clear();
    for (const QPointer<VisEdtSizeControl> &set : sets)
        if (set)
            set->refresh();
}

} // namespace

VisEdtSizeControl::VisEdtSizeControl(QObject *parent)
    : QObject(parent)
{
    connect(this, &VisEdtSizeControl::changed, this, &VisEdtSizeControl::queueRefresh);
}

void VisEdtSizeControl::queueRefresh()
{
    if (waiting().contains(this))
        return;
    // Only the first set to enter the empty list posts the call; later ones ride along with it.
    if (waiting().isEmpty())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &refreshWaiting, Qt::QueuedConnection);
    waiting().append(this);
}

VisEdtSizeControl::~VisEdtSizeControl()
{
    dropElements();
}

void VisEdtSizeControl::dropElements()
{
    // Deleted later and not at once, because an element may still be delivering the mouse event
    // that led to its set being dropped.
    for (const QPointer<VisEdtElement> &e : qAsConst(m_elements))
        if (e)
            e->deleteLater();
    m_elements.clear();
}

VisEdtElement *VisEdtSizeControl::addElement(int kind, QObject *eventFilter)
{
    auto *element = new VisEdtElement;
    element->setKind(kind);
    if (eventFilter) {
        element->installEventFilter(eventFilter);
        connect(element, &VisEdtElement::changed, this, &VisEdtSizeControl::queueRefresh);
    }
    m_elements.append(element);
    return element;
}

void VisEdtSizeControl::setTarget(QWidget *target, QObject *eventFilter, bool frameOnly)
{
    dropElements();
    m_target = target;
    if (!target)
        return;
    if (frameOnly) {
        addElement(VisEdtElement::Frame, eventFilter);
    } else {
        for (int kind : {VisEdtElement::TopLeft, VisEdtElement::TopRight, VisEdtElement::BottomLeft,
                         VisEdtElement::BottomRight})
            addElement(kind, eventFilter);
        // The edge lines only outline the target: nothing that reaches them changes it.
        for (int kind : {VisEdtElement::TopEdge, VisEdtElement::BottomEdge, VisEdtElement::RightEdge,
                         VisEdtElement::LeftEdge})
            addElement(kind, nullptr);
    }
    refresh();
}

QList<VisEdtElement *> VisEdtSizeControl::elements() const
{
    QList<VisEdtElement *> living;
    for (const QPointer<VisEdtElement> &e : m_elements)
        if (e)
            living.append(e);
    return living;
}

void VisEdtSizeControl::refresh()
{
    if (!m_target)
        return;
    for (const QPointer<VisEdtElement> &e : qAsConst(m_elements))
        if (e)
            e->placeAround(m_target);
}

void VisEdtSizeControl::moveTarget(int dx, int dy)
{
    if (!m_target)
        return;
    // The offset counts from the start position, so calls do not add up: from (20, 30), offsets
    // (4, 0) and then (8, 0) end at (28, 30).
    m_target->move(m_startPos.x() + dx, m_startPos.y() + dy);
    m_target->updateGeometry();
    emit changed();
}
