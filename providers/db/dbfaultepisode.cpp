/*
 * Turns a run of failures and successes into log lines at its two ends, through one atomic flag
 * that failed() sets, worked() clears and readFailed() drives through either of them.
 */
#include "providers/db/dbfaultepisode.h"

#include "core/classlogger.h"
#include "providers/db/dbfaults.h"

void DbFaultEpisode::failed(const QString &text, const QString &sender)
{
    // exchange() sets the flag and returns its old value in one step, so of two threads failing
    // together only one logs.
    if (m_on.exchange(true))
        return;
    logError(text, sender);
}

void DbFaultEpisode::worked(const QString &text, const QString &sender)
{
    if (!m_on.exchange(false))
        return;
    logError(text, sender);
}

void DbFaultEpisode::readFailed(const QString &title, const QString &error, bool attached, const QString &sender)
{
    const QString text = DbFaults::queryFailed(title, error);
    if (attached) {
        worked(DbFaults::answersAgain(title), sender);
        logError(text, sender);
    } else {
        failed(text, sender);
    }
}
