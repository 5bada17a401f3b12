/*
 * Loads pictures by name from the images folder and keeps them in Qt's pixmap cache. Both public
 * loaders meet in load(), which checks the name, asks the cache, then reads the file and makes the
 * key colour transparent. The caller's pixmap is set on every path: a failure returns false and
 * hands over the bad-image sign.
 */
#include "app/wemimagebox.h"

#include "core/classlogger.h"
#include "core/filetext.h"

#include <QBitmap>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>

// The name is appended directly, so the path must end with a separator; being relative, it depends
// on the working directory.
QString imagesPath = QStringLiteral("../Images/");

WemImageBox::WemImageBox(QObject *parent)
    : QObject(parent)
{
}

QColor WemImageBox::keyColour()
{
    return QColor(0, 128, 128);
}

bool WemImageBox::isSafeName(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    // "C:..." and resource or URL-like names ("x:...") are not names inside the folder.
    if (name.contains(QLatin1Char(':')))
        return false;
    if (QDir::isAbsolutePath(name))
        return false;
    // Project files come from Windows too: both separators count.
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Depth below the images folder: "a/../b" runs 1, 0, 1 and passes, "a/../../b" reaches -1 and
    // is refused, whatever parts follow.
    int depth = 0;
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            --depth;
        else if (part != QLatin1String("."))
            ++depth;
        if (depth < 0)
            return false;
    }
    return true;
}

QPixmap WemImageBox::badImage()
{
    QPixmap resource(QStringLiteral(":/images/bad_image.bmp"));
    if (!resource.isNull())
        return resource;
    // Drawn once, when the resource is absent, and then reused.
    static QPixmap drawn;
    if (drawn.isNull()) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::red, 2));
        painter.drawRect(1, 1, 13, 13);
        painter.drawLine(3, 3, 12, 12);
        painter.drawLine(12, 3, 3, 12);
        // The painter must let go of the image before it is converted.
        painter.end();
        drawn = QPixmap::fromImage(image);
    }
    return drawn;
}

bool WemImageBox::loadPixmap(const QString &name, QPixmap &pixmap)
{
    return load(name, pixmap, true);
}

bool WemImageBox::loadNamedPixmap(const QString &storedName, const QString &fileName, QPixmap &pixmap)
{
    // An empty stored name silences the missing-file message only; a refused name is still logged.
    return load(fileName, pixmap, !storedName.isEmpty());
}

bool WemImageBox::load(const QString &name, QPixmap &pixmap, bool logMissing)
{
    if (!isSafeName(name)) {
        logWarning(QStringLiteral("Picture name refused, it leads out of the images folder: \"%1\"")
                       .arg(filetext::cut(name)),
                   WEM_SENDER);
        pixmap = badImage();
        return false;
    }

    // The key is the bare name, so a changed imagesPath does not reach pictures still cached.
    QPixmap cached;
    if (QPixmapCache::find(name, &cached)) {
        pixmap = cached;
        // Inserting again keeps a picture in use from being the first one evicted.
        QPixmapCache::insert(name, cached);
        return true;
    }

    const QString path = imagesPath + name;
    QPixmap loaded(path);
    if (loaded.isNull()) {
        // Every refresh of a screen asks again for what it shows: the log hears of a
        // picture once a run, not once a paint.
        static QSet<QString> told;
        if (logMissing && !told.contains(path)) {
            told.insert(path);
            logWarning(QStringLiteral("Картинка %1 не загружена: %2")
                           .arg(filetext::cut(path), QFileInfo::exists(path) ? QStringLiteral("файл не читается")
                                                                             : QStringLiteral("файла нет")),
                       WEM_SENDER);
        }
        pixmap = badImage();
        return false;
    }
    // Masked before caching, so a cache hit needs no further work. Failures are not cached: a file
    // that appears later is found at the next request.
    loaded.setMask(loaded.createMaskFromColor(keyColour(), Qt::MaskInColor));
    QPixmapCache::insert(name, loaded);
    pixmap = loaded;
    return true;
}

QPixmap WemImageBox::scaledToImageSize(const QPixmap &picture, const QSize &imageSize)
{
    // A size with a zero or negative side leaves the picture as it is; otherwise it is stretched
    // to exactly that size, without keeping proportions.
    if (imageSize.isEmpty() || picture.isNull())
        return picture;
    return picture.scaled(imageSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QString WemImageBox::defaultExtension()
{
    return QStringLiteral("bmp");
}
