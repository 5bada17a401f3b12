/*
 * Remembers by path the size and time of a settings file whose read failed, and believes a later
 * error-free status only once those have changed.
 */
#include "admin/settingsfileread.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

namespace {

struct FileStamp
{
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileStamp &other) const { return size == other.size && modified == other.modified; }
};

FileStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    // A missing file gets size -1, which sets it apart from an existing empty one with size 0.
    return {info.exists() ? info.size() : -1, info.lastModified()};
}

// The files found broken, by path, as they were then.
QHash<QString, FileStamp> &brokenFiles()
{
    static QHash<QString, FileStamp> files;
    return files;
}

} // namespace

bool settingsFileRead(const QSettings &settings)
{
    const QString path = settings.fileName();
    const FileStamp now = stampOf(path);
    // A reported error replaces any older stamp for the path.
    if (settings.status() != QSettings::NoError) {
        brokenFiles().insert(path, now);
        return false;
    }
    const auto broken = brokenFiles().constFind(path);
    if (broken == brokenFiles().cend())
        return true;
    if (broken.value() == now)
        return false;
    // The file differs from the one that failed and this store reports no error, so the entry has
    // served its purpose.
    brokenFiles().erase(broken);
    return true;
}
