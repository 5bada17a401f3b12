/*
 * Prints a data set through repeated generate calls, at most one row in each. initGeneration comes
 * first: it opens the data set and resets the two flags that steer the sequence. A call prints the
 * header if it is still pending, then a row, or the footer once the rows have run out, after which
 * isEnd turns true. A piece without room leaves the state as it was, so the next call tries it
 * again.
 */
#include "reports/engine/rpmaindata.h"

#include "core/filetext.h"
#include "reports/engine/rpdatafooter.h"
#include "reports/engine/rpdataheader.h"
#include "reports/engine/rpdataset.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpgraphicobject.h"

RpMainData::RpMainData(QObject *parent) : RpBand(parent) {}

bool RpMainData::addChild(QObject *child)
{
    // A negative result means the child is not of that kind and is offered on, to the footer and
    // then to RpBand; 1 means taken, 0 refused.
    int taken = lsTakeSingle(this, child, m_dataHeader);
    if (taken < 0)
        taken = lsTakeSingle(this, child, m_dataFooter);
    if (taken >= 0)
        return taken == 1;
    return RpBand::addChild(child);
}

QObject *RpMainData::child(int index)
{
    return lsChildAt(index, m_dataHeader, graphicObjects(), m_dataFooter);
}

void RpMainData::removeDataHeader()
{
    delete m_dataHeader;
    // child, prepare and generate test this pointer, so it must not outlive the object.
    m_dataHeader = nullptr;
}

void RpMainData::removeDataFooter()
{
    delete m_dataFooter;
    m_dataFooter = nullptr;
}

bool RpMainData::prepare(QObject *storage, ReportDrawBox *drawBox, QString *errorString)
{
    if (m_dataHeader && !m_dataHeader->prepare(storage, drawBox, errorString))
        return false;
    if (m_dataFooter && !m_dataFooter->prepare(storage, drawBox, errorString))
        return false;
    return RpBand::prepare(storage, drawBox, errorString);
}

void RpMainData::initGeneration(RpDataStorage *storage, ReportDrawBox *, QString *errorString)
{
    QString ignored;
    // Without a data set isEnd is true from the start, and generate, which uses m_dataSet
    // unchecked, must not be called.
    m_dataSet = storage ? storage->dataSet(m_dataSetName) : nullptr;
    if (m_dataSet)
        m_dataSet->first(storage, errorString ? *errorString : ignored);
    m_headerPending = true;
    m_endReached = false;
}

bool RpMainData::isEnd() const
{
    return !m_dataSet || m_endReached;
}

bool RpMainData::generate(QRectF *freeArea, RpDataStorage *storage, RpPageFix *page, bool onlyOnePass,
                          ReportDrawBox *drawBox, QString *errorString, bool *noSpace)
{
    QString ignored;
    QString &error = errorString ? *errorString : ignored;
    if (m_headerPending) {
        if (m_dataHeader && !m_dataHeader->generate(freeArea, storage, page, onlyOnePass, drawBox, errorString, noSpace)) {
            error += QStringLiteral(" :: %1").arg(filetext::cut(objectName()));
            return false;
        }
        if (*noSpace)
            return true;
        m_headerPending = false;
    }
    // With three rows, calls one to three print them and the fourth comes here for the footer;
    // with none, the first call prints header and footer.
    if (m_dataSet->eof(error)) {
        if (m_dataFooter && !m_dataFooter->generate(freeArea, storage, page, onlyOnePass, drawBox, errorString, noSpace)) {
            error += QStringLiteral(" :: %1").arg(filetext::cut(objectName()));
            return false;
        }
        if (*noSpace)
            return true;
        m_endReached = true;
        return true;
    }
    QRectF strip;
    if (!takeStrip(freeArea, false, drawBox, &strip, noSpace))
        return true;
    if (!RpBand::generate(&strip, storage, page, onlyOnePass, drawBox, errorString, noSpace)) {
        error += QStringLiteral(" :: %1").arg(filetext::cut(objectName()));
        return false;
    }
    // Has to run before next, while the data set still stands on the row just printed.
    if (storage)
        storage->calcRow(m_dataSet);
    m_dataSet->next(error);
    return true;
}
