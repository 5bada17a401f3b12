#include "equipment/eqdynamicparameters.h"

#include "equipment/eqdynamicparameter.h"

EqDynamicParameters::EqDynamicParameters(QObject *parent)
    : QObject(parent)
{
}

EqDynamicParameters::~EqDynamicParameters()
{
    qDeleteAll(m_rows);
}

void EqDynamicParameters::append(EqDynamicParameter *row)
{
    if (row && !m_rows.contains(row))
        m_rows.append(row);
}

void EqDynamicParameters::resetTags()
{
    for (EqDynamicParameter *row : qAsConst(m_rows))
        row->resetTag();
}

void EqDynamicParameters::refresh()
{
    for (EqDynamicParameter *row : qAsConst(m_rows))
        row->refresh(m_currentTag);
}
