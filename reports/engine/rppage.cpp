#include "reports/engine/rppage.h"

#include "core/filetext.h"
#include "reports/engine/rpmaindata.h"
#include "reports/engine/rppagefooter.h"
#include "reports/engine/rppageheader.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rppagefix.h"

#include <QRectF>

RpPage::RpPage(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Страница"));
}

bool RpPage::addChild(QObject *child)
{
    int taken = lsTakeSingle(this, child, m_pageHeader);
    if (taken < 0)
        taken = lsTakeSingle(this, child, m_pageFooter);
    if (taken >= 0)
        return taken == 1;
    if (auto *mainData = qobject_cast<RpMainData *>(child)) {
        mainData->setParent(this);
        m_mainData.append(mainData);
        return true;
    }
    return false;
}

QObject *RpPage::child(int index)
{
    return lsChildAt(index, m_pageHeader, m_mainData, m_pageFooter);
}

int RpPage::bandCount() const
{
    return m_mainData.size() + (m_pageHeader ? 1 : 0) + (m_pageFooter ? 1 : 0);
}

bool RpPage::removeBand(QObject *band)
{
    if (!band)
        return false;
    if (band == m_pageHeader) {
        delete m_pageHeader;
        m_pageHeader = nullptr;
        return true;
    }
    if (band == m_pageFooter) {
        delete m_pageFooter;
        m_pageFooter = nullptr;
        return true;
    }
    for (int i = 0; i < m_mainData.size(); ++i) {
        if (m_mainData.at(i) == band) {
            m_mainData.removeAt(i);
            return true;
        }
    }
    return false;
}

bool RpPage::prepare(RpDataStorage *storage, ReportDrawBox *drawBox, QString *errorString)
{
    if (m_pageHeader && !m_pageHeader->prepare(storage, drawBox, errorString))
        return false;
    if (m_pageFooter && !m_pageFooter->prepare(storage, drawBox, errorString))
        return false;
    for (RpMainData *band : qAsConst(m_mainData)) {
        if (!band->prepare(storage, drawBox, errorString))
            return false;
    }
    return true;
}

void RpPage::initGeneration(RpDataStorage *storage, ReportDrawBox *drawBox, QString *errorString)
{
    m_bandIndex = 0;
    for (RpMainData *band : qAsConst(m_mainData))
        band->initGeneration(storage, drawBox, errorString);
}

RpPageFix *RpPage::generatePage(RpDataStorage *storage, bool onlyOnePass, ReportDrawBox *drawBox,
                                QString *errorString)
{
    QString ignored;
    QString &error = errorString ? *errorString : ignored;
    auto *page = new RpPageFix;
    const QSize size = drawBox->toSize(m_width, m_height);
    page->setWidth(size.width());
    page->setHeight(size.height());
    const QPoint origin = drawBox->toPoint(m_marginLeft, m_marginTop);
    const QSize printable =
        drawBox->toSize(m_width - m_marginLeft - m_marginRight, m_height - m_marginTop - m_marginBottom);
    QRectF freeArea(origin.x(), origin.y(), printable.width(), printable.height());
    bool noSpace = false;
    bool empty = true;

    const auto placeEdge = [&](RpBand *band, const QString &where) {
        if (!band)
            return true;
        if (!band->generate(&freeArea, storage, page, onlyOnePass, drawBox, errorString, &noSpace)) {
            error += QStringLiteral(" :: %1").arg(filetext::cut(objectName()));
            return false;
        }
        if (noSpace) {
            error = QStringLiteral("Недостаточно места на странице.")
                    + QStringLiteral(":: %1 :: %2").arg(where, filetext::cut(objectName()));
            return false;
        }
        return true;
    };
    if (!placeEdge(m_pageHeader, QStringLiteral("PageHeader")) || !placeEdge(m_pageFooter, QStringLiteral("PageFooter"))) {
        delete page;
        return nullptr;
    }

    forever {
        while (m_bandIndex < m_mainData.size() && m_mainData.at(m_bandIndex)->isEnd())
            ++m_bandIndex;
        if (m_bandIndex >= m_mainData.size()) {
            if (empty) {
                delete page;
                return nullptr;
            }
            return page;
        }
        RpMainData *band = m_mainData.at(m_bandIndex);
        if (!band->generate(&freeArea, storage, page, onlyOnePass, drawBox, errorString, &noSpace)) {
            error += QStringLiteral(" :: %1").arg(filetext::cut(objectName()));
            delete page;
            return nullptr;
        }
        if (noSpace) {
            if (!empty)
                return page;
            error = QStringLiteral("Недостаточно места на странице.")
                    + QStringLiteral(":: %1 :: %2").arg(filetext::cut(band->objectName()), filetext::cut(objectName()));
            delete page;
            return nullptr;
        }
        empty = false;
    }
}
