#pragma once

#include "core/wemsystemlogger.h"

#include <QStringList>

// Collects what a component writes to a system logger, for tests that check a message
// reached the operator's log.
struct LogCapture
{
    WemSystemLogger logger;
    QStringList entries;

    LogCapture()
    {
        QObject::connect(&logger, &WemSystemLogger::saveToLog, [this](const QString &entry) { entries << entry; });
    }
    bool has(const QString &text) const
    {
        for (const QString &entry : entries)
            if (entry.contains(text))
                return true;
        return false;
    }
};
