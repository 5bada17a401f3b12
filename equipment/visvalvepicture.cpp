/*
 * Keeps a set of state pictures for a valve and shows one of them in a label. Subclasses supply
 * the file names and pick an index, which showPicture() draws only when it changes; a new name or
 * size redraws the current index directly. The loaded pictures are kept unscaled and scaled on
 * display, so repeated resizing does not degrade them. The valve is looked up from the link at
 * start() and held by a guarded pointer.
 */
#include "equipment/visvalvepicture.h"

#include "app/wemimagebox.h"
#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "equipment/eqvalve.h"
#include "equipment/viszdvawidget.h"

VisValvePicture::VisValvePicture(const QMetaObject *valveClass, int pictureCount, QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisZDVAWidget)
    , m_valveClass(valveClass)
    , m_pictures(pictureCount)
{
    setOwnedWidget(m_widget);
    connect(m_widget, &VisZDVAWidget::mouseRelease, this, &VisBase::activated);
}

QWidget *VisValvePicture::widget()
{
    return m_widget;
}

void VisValvePicture::setImageName(const QString &name)
{
    m_imageName = name;
    loadPictures();
}

void VisValvePicture::loadPictures()
{
    const QStringList names = pictureFileNames();
    for (int i = 0; i < m_pictures.size() && i < names.size(); ++i)
        WemImageBox::loadNamedPixmap(m_imageName, names.at(i), m_pictures[i]);
    // Before the first showPicture() the index is -1: picture 0 is drawn but not recorded, so a
    // later showPicture(0) still takes effect.
    applyPicture(m_shownIndex >= 0 ? m_shownIndex : 0);
}

void VisValvePicture::setImageSize(QSize size)
{
    m_imageSize = size;
    applyPicture(m_shownIndex >= 0 ? m_shownIndex : 0);
}

void VisValvePicture::showPicture(int index)
{
    if (index == m_shownIndex)
        return;
    applyPicture(index);
    m_shownIndex = index;
}

void VisValvePicture::applyPicture(int index)
{
    // An index outside the list yields a null pixmap instead of a failed access.
    const QPixmap picture = m_pictures.value(index);
    if (m_imageSize != QSize(0, 0)) {
        m_widget->setPixmap(picture.scaled(m_imageSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        m_widget->setFixedSize(m_imageSize);
    } else {
        m_widget->setPixmap(picture);
        m_widget->setFixedSize(picture.size());
    }
}

QPoint VisValvePicture::pos()
{
    return widgetPos();
}

void VisValvePicture::setPos(QPoint pos)
{
    moveWidget(pos);
}

bool VisValvePicture::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

// The class check is what lets subclasses cast the result of valve() statically.
EqValve *VisValvePicture::linkedValve() const
{
    auto *linked = qobject_cast<EqValve *>(m_equipment.object());
    return linked && linked->metaObject()->inherits(m_valveClass) ? linked : nullptr;
}

void VisValvePicture::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    m_valve = linkedValve();
    VisSubUnit::start(controller);
}

void VisValvePicture::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    // Only the exact same class is accepted, which permits the static cast.
    if (!target || target->metaObject() != metaObject())
        return;
    auto *other = static_cast<VisValvePicture *>(target);
    other->setImageName(m_imageName);
    other->setImageSize(m_imageSize);
    other->setEquipment(m_equipment);
}
