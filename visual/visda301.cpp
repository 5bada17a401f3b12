/*
 * Shows a moistener's required moisture, water flow and alarm on a unit's page. The stored link is
 * turned into a device pointer in start, read at each refresh and dropped in workStop, while
 * position, size and font live in the widget itself.
 */
#include "visual/visda301.h"

#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "visual/visda301widget.h"

VisDA301::VisDA301(QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisDA301Widget)
{
    setOwnedWidget(m_widget);
    m_widget->setSize(100, 100);
    connect(m_widget, &VisDA301Widget::mouseRelease, this, &VisBase::activated);
}

QWidget *VisDA301::widget()
{
    return m_widget;
}

QSize VisDA301::size() const
{
    return m_widget->size();
}

QFont VisDA301::font() const
{
    return m_widget->font();
}

bool VisDA301::hasOwnFont() const
{
    // Qt sets this attribute when a font is set on the widget itself, so an inherited font does
    // not count as its own.
    return m_widget && m_widget->testAttribute(Qt::WA_SetFont);
}

QPoint VisDA301::pos()
{
    return widgetPos();
}

void VisDA301::setPos(QPoint pos)
{
    moveWidget(pos);
}

void VisDA301::setSize(QSize size)
{
    m_widget->setSize(size.width(), size.height());
}

void VisDA301::setEquipment(WemLink link)
{
    m_equipment = link;
}

void VisDA301::setFont(QFont font)
{
    m_widget->setFont(font);
    m_widget->update();
}

bool VisDA301::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

void VisDA301::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    // A link to an object of another class gives null here, and refreshState then does nothing.
    m_moistener = qobject_cast<EqDA301 *>(m_equipment.object());
    VisSubUnit::start(controller);
}

void VisDA301::workStop()
{
    m_moistener = nullptr;
    VisSubUnit::workStop();
}

void VisDA301::refreshState()
{
    // Without a moistener the widget keeps the numbers it showed last.
    if (!m_moistener)
        return;
    m_widget->setValues(m_moistener->requiredDampness(), m_moistener->waterFlow(), m_moistener->alarm());
}

void VisDA301::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    auto *other = qobject_cast<VisDA301 *>(target);
    if (!other)
        return;
    other->setSize(m_widget->size());
    // An inherited font stays inherited in the copy.
    if (hasOwnFont())
        other->setFont(m_widget->font());
    other->setEquipment(m_equipment);
}
