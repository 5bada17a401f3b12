/*
 * Wraps a label widget as a scheme element that shows whether a valve unit is blocked. start()
 * finds the equipment unit through the parent WemUnit, and each refreshState() copies that unit's
 * blocking into the widget's mark and repaints it. Text, font and position pass straight through
 * to the widget, which keeps the text and font.
 */
#include "equipment/viszdvtlabel.h"

#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "equipment/equipmentunit.h"
#include "equipment/vismachlabelwidget.h"

VisZDVTLabel::VisZDVTLabel(QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisMachLabelWidget)
{
    setOwnedWidget(m_widget);
    // A valve label shows blocking only; manual control shows on the valve's picture.
    m_widget->manualMark = false;
    connect(m_widget, &VisMachLabelWidget::mouseRelease, this, &VisBase::activated);
}

QWidget *VisZDVTLabel::widget()
{
    return m_widget;
}

QString VisZDVTLabel::text() const
{
    return m_widget->text();
}

void VisZDVTLabel::setText(const QString &text)
{
    m_widget->setText(text);
}

QFont VisZDVTLabel::font() const
{
    return m_widget->font();
}

bool VisZDVTLabel::hasOwnFont() const
{
    return m_widget && m_widget->testAttribute(Qt::WA_SetFont);
}

void VisZDVTLabel::setFont(const QFont &font)
{
    m_widget->setFont(font);
}

EquipmentUnit *VisZDVTLabel::unit() const
{
    return m_unit;
}

QPoint VisZDVTLabel::pos()
{
    return widgetPos();
}

void VisZDVTLabel::setPos(QPoint pos)
{
    moveWidget(pos);
}

bool VisZDVTLabel::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

void VisZDVTLabel::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    auto *wemUnit = qobject_cast<WemUnit *>(parent());
    // A parent that is no WemUnit leaves the unit null, and the label then shows no blocking.
    m_unit = wemUnit ? wemUnit->equipmentUnit() : nullptr;
    VisSubUnit::start(controller);
}

void VisZDVTLabel::refreshState()
{
    m_widget->blockedMark = m_unit && m_unit->isBlocked();
    m_widget->repaint();
}

void VisZDVTLabel::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    // The classes must match exactly, which makes the static_cast below valid; a target of a
    // derived class gets the base content but no text.
    if (!target || target->metaObject() != metaObject())
        return;
    static_cast<VisZDVTLabel *>(target)->setText(text());
}
