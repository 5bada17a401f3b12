/*
 * Puts a sensor-column widget into a unit's visual and feeds it from a thermo-suspension device.
 * The widget holds the display settings and values, so the property accessors pass through to it,
 * while the equipment link is kept here. start() resolves that link to a device, refreshState()
 * then carries the device's age, error flag and sensor values to the widget, and workStop() drops
 * the device, after which a refresh does nothing.
 */
#include "thermo/vistpdv.h"

#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "thermo/eqtpdv.h"
#include "thermo/vistpdvwidget.h"

#include <algorithm>

VisTPdv::VisTPdv(QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisTPdvWidget)
{
    setOwnedWidget(m_widget);
    // One mouse release raises both signals, showOptions() first, because Qt calls connections in
    // the order they were made.
    connect(m_widget, &VisTPdvWidget::mouseRelease, this, &VisTPdv::showOptions);
    connect(m_widget, &VisTPdvWidget::mouseRelease, this, &VisBase::activated);
}

VisTPdv::VisTPdv()
    : VisTPdv(nullptr)
{
}

EqTPDV *VisTPdv::device() const
{
    return m_device;
}

QWidget *VisTPdv::widget()
{
    return m_widget;
}

QSize VisTPdv::size() const
{
    return m_widget->size();
}

VisTPdv::SensorStyle VisTPdv::style() const
{
    return static_cast<SensorStyle>(m_widget->style());
}

int VisTPdv::sensorCount() const
{
    return m_widget->sensorCount();
}

int VisTPdv::freshTime() const
{
    return m_widget->freshTime();
}

float VisTPdv::precision() const
{
    return m_widget->precision();
}

QPoint VisTPdv::pos()
{
    return widgetPos();
}

void VisTPdv::setPos(QPoint pos)
{
    moveWidget(pos);
}

void VisTPdv::setSize(QSize size)
{
    m_widget->resize(size);
}

void VisTPdv::setStyle(SensorStyle style)
{
    m_widget->setStyle(style);
    m_widget->update();
}

void VisTPdv::setEquipment(WemLink link)
{
    m_equipment = link;
}

void VisTPdv::setSensorCount(int count)
{
    m_widget->setSensorCount(count);
}

void VisTPdv::setPrecision(float precision)
{
    m_widget->setPrecision(precision);
    m_widget->update();
}

void VisTPdv::setFreshTime(int time)
{
    m_widget->setFreshTime(time);
}

void VisTPdv::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    // The cast gives null for an object of another type, and refreshState() then leaves the column
    // alone.
    m_device = qobject_cast<EqTPDV *>(m_equipment.object());
    VisSubUnit::start(controller);
}

void VisTPdv::workStop()
{
    m_device = nullptr;
    VisSubUnit::workStop();
}

void VisTPdv::refreshState()
{
    EqTPDV *device = m_device;
    if (!device)
        return;
    // A negative index means the tag is not bound; the age -1 then makes the widget show " ? ".
    m_widget->setAge(device->ageBinding().index < 0 ? -1 : device->ageBinding().value);
    // An unbound error tag also gives -1, which the widget treats as an error, since it tests for
    // any nonzero flag.
    m_widget->setErrorFlag(device->errorBinding().index < 0 ? -1 : device->errorBinding().value);
    // Sized by the widget's own count, so the copy below fills its values exactly.
    QVector<float> fresh(m_widget->sensorCount());
    // A sensor tag not found yet: the column keeps what it showed.
    if (device->sensorValues(fresh.size(), fresh.data()) < 1)
        return;
    std::copy(fresh.cbegin(), fresh.cend(), m_widget->valueData());
    m_widget->update();
}

bool VisTPdv::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

void VisTPdv::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    auto *other = qobject_cast<VisTPdv *>(target);
    if (!other)
        return;
    // Only settings are copied: setSensorCount() refills the target's values with the filler, and
    // the target resolves its device at its own start.
    other->m_widget->resize(m_widget->size());
    other->setStyle(style());
    other->setSensorCount(sensorCount());
    other->setFreshTime(freshTime());
    other->setPrecision(precision());
    other->setEquipment(m_equipment);
}
