/*
 * Passes the cursor calls of a report run on to a source object it borrows. The calls that can
 * report an error go through hasSource first, so a missing source ends as a text and an end of
 * data, not a null dereference; close and heldBytes test the pointer quietly.
 */
#include "reports/engine/rpdatasetext.h"

#include "reports/engine/irpdatasetext.h"

RpDataSetExt::RpDataSetExt(QObject *parent) : RpDataSet(parent) {}

bool RpDataSetExt::hasSource(QString &errorString) const
{
    if (m_source)
        return true;
    errorString = QStringLiteral("Не определён набор данных!");
    return false;
}

void RpDataSetExt::first(RpDataStorage *, QString &errorString)
{
    if (hasSource(errorString))
        m_source->first(errorString);
}

bool RpDataSetExt::next(QString &errorString)
{
    return hasSource(errorString) && m_source->next(errorString);
}

bool RpDataSetExt::eof(QString &errorString)
{
    return !hasSource(errorString) || m_source->eof(errorString);
}

QVariant RpDataSetExt::value(const QString &fieldName, QString &errorString)
{
    if (!hasSource(errorString))
        return QVariant();
    return m_source->value(fieldName, errorString);
}

void RpDataSetExt::close()
{
    if (m_source)
        m_source->close();
}

qint64 RpDataSetExt::heldBytes() const
{
    return m_source ? m_source->heldBytes() : 0;
}

bool RpDataSetExt::setExtDataSource(IRpDataSetExt *source)
{
    // Only the pointer is kept: the source has to outlive its use here or be replaced, with null
    // too.
    m_source = source;
    return true;
}
