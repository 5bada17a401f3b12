/*
 * Moves a trolley bitmap between stored scheme points as the trolley reports its position and
 * gate. refreshState turns the reported values into a point index, a gate shift and a blink flag,
 * and setCurentPosition makes the move through setPos. The blink timer runs from start to
 * workStop, but blink acts only while the flag is set. m_started separates editing, where setPos
 * rewrites the current point, from running, where the points stay as stored.
 */
#include "equipment/vistelega.h"

#include "app/wemimagebox.h"
#include "app/wemunit.h"
#include "core/processcontroller.h"
#include "core/wemtimer.h"
#include "equipment/eqtelega.h"
#include "equipment/vismachwidget.h"
#include "visual/visdeviceproblems.h"

VisTelega::VisTelega(QObject *parent)
    : VisSubUnit(parent)
    , m_widget(new VisMachWidget)
    , m_blinkTimer(new WemTimer(this))
{
    setOwnedWidget(m_widget);
    m_widget->setSize(100, 100);
    m_blinkTimer->setInterval(BlinkPeriodMs);
    connect(m_blinkTimer, &WemTimer::timeout, this, &VisTelega::blink);
    connect(m_widget, &VisMachWidget::mouseRelease, this, &VisBase::activated);
    setImageName(QString());
}

QWidget *VisTelega::widget()
{
    return m_widget;
}

void VisTelega::setImageName(const QString &name)
{
    m_imageName = name;
    // A picture that cannot be loaded shows the placeholder.
    WemImageBox::loadNamedPixmap(name, name + QStringLiteral("_1.bmp"), m_picture);
    m_widget->setPixmap(m_picture);
}

QPoint VisTelega::pos()
{
    return widgetPos();
}

void VisTelega::setPos(QPoint pos)
{
    moveWidget(pos);
    // While running, the position passed in may include the gate offset, and storing it would
    // shift the point itself. Before the start no gate shift applies, so a move by
    // setCurentPosition just writes the same point back.
    if (!m_started && m_curentPosition >= 0 && m_curentPosition < m_positions.size())
        m_positions[m_curentPosition] = pos;
}

void VisTelega::setPosotions(const WemPositionSet &positions)
{
    m_positions = positions;
    // Applied again because the new set may be shorter or have another point at this index.
    setCurentPosition(m_curentPosition);
}

void VisTelega::setZdvOffset(QPoint offset)
{
    m_zdvOffset = offset;
    setCurentPosition(m_curentPosition);
}

void VisTelega::setCurentPosition(int position)
{
    if (position < 0 || m_positions.isEmpty()) {
        // The picture is not moved here; only the index changes.
        m_curentPosition = 0;
        return;
    }
    // With 4 points, position 7 becomes 3, the last index.
    m_curentPosition = qMin(position, m_positions.size() - 1);
    QPoint point = m_positions.at(m_curentPosition);
    // A point (100, 50) with the offset (10, 0) gives (110, 50); the stored point is not changed.
    if (m_gateShifted)
        point += m_zdvOffset;
    setPos(point);
}

void VisTelega::refreshState()
{
    if (!m_started)
        return;
    EqTelega *trolley = m_trolley;
    if (!trolley) {
        setCurentPosition(0);
        return;
    }
    const int gate = trolley->curZdv();
    if (gate != 1 && gate != 2) {
        // The gate's last shift stays: the controller reports no gate position now.
        setCurentPosition(0);
        m_widget->show();
        m_blinking = false;
        return;
    }
    // Set before the calls below, since setCurentPosition reads it to add the offset.
    m_gateShifted = gate == 2;
    if (trolley->curPos() <= 0) {
        // Between positions: the last one reached, blinking.
        setCurentPosition(trolley->lastPos());
        m_blinking = true;
    } else {
        setCurentPosition(trolley->curPos());
        // Blinking may have left the picture hidden, so clearing the flag alone would not bring it
        // back.
        m_widget->show();
        m_blinking = false;
    }
}

void VisTelega::blink()
{
    // isHidden tells whether the widget itself was hidden, not whether its page is on screen, so
    // the toggling does not depend on the page.
    if (m_blinking)
        m_widget->setVisible(m_widget->isHidden());
}

bool VisTelega::canBeChildOf(Component *parent, int)
{
    return qobject_cast<WemUnit *>(parent) != nullptr;
}

void VisTelega::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    m_trolley = qobject_cast<EqTelega *>(m_equipment.object());
    VisSubUnit::start(controller);
    // Resets the index alone; the picture moves at a later refreshState.
    m_curentPosition = 0;
    m_gateShifted = false;
    m_blinking = false;
    m_blinkTimer->start();
    // From here on refreshState takes effect and setPos no longer edits the points.
    m_started = true;
}

void VisTelega::workStop()
{
    m_started = false;
    m_gateShifted = false;
    m_blinking = false;
    m_blinkTimer->stop();
    // The work may stop in the hidden half of a blink.
    m_widget->show();
    m_trolley = nullptr;
    VisSubUnit::workStop();
}

QList<ComponentProblem> VisTelega::problems(int kind)
{
    return deviceProviderProblems(this, qobject_cast<EqTelega *>(m_equipment.object()), kind,
                                  QStringLiteral("нет DataProvider"));
}

void VisTelega::copyContentTo(Component *target)
{
    VisSubUnit::copyContentTo(target);
    auto *other = qobject_cast<VisTelega *>(target);
    if (!other)
        return;
    other->setImageName(m_imageName);
    // The points must come before the position, which is limited to them: position 3 set on an
    // empty set would become 0.
    other->setPosotions(m_positions);
    other->setCurentPosition(m_curentPosition);
    other->setZdvOffset(m_zdvOffset);
    other->setEquipment(m_equipment);
}
