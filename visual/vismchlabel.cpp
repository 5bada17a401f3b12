/*
 * Shows an equipment unit's name on the scheme and marks it while the unit is blocked or under
 * manual control. Text, font, colours and angle live in the widget, and the accessors pass them
 * through. start() takes the unit from the parent WemUnit's link, and refreshState() copies its
 * two flags into the widget and requests a repaint. Renaming and searching cover the label text
 * besides what the base class handles.
 */
#include "visual/vismchlabel.h"

#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "equipment/equipmentunit.h"
#include "equipment/vismachlabelwidget.h"

namespace {
// The search switch "label texts inside a unit".
constexpr int LabelFlag = 1;
} // namespace

VisMchLabel::VisMchLabel(QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisMachLabelWidget)
{
    setOwnedWidget(m_widget);
    m_widget->setBackgroundColor(QColor(0, 128, 128));
    m_widget->setAutoFillBackground(false);
    connect(m_widget, &VisMachLabelWidget::mouseRelease, this, &VisBase::activated);
}

QWidget *VisMchLabel::widget()
{
    return m_widget;
}

QString VisMchLabel::text() const
{
    return m_widget->text();
}

void VisMchLabel::setText(QString text)
{
    m_widget->setText(text);
}

QFont VisMchLabel::textFont() const
{
    return m_widget->font();
}

bool VisMchLabel::hasOwnFont() const
{
    // Qt sets this attribute when setFont() receives a font with attributes of its own and clears
    // it for a default QFont(), which makes the label inherit again.
    return m_widget && m_widget->testAttribute(Qt::WA_SetFont);
}

void VisMchLabel::setTextFont(QFont font)
{
    m_widget->setFont(font);
}

QColor VisMchLabel::textColor() const
{
    return m_widget->textColor();
}

void VisMchLabel::setTextColor(QColor color)
{
    m_widget->setTextColor(color);
}

QColor VisMchLabel::backgroundColor() const
{
    return m_widget->backgroundColor();
}

void VisMchLabel::setBackgroundColor(QColor color)
{
    m_widget->setBackgroundColor(color);
}

bool VisMchLabel::autoFillBackground() const
{
    return m_widget->autoFillBackground();
}

void VisMchLabel::setAutoFillBackground(bool on)
{
    m_widget->setAutoFillBackground(on);
}

VisMchLabel::LabelAngle VisMchLabel::angle() const
{
    // Quarter turns are exact in a double, so == is reliable here; 89.9 would fall through to
    // Angle0.
    const double degrees = m_widget->angle();
    if (degrees == 90)
        return Angle90;
    if (degrees == 270)
        return Angle270;
    if (degrees == 180)
        return Angle180;
    return Angle0;
}

void VisMchLabel::setAngle(LabelAngle angle)
{
    switch (angle) {
    case Angle90:
        m_widget->setAngle(90);
        break;
    case Angle180:
        m_widget->setAngle(180);
        break;
    case Angle270:
        m_widget->setAngle(270);
        break;
    // Takes Angle0 and also any number cast to the enum from outside 0 to 3.
    default:
        m_widget->setAngle(0);
        break;
    }
}

QPoint VisMchLabel::pos()
{
    return widgetPos();
}

void VisMchLabel::setPos(QPoint pos)
{
    moveWidget(pos);
}

bool VisMchLabel::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

void VisMchLabel::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    // Cleared first, so a restart under another kind of parent does not keep the unit of the
    // previous start.
    m_unit = nullptr;
    if (auto *wemUnit = qobject_cast<WemUnit *>(parent()))
        m_unit = qobject_cast<EquipmentUnit *>(wemUnit->equipment().object());
    VisSubUnit::start(controller);
}

void VisMchLabel::refreshState()
{
    // With no unit, or after the unit was destroyed, both marks turn false.
    m_widget->blockedMark = m_unit && m_unit->isBlocked();
    m_widget->manualMark = m_unit && m_unit->isManual();
    m_widget->update();
}

void VisMchLabel::replaceInName(const QString &from, const QString &to, int flags)
{
    VisSubUnit::replaceInName(from, to, flags);
    QString label = m_widget->text();
    replaceNamePart(label, from, to, flags);
    // Works on the text already replaced, so whatever the new part brought in is covered as well.
    underscoresToDots(label, flags);
    setText(label);
}

void VisMchLabel::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    // Without the label flag the text is not compared at all. If the comparison returns false, the
    // base search still runs with the same result variable.
    if (flags.flag(LabelFlag) && matchTextWhole(m_widget->text(), pattern, result))
        return;
    VisSubUnit::matchSearch(pattern, flags, result);
}

void VisMchLabel::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    auto *other = qobject_cast<VisMchLabel *>(target);
    if (!other)
        return;
    other->setText(text());
    // An inherited font stays inherited in the copy.
    if (hasOwnFont())
        other->setTextFont(textFont());
    other->setTextColor(textColor());
    other->setBackgroundColor(backgroundColor());
    other->setAutoFillBackground(autoFillBackground());
    // Copies the widget's raw angle, because angle() and setAngle() would turn a 45 into 0.
    other->m_widget->setAngle(m_widget->angle());
}
