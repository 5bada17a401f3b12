#include "providers/db/dbfaultepisode.h"

#include "core/classlogger.h"

void DbFaultEpisode::failed(const QString &text, const QString &sender)
{
    if (m_on)
        return;
    m_on = true;
    logError(text, sender);
}

void DbFaultEpisode::worked(const QString &text, const QString &sender)
{
    if (!m_on)
        return;
    m_on = false;
    logError(text, sender);
}
