/*
 * Holds the bands of a page template and builds generated pages from them, one for each finished
 * generatePage call. After prepare, initGeneration rewinds the data bands; generatePage then
 * starts a page through beginPage, or goes on with a paused one, and lays data bands into the free
 * area until it is full or they end. The open page, its free area, its empty flag and the band
 * index carry the run's place from one call to the next.
 */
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

RpPage::~RpPage()
{
    // The open page is made without a parent, so QObject's own clean-up would miss it.
    dropOpenPage();
}

bool RpPage::addChild(QObject *child)
{
    int taken = lsTakeSingle(this, child, m_pageHeader);
    if (taken < 0)
        taken = lsTakeSingle(this, child, m_pageFooter);
    // A negative answer means the child is of neither kind and may still be a data band; 0 is a
    // refusal, which must not fall through.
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
            // The band keeps this page as its parent, so it is still destroyed with the page
            // unless the caller gives it another.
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
    // A page a paused run left is no part of this one.
    dropOpenPage();
    m_bandIndex = 0;
    for (RpMainData *band : qAsConst(m_mainData))
        band->initGeneration(storage, drawBox, errorString);
}

// Does nothing when no page is open, so the failure paths and the destructor can call it freely.
void RpPage::dropOpenPage()
{
    delete m_openPage;
    m_openPage = nullptr;
}

// The header and footer take their room before any data band, which leaves the data what remains
// between the margins. With the default sizes the area starts at 2.0, 2.0 and measures 17.0 by
// 25.7 report units, turned into pixels.
bool RpPage::beginPage(RpDataStorage *storage, bool onlyOnePass, ReportDrawBox *drawBox, QString *errorString)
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
    m_openFreeArea = QRectF(origin.x(), origin.y(), printable.width(), printable.height());
    // Header and footer do not count as content: the flag falls only when a data band has printed.
    m_openEmpty = true;
    // Set before the bands are placed, so that dropOpenPage frees the page if one of them fails.
    m_openPage = page;
    bool noSpace = false;
    const auto placeEdge = [&](RpBand *band, const QString &where) {
        if (!band)
            return true;
        if (!band->generate(&m_openFreeArea, storage, page, onlyOnePass, drawBox, errorString, &noSpace)) {
            error += QStringLiteral(" :: %1").arg(filetext::cut(objectName()));
            return false;
        }
        if (noSpace) {
            // The band itself reported no failure here, so the message is written whole and not
            // appended.
            error = QStringLiteral("Недостаточно места на странице.")
                    + QStringLiteral(":: %1 :: %2").arg(where, filetext::cut(objectName()));
            return false;
        }
        return true;
    };
    if (!placeEdge(m_pageHeader, QStringLiteral("PageHeader")) || !placeEdge(m_pageFooter, QStringLiteral("PageFooter"))) {
        dropOpenPage();
        return false;
    }
    return true;
}

// Each turn of the loop lets the current data band lay out one portion, then asks check.
// m_bandIndex outlives the call, so a band cut off by the end of a page continues on the next one.
RpPageFix *RpPage::generatePage(RpDataStorage *storage, bool onlyOnePass, ReportDrawBox *drawBox,
                                QString *errorString, const StepCheck &check, bool *paused)
{
    QString ignored;
    QString &error = errorString ? *errorString : ignored;
    // Cleared first, so a nullptr with paused still false means the end of the run or a failure.
    if (paused)
        *paused = false;
    // A paused page already has its header and footer and must not be begun again.
    if (!m_openPage && !beginPage(storage, onlyOnePass, drawBox, errorString))
        return nullptr;
    RpPageFix *page = m_openPage;
    bool noSpace = false;
    forever {
        while (m_bandIndex < m_mainData.size() && m_mainData.at(m_bandIndex)->isEnd())
            ++m_bandIndex;
        if (m_bandIndex >= m_mainData.size()) {
            // The bands may run out just as the last page fills up; the new page, with nothing but
            // header and footer, is then dropped and the run ends without an error.
            if (m_openEmpty) {
                dropOpenPage();
                return nullptr;
            }
            // Letting go of the pointer passes the page to the caller; otherwise the next call
            // would go on filling it.
            m_openPage = nullptr;
            return page;
        }
        RpMainData *band = m_mainData.at(m_bandIndex);
        if (!band->generate(&m_openFreeArea, storage, page, onlyOnePass, drawBox, errorString, &noSpace)) {
            error += QStringLiteral(" :: %1").arg(filetext::cut(objectName()));
            dropOpenPage();
            return nullptr;
        }
        if (noSpace) {
            // A page with data on it is simply full. On an empty one the band would not fit the
            // next page either, and going on would yield pages without end, so that is an error.
            if (!m_openEmpty) {
                m_openPage = nullptr;
                return page;
            }
            error = QStringLiteral("Недостаточно места на странице.")
                    + QStringLiteral(":: %1 :: %2").arg(filetext::cut(band->objectName()), filetext::cut(objectName()));
            dropOpenPage();
            return nullptr;
        }
        m_openEmpty = false;
        if (!check)
            continue;
        switch (check(page)) {
        case Step::Go:
            break;
        case Step::Pause:
            // A caller that passed no paused could not tell a pause from the end of the run, so
            // for it the page just goes on.
            if (paused) {
                *paused = true;
                return nullptr;
            }
            break;
        case Step::Stop:
            // A reason that check has put in errorString is kept; this text only fills an empty
            // one.
            if (error.isEmpty())
                error = QStringLiteral("Формирование отчёта остановлено.");
            dropOpenPage();
            return nullptr;
        }
    }
}
