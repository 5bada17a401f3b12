#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

// The program-wide images folder: "../Images/" from program start; the main window
// replaces it with "ImagesPath" of "wem.ini", the application settings dialog with what
// the user stores. Picture names are appended to it as they are.
extern QString imagesPath;

// Loads the pictures of the visuals by file name from the images folder, makes the key
// colour dark cyan (0, 128, 128) transparent and keeps the result in the application's
// pixmap cache under the bare name, so that every visual that shows the same picture
// shares one loaded copy.
class WemImageBox : public QObject
{
public:
    explicit WemImageBox(QObject *parent = nullptr);

    // Fills pixmap with the picture "imagesPath + name" (the name may contain
    // sub-folders). True when it came from the cache or was loaded; false when the
    // bad-image picture was put in its place (missing or unreadable file, or a name that
    // is absolute or leads out of the images folder - such names come from project files
    // and are refused and logged).
    static bool loadPixmap(const QString &name, QPixmap &pixmap);
    // loadPixmap for a file name made from a visual's stored picture name (its state
    // pictures "name_1.bmp" ...). An empty stored name names no picture yet (every such
    // visual is built with one): a missing file is then no fault to log, only the
    // bad-image picture.
    static bool loadNamedPixmap(const QString &storedName, const QString &fileName, QPixmap &pixmap);

    // The picture shown in place of one that could not be loaded: the resource
    // ":/images/bad_image.bmp" when the program carries it, otherwise a small red cross
    // drawn once.
    static QPixmap badImage();

    // True for a name that stays inside the images folder: relative, without a drive,
    // and no ".." that climbs above the folder itself.
    static bool isSafeName(const QString &name);

    // The key colour made transparent.
    static QColor keyColour();
    // The extension of a picture file whose name gives none: "bmp".
    static QString defaultExtension();

    // A picture as a visual shows it with its "imageSize": stretched to that size, or as
    // it is when the size lacks a side (a side of 0 or less).
    static QPixmap scaledToImageSize(const QPixmap &picture, const QSize &imageSize);

private:
    static bool load(const QString &name, QPixmap &pixmap, bool logMissing);
};
