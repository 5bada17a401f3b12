/*
 * Mirrors the page's bands as rows and carries moves and deletions back to the page. bands() gives
 * the order used both to build the rows and to check them in isConsistent(). Changes of rows are
 * followed by childListChanged(), while moveReportChild() and deleteReportChild() touch only the
 * page and leave the rows as they were.
 */
#include "reports/designer/rmopage.h"

#include "reports/designer/rmoband.h"
#include "reports/designer/rmomaindata.h"
#include "reports/engine/rpmaindata.h"
#include "reports/engine/rppage.h"
#include "reports/engine/rppagefooter.h"
#include "reports/engine/rppageheader.h"

RMOPage::RMOPage(QObject *parent) : ReportModelObject(parent) {}

QObject *RMOPage::reportObject() const
{
    return m_page;
}

void RMOPage::setReportObject(QObject *object)
{
    m_page = qobject_cast<RpPage *>(object);
    clearChildren();
    if (m_page)
        appendChildNodes(bands());
    announceChildList();
}

QStringList RMOPage::childClassNames() const
{
    return {QStringLiteral("RpPageHeader"), QStringLiteral("RpPageFooter"), QStringLiteral("RpMainData")};
}

ReportModelObject *RMOPage::createChild(const QString &className)
{
    return createOwnedChild(m_page, className);
}

ReportModelObject *RMOPage::insertChild(int row, ReportModelObject *node)
{
    return placeAnnounced(row, node);
}

ReportModelObject *RMOPage::moveChild(int row, ReportModelObject *node)
{
    return adoptAnnounced(row, node);
}

bool RMOPage::removeChild(ReportModelObject *node)
{
    takeChild(node);
    announceChildList();
    return true;
}

bool RMOPage::isConsistent() const
{
    // bands() uses the page without a check of its own, so each caller makes sure there is one
    // first.
    if (!m_page)
        return false;
    const QList<QObject *> objects = bands();
    return childCount() == objects.size() && childrenShow(objects);
}

QString RMOPage::displayText() const
{
    return m_page ? m_page->objectName() : QStringLiteral("Bad page object!");
}

int RMOPage::moveReportChild(QObject *object, int delta)
{
    if (!m_page || !qobject_cast<RpMainData *>(object))
        return 0;
    QList<QObject *> objects = bands();
    const int from = objects.indexOf(object);
    if (from < 0)
        return 0;
    // In header, D1, D2, footer, moving D1 by 1 aims at D2 and goes ahead. Moving it by 5 is cut
    // to the last place, the footer, and the whole move is refused rather than shortened to the
    // last data band.
    const int to = qBound(0, from + delta, objects.size() - 1);
    if (!qobject_cast<RpMainData *>(objects.at(to)))
        return 0;
    int first = 0;
    const int moved = shiftInList(objects, object, delta, &first);
    // Only the data bands go out and come back: taking out a page header or footer
    // would destroy it, and they stay in their places anyway.
    for (int i = first; i < objects.size(); ++i) {
        if (qobject_cast<RpMainData *>(objects.at(i))) {
            m_page->removeBand(objects.at(i));
            m_page->addChild(objects.at(i));
        }
    }
    return moved;
}

ReportModelObject *RMOPage::createChildNode(QObject *object)
{
    if (!object)
        return nullptr;
    RMOBand *node = nullptr;
    // A data band needs the node that lists its own header, graphic objects and footer; another
    // accepted band gets a plain node, and an object of no accepted class gets none.
    if (qobject_cast<RpMainData *>(object))
        node = new RMOMainData(this);
    else if (canAddObject(object))
        node = new RMOBand(this);
    if (node)
        node->setReportObject(object);
    return node;
}

bool RMOPage::deleteReportChild(QObject *object)
{
    if (!m_page)
        return false;
    // The type is read before removeBand(), because a page header or footer is destroyed there and
    // could no longer be cast.
    const bool isData = qobject_cast<RpMainData *>(object);
    if (!m_page->removeBand(object))
        return false;
    // The page only lets a data band go; the designer's delete means it.
    if (isData)
        delete object;
    return true;
}

QList<QObject *> RMOPage::bands() const
{
    QList<QObject *> objects;
    for (int i = 0; i < m_page->bandCount(); ++i)
        objects.append(m_page->band(i));
    return objects;
}

void RMOPage::announceChildList()
{
    // Carries no details, so a receiver has to read the rows anew.
    emit childListChanged();
}
