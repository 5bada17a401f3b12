/*
 * Colours a line by comparing two variables with the two work values. start() resolves the link
 * into a variable set, and each refreshState() picks one of two stored colours and gives it to the
 * widget. The setters for colours and state values only store, so a change shows at the next
 * refresh.
 */
#include "visual/visrouteline.h"

#include "core/processcontroller.h"
#include "equipment/eqvarset.h"
#include "visual/viscontainer.h"

VisRouteLine::VisRouteLine(QObject *parent)
    : VisLineBase(new VisRouteLineWdg, parent)
    , m_widget(static_cast<VisRouteLineWdg *>(figureWidget()))
{
    connect(m_widget, &VisRouteLineWdg::mouseRelease, this, &VisBase::activated);
}

void VisRouteLine::show()
{
    if (m_widget)
        m_widget->show();
}

void VisRouteLine::hide()
{
    if (m_widget)
        m_widget->hide();
}

QVariant VisRouteLine::getVar(int idx)
{
    return m_varSet ? m_varSet->value(idx) : 0;
}

void VisRouteLine::refreshState()
{
    if (!m_widget)
        return;
    // Without a set both values are 0: the default work values 1 and 1 then give the normal
    // colour, but work values of 0 and 0 would give the work colour.
    const int first = m_varSet ? m_varSet->value(0) : 0;
    const int second = m_varSet ? m_varSet->value(1) : 0;
    // Both must match: with work values 1 and 1, a reading of 1 and 0 stays normal.
    const QColor target = (first == m_work1 && second == m_work2) ? m_workColor : m_normColor;
    // Most lines keep their colour from one second to the next: no repaint for them.
    if (m_widget->lineColor() != target)
        m_widget->setLineColor(target);
}

void VisRouteLine::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    VisLineBase::start(controller);
    m_varSet = qobject_cast<EqVarSet *>(m_link.object());
}

bool VisRouteLine::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

void VisRouteLine::copyContentTo(Component *target)
{
    auto *copy = qobject_cast<VisRouteLine *>(target);
    if (!copy)
        return;
    // The resolved set is not copied; the copy resolves this link when it starts.
    copy->setWemLink(m_link);
    copyFigureTo(copy);
    copy->setWorkColor(m_workColor);
    copy->setNormColor(m_normColor);
    copy->setStateNorm1(m_norm1);
    copy->setStateNorm2(m_norm2);
    copy->setStateWork1(m_work1);
    copy->setStateWork2(m_work2);
}
