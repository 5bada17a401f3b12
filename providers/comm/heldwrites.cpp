#include "providers/comm/heldwrites.h"

#include "core/classlogger.h"

void logDroppedHeldWrite(const QString &name, qint64 ageMs)
{
    logWarning(QStringLiteral("write to tag \"%1\" dropped: the link failed while it was on its way "
                              "and it is %2 ms old by the next connection")
                   .arg(name)
                   .arg(ageMs),
               WEM_SENDER);
}

void logShownHeldWrite(const QString &name)
{
    logInfo(QStringLiteral("held write to tag \"%1\" dropped: the first reading after the reconnection already "
                           "shows its value, so the server had taken it")
                .arg(name),
            WEM_SENDER);
}
