/*
 * Loads a bitmap, keeps it unscaled beside the wanted image size, and hands a scaled copy to a
 * picture widget whose mouse releases are passed on as activated(). A new name, image size or
 * autoSize setting goes through updatePixmap, which starts from the kept picture, so repeated size
 * changes do not add up scaling losses. Size, autoSize and zero point are held by the widget
 * itself.
 */
#include "equipment/vismchimage.h"

#include "app/wemimagebox.h"
#include "app/wemunit.h"
#include "equipment/vismachwidget.h"

VisMchImage::VisMchImage(QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisMachWidget)
{
    setOwnedWidget(m_widget);
    // Shows only once autoSize is turned off.
    m_widget->setSize(100, 100);
    connect(m_widget, &VisMachWidget::mouseRelease, this, &VisBase::activated);
}

QWidget *VisMchImage::widget()
{
    return m_widget;
}

QSize VisMchImage::size() const
{
    return m_widget->size();
}

void VisMchImage::setSize(QSize size)
{
    m_widget->setSize(size.width(), size.height());
}

bool VisMchImage::autoSize() const
{
    return m_widget->autoSize();
}

void VisMchImage::setAutoSize(bool on)
{
    m_widget->setAutoSize(on);
    updatePixmap();
}

QPoint VisMchImage::zeroPoint() const
{
    return m_widget->zeroPoint();
}

void VisMchImage::setZeroPoint(QPoint point)
{
    m_widget->setZeroPoint(point.x(), point.y());
}

QString VisMchImage::pictureFileName(const QString &name, QString *storedName)
{
    QString kept = name;
    QString fileName;
    // Searching from index 1 keeps a leading slash from counting as a folder: "/valve" is a plain
    // name. For "png/zdv" the slash is at 3, and left(3) gives the extension "png".
    const int slash = name.indexOf(QLatin1Char('/'), 1);
    if (slash < 0) {
        // Taken off before it is added, so "valve.bmp" does not become "valve.bmp.bmp"; the stored
        // name is then "valve".
        kept.remove(QStringLiteral(".") + WemImageBox::defaultExtension());
        fileName = kept + QLatin1Char('.') + WemImageBox::defaultExtension();
    } else {
        fileName = name + QLatin1Char('.') + name.left(slash);
    }
    if (storedName)
        *storedName = kept;
    return fileName;
}

void VisMchImage::setImageName(const QString &name)
{
    const QString fileName = pictureFileName(name, &m_imageName);
    // A picture that cannot be loaded shows the placeholder; nothing more to do here.
    WemImageBox::loadNamedPixmap(m_imageName, fileName, m_picture);
    updatePixmap();
}

void VisMchImage::setImageSize(QSize size)
{
    m_imageSize = size;
    updatePixmap();
}

void VisMchImage::updatePixmap()
{
    m_widget->setPixmap(WemImageBox::scaledToImageSize(m_picture, m_imageSize));
}

void VisMchImage::refreshState()
{
}

QPoint VisMchImage::pos()
{
    return widgetPos();
}

void VisMchImage::setPos(QPoint pos)
{
    moveWidget(pos);
}

bool VisMchImage::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

void VisMchImage::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    // The cast below needs exactly this class; a target of another class gets the base copy alone.
    if (!target || target->metaObject() != metaObject())
        return;
    auto *other = static_cast<VisMchImage *>(target);
    other->m_widget->setSize(m_widget->width(), m_widget->height());
    other->m_widget->setAutoSize(m_widget->autoSize());
    other->setImageName(m_imageName);
    // setImageName has just scaled with the target's old image size, so the size is stored
    // directly and the closing updatePixmap scales again with it.
    other->m_imageSize = m_imageSize;
    other->m_widget->setZeroPoint(zeroPoint().x(), zeroPoint().y());
    other->updatePixmap();
}
