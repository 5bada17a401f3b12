/*
 * Joins a screen component to the widget that draws its sensors. Style, sensor count, precision
 * and fresh time are kept in the widget, the suspension index and equipment link in the component.
 * start resolves the link to a module and registers for refreshes, refreshState copies the
 * module's temperatures into the widget, and workStop lets the module go.
 */
#include "thermo/vistermopdv.h"

#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "thermo/eqtermomb.h"
#include "thermo/termovalue.h"
#include "thermo/vistermopdvwidget.h"

VisTermoPdv::VisTermoPdv(QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisTermoPdvWidget)
{
    setOwnedWidget(m_widget);
    // One mouse release runs both connections in this order: showOptions first, then activated.
    connect(m_widget, &VisTermoPdvWidget::mouseRelease, this, &VisTermoPdv::showOptions);
    connect(m_widget, &VisTermoPdvWidget::mouseRelease, this, &VisBase::activated);
}

VisTermoPdv::VisTermoPdv()
    : VisTermoPdv(nullptr)
{
}

EqTermoMB *VisTermoPdv::module() const
{
    return m_module;
}

QWidget *VisTermoPdv::widget()
{
    return m_widget;
}

QSize VisTermoPdv::size() const
{
    return m_widget->size();
}

VisTermoPdv::SensorStyle VisTermoPdv::style() const
{
    return static_cast<SensorStyle>(m_widget->style());
}

int VisTermoPdv::sensorCount() const
{
    return m_widget->sensorCount();
}

int VisTermoPdv::freshTime() const
{
    return m_widget->freshTime();
}

float VisTermoPdv::precision() const
{
    return m_widget->precision();
}

void VisTermoPdv::setIndex(int index)
{
    // Setting the same index again emits no signal.
    if (index == m_index)
        return;
    m_index = index;
    emit indexChanged();
}

QPoint VisTermoPdv::pos()
{
    return widgetPos();
}

void VisTermoPdv::setPos(QPoint pos)
{
    moveWidget(pos);
}

void VisTermoPdv::setSize(QSize size)
{
    m_widget->resize(size);
}

void VisTermoPdv::setStyle(VisTermoPdv::SensorStyle style)
{
    m_widget->setStyle(style);
    m_widget->update();
}

void VisTermoPdv::setEquipment(WemLink link)
{
    m_equipment = link;
}

void VisTermoPdv::setSensorCount(int count)
{
    m_widget->setSensorCount(count);
}

void VisTermoPdv::setPrecision(float precision)
{
    m_widget->setPrecision(precision);
    m_widget->update();
}

void VisTermoPdv::setFreshTime(int time)
{
    m_widget->setFreshTime(time);
}

void VisTermoPdv::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    // The link is resolved here only, so equipment set while running takes effect at the next
    // start. An object of another class gives null.
    m_module = qobject_cast<EqTermoMB *>(m_equipment.object());
    VisSubUnit::start(controller);
}

void VisTermoPdv::workStop()
{
    m_module = nullptr;
    VisSubUnit::workStop();
}

void VisTermoPdv::refreshState()
{
    EqTermoMB *module = m_module;
    // Without a module each sensor shows 3000, the code for no source, instead of keeping its last
    // reading.
    for (int i = 0; i < m_widget->sensorCount(); ++i)
        m_widget->setValue(i, module ? module->temperature(m_index, i) : TermoValue::NoSource);
    m_widget->update();
}

bool VisTermoPdv::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

void VisTermoPdv::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    // A target of another class receives only what the base class copies.
    auto *other = qobject_cast<VisTermoPdv *>(target);
    if (!other)
        return;
    other->m_widget->resize(m_widget->size());
    other->setStyle(style());
    other->setSensorCount(sensorCount());
    other->setPrecision(precision());
    other->setFreshTime(freshTime());
    other->setEquipment(m_equipment);
    // m_module is not copied; the target finds its own in start.
    other->setIndex(m_index);
}
