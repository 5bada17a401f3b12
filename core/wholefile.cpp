#include "core/wholefile.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace wholefile {

bool commit(QSaveFile &file)
{
    // A failed flush does not mark the file failed for commit(), which would rename the cut
    // file into place; the destructor drops it instead.
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        failure(file);
        return false;
    }
    return file.commit();
}

QString failure(QSaveFile &file)
{
    if (file.isOpen()) {
        // One byte more, and what the buffer still holds, meet the full disk at once.
        file.write("\n", 1);
        file.flush();
    }
    return file.error() == QFileDevice::NoError ? QString() : file.errorString();
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && commit(file);
    if (!written && error)
        *error = failure(file);
    return written;
}

} // namespace wholefile
