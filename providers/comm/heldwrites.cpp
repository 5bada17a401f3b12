/*
 * Writes the two log lines that HeldWrites::restore needs, outside the template, which leaves its
 * header free of the logger and the text helper.
 */
#include "providers/comm/heldwrites.h"

#include "core/classlogger.h"
#include "core/filetext.h"

void logDroppedHeldWrite(const QString &name, qint64 ageMs)
{
    logWarning(QStringLiteral("write to tag \"%1\" dropped: the link failed while it was on its way "
                              "and it is %2 ms old by the next connection")
                   .arg(filetext::cut(name))
                   .arg(ageMs),
               WEM_SENDER);
}

void logShownHeldWrite(const QString &name)
{
    // Logged as information, not as a warning: this write did reach its tag.
    logInfo(QStringLiteral("held write to tag \"%1\" dropped: the first reading after the reconnection already "
                           "shows its value, so the server had taken it")
                .arg(filetext::cut(name)),
            WEM_SENDER);
}
