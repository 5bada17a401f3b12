#include "core/wholefile.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace wholefile {

bool commit(QSaveFile &file)
{
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && commit(file);
    if (!written && error)
        *error = file.errorString();
    return written;
}

} // namespace wholefile
