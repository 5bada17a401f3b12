#pragma once

#include "tests/support/faketagprovider.h"

#include <QString>
#include <QStringList>

// The fake provider that also logs every look-up, read and write by the tag's full name,
// in order: "look Line.X", "read Line.X", "write Line.X 5". Shows the order of a device's
// refresh.
class LoggingTagProvider : public FakeTagProvider
{
public:
    QStringList log;

    int tagIndex(QString name) override
    {
        log << QStringLiteral("look ") + name;
        return FakeTagProvider::tagIndex(name);
    }
    int readValue(int index) override
    {
        log << QStringLiteral("read ") + tagName(index);
        return FakeTagProvider::readValue(index);
    }
    void writeValue(int index, int value) override
    {
        log << QStringLiteral("write %1 %2").arg(tagName(index)).arg(value);
        FakeTagProvider::writeValue(index, value);
    }
    // The entries of one kind ("look", "read", "write").
    QStringList entries(const QString &kind) const
    {
        QStringList found;
        for (const QString &entry : log)
            if (entry.startsWith(kind + QLatin1Char(' ')))
                found << entry;
        return found;
    }
};
