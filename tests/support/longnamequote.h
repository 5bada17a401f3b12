#pragma once

#include "core/filetext.h"

#include <QString>
#include <QStringList>

namespace wemtest {

// How a name of many 'n's, longer than filetext::maxQuoted, stands in a text quoting it
// cut: its end, whatever stood before it in the name.
inline QString longNameCut()
{
    return QString(filetext::maxQuoted - 10, QLatin1Char('n')) + QChar(0x2026);
}

// What is wrong with the texts (log lines, windows) a reader gave for such a name: a text
// of a thousand characters or more, or none that quotes the name cut. Empty when nothing.
inline QString longNameQuoteFault(const QStringList &texts)
{
    bool quoted = false;
    for (const QString &text : texts) {
        if (text.size() >= 1000)
            return QStringLiteral("%1 characters: %2").arg(text.size()).arg(text.left(300));
        quoted = quoted || text.contains(longNameCut());
    }
    return quoted ? QString() : QStringLiteral("the name is not quoted cut in:\n") + texts.join(QLatin1Char('\n'));
}

} // namespace wemtest
