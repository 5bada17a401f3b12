/*
 * Puts a sensor's symbol on screen: the widget paints, while this object supplies its state and
 * passes on its mouse releases as signals. The equipment link is stored at once but becomes a
 * sensor only in start(); refreshState() then hands that sensor's run state to the widget. Style
 * and size live in the widget alone.
 */
#include "visual/vismdta.h"

#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "equipment/eqsensor.h"
#include "visual/visdeviceproblems.h"
#include "visual/vismdtawidget.h"

VisMdta::VisMdta(QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisMdtaWidget)
{
    setOwnedWidget(m_widget);
    connect(m_widget, &VisMdtaWidget::mouseRelease, this, &VisMdta::showOptions);
    connect(m_widget, &VisMdtaWidget::mouseRelease, this, &VisBase::activated);
}

QWidget *VisMdta::widget()
{
    return m_widget;
}

VisMdta::SensorStyle VisMdta::style() const
{
    return static_cast<SensorStyle>(m_widget->style());
}

QSize VisMdta::size() const
{
    return m_widget->size();
}

QPoint VisMdta::pos()
{
    return widgetPos();
}

void VisMdta::setPos(QPoint pos)
{
    moveWidget(pos);
}

void VisMdta::setSize(QSize size)
{
    m_widget->resize(size);
}

void VisMdta::setStyle(SensorStyle style)
{
    m_widget->setStyle(style);
}

void VisMdta::setEquipment(WemLink link)
{
    m_equipment = link;
}

bool VisMdta::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

void VisMdta::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    // A link to anything but an EqSensor gives null here, and the symbol then stays in state 0.
    m_sensor = qobject_cast<EqSensor *>(m_equipment.object());
    VisSubUnit::start(controller);
    m_widget->setState(0);
}

void VisMdta::refreshState()
{
    // The pointer empties itself when the sensor is destroyed; the last painted state then
    // remains.
    if (m_sensor)
        m_widget->setState(m_sensor->runState());
}

QList<ComponentProblem> VisMdta::problems(int kind)
{
    // Resolved afresh from the link, because m_sensor is filled at start() and would miss a link
    // set later.
    return deviceProviderProblems(this, qobject_cast<EqSensor *>(m_equipment.object()), kind);
}

void VisMdta::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    auto *other = qobject_cast<VisMdta *>(target);
    if (!other)
        return;
    other->m_widget->resize(m_widget->size());
    other->m_widget->setStyle(m_widget->style());
    other->setEquipment(m_equipment);
}
