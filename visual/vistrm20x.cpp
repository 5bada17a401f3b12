/*
 * Feeds an LCD panel along two paths that both begin in start(). The number arrives by signal,
 * from the regulator straight to the panel. The background is worked out anew in each
 * refreshState() from the regulator's state and limits, and without a resolved regulator it stays
 * invalid.
 */
#include "visual/vistrm20x.h"

#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "visual/lcdpanel.h"

#include <QtMath>

VisTRM20x::VisTRM20x(QObject *parent)
    : VisSubUnit(parent)
    , m_panel(new LCDPanel)
{
    setOwnedWidget(m_panel);
    m_panel->resize(64, 64);
    connect(m_panel, &LCDPanel::mouseRelease, this, &VisBase::activated);
}

QWidget *VisTRM20x::widget()
{
    return m_panel;
}

QSize VisTRM20x::size() const
{
    return m_panel->size();
}

QPoint VisTRM20x::pos()
{
    return widgetPos();
}

void VisTRM20x::setPos(QPoint pos)
{
    moveWidget(pos);
}

void VisTRM20x::setSize(QSize size)
{
    m_panel->resize(size);
}

// The display has one fixed mode: autoSize() reports false whatever is written here.
void VisTRM20x::setAutoSize(bool)
{
}

void VisTRM20x::setZeroPoint(QPoint)
{
}

void VisTRM20x::setImageSize(QSize size)
{
    m_imageSize = size;
}

bool VisTRM20x::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

int VisTRM20x::brightness(const QColor &colour)
{
    if (!colour.isValid())
        return 0;
    // The weights add up to 1, so white gives 15 (the root of 255, cut). Pure green gives 13 and
    // gets dark digits; pure red gives 7 and gets light ones.
    return int(qSqrt(0.241 * colour.red() + 0.691 * colour.green() + 0.068 * colour.blue()));
}

void VisTRM20x::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    // A restart may follow another point or another regulator: the number listens to
    // one signal only.
    if (m_regulator)
        disconnect(m_regulator, nullptr, m_panel, nullptr);
    // Null when the link leads to nothing or to another class; no signal is then connected.
    m_regulator = qobject_cast<EqTRM20x *>(m_equipment.object());
    VisSubUnit::start(controller);
    if (!m_regulator)
        return;
    if (m_needPoint == 1)
        connect(m_regulator, &EqTRM20x::updateValuePnt1, m_panel, &LCDPanel::updateValue);
    else
        connect(m_regulator, &EqTRM20x::updateValuePnt2, m_panel, &LCDPanel::updateValue);
}

void VisTRM20x::refreshState()
{
    QColor colour;
    if (m_regulator) {
        // Asking the state also hands the point values to the number.
        const int state = m_regulator->runState();
        if (state == 1)
            colour = m_colorOk;
        else if (state == 2)
            colour = m_colorNoCon;
        // A limit outranks the state: a point above its maximum shows m_colorOver even when state
        // 2 has just chosen m_colorNoCon.
        if (m_regulator->isAboveMax(m_needPoint))
            colour = m_colorOver;
        else if (m_regulator->isBelowMin(m_needPoint))
            colour = m_colorBelow;
    }
    m_shownColour = colour;
    m_panel->setColour(colour, brightness(colour) <= DarkBrightness);
}

QList<ComponentProblem> VisTRM20x::problems(int kind)
{
    if (kind != 0 && kind != 2)
        return {};
    if (m_equipment.object())
        return {};
    return {{fullName(), QString(), QStringLiteral("TRM20x‚ DataProvider"), QString()}};
}

void VisTRM20x::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    auto *other = qobject_cast<VisTRM20x *>(target);
    if (!other)
        return;
    other->m_panel->resize(m_panel->size());
    other->setImageSize(m_imageSize);
    // Only the link is copied; the copy resolves its own regulator in its start().
    other->setEquipment(m_equipment);
}
