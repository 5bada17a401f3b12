/*
 * Judges a path by its file information alone, without opening it.
 */
#include "core/regularfile.h"

#include <QFileInfo>

namespace regularfile {

QString refusal(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    if (!info.isFile())
        return QStringLiteral("no regular file");
    // A file of exactly maxBytes passes; a negative limit skips the size check.
    if (maxBytes >= 0 && info.size() > maxBytes)
        return largerThan(maxBytes);
    return QString();
}

QString largerThan(qint64 maxBytes)
{
    return QStringLiteral("larger than %1 bytes").arg(maxBytes);
}

} // namespace regularfile
