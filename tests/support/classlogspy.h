#pragma once

// What the code under test logs through the class logger, every type and sender: the
// entries read "<< sender >>" and the message.

#include "core/classlogger.h"

#include <QSignalSpy>
#include <QStringList>

#include <memory>

struct ClassLogSpy
{
    std::unique_ptr<QSignalSpy> spy;

    ClassLogSpy()
    {
        initClassLogger(QString());
        for (int type : {InfoMessage, WarningMessage, ErrorMessage})
            classLogger()->addSender(QString(), type);
        spy = std::make_unique<QSignalSpy>(classLogger(), &ClassLogger::saveToLog);
    }
    QStringList entries() const
    {
        QStringList all;
        for (const QList<QVariant> &call : *spy)
            all << call.at(0).toString();
        return all;
    }
    // Entries that hold every one of the texts.
    int count(const QString &text, const QString &alsoText = QString()) const
    {
        int n = 0;
        for (const QString &entry : entries())
            n += entry.contains(text) && entry.contains(alsoText) ? 1 : 0;
        return n;
    }
    void clear() { spy->clear(); }
};
