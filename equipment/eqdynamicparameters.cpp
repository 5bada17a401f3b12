/*
 * Holds one settings table's rows and passes each refresh to them in order, with the tags
 * reachable at that moment.
 */
#include "equipment/eqdynamicparameters.h"

#include "equipment/eqdynamicparameter.h"
#include "providers/comm/iwemcurrenttag.h"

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
    // Null and already listed rows are ignored; a row listed twice would be deleted twice by the
    // destructor.
    if (row && !m_rows.contains(row))
        m_rows.append(row);
}

void EqDynamicParameters::setCurrentTag(IWemCurrentTag *tags)
{
    m_currentTag.reset(tags);
}

void EqDynamicParameters::resetTags()
{
    for (EqDynamicParameter *row : qAsConst(m_rows))
        row->resetTag();
}

void EqDynamicParameters::refresh()
{
    IWemCurrentTag *tags = currentTag();
    for (EqDynamicParameter *row : qAsConst(m_rows))
        row->refresh(tags);
}
