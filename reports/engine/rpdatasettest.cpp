/*
 * Walks rows that exist only as a counter: first sets it to 0 and next raises it until eof finds
 * it at the count, so a count of 0 has no rows.
 */
#include "reports/engine/rpdatasettest.h"

RpDataSetTest::RpDataSetTest(QObject *parent) : RpDataSet(parent) {}

void RpDataSetTest::first(RpDataStorage *, QString &)
{
    m_row = 0;
}

bool RpDataSetTest::next(QString &errorString)
{
    if (eof(errorString))
        return false;
    ++m_row;
    return true;
}

bool RpDataSetTest::eof(QString &)
{
    return m_row >= m_count;
}

QVariant RpDataSetTest::value(const QString &fieldName, QString &)
{
    bool isNumber = false;
    const double number = fieldName.toDouble(&isNumber);
    if (isNumber)
        return number;
    return fieldName;
}
