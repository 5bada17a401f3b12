/*
 * Shows a flow meter's reading as text on green, or a short fault text on red. Each refreshState()
 * reads the variables anew through the base class and picks one of three cases, the lost link
 * before the meter's error and both before the value.
 */
#include "visual/visindicflow.h"

namespace {
const QColor visIndicFlowRed(255, 0, 0);
const QColor visIndicFlowGreen(0, 255, 0);
} // namespace

VisIndicFlowWdg::VisIndicFlowWdg(QWidget *parent)
    : VisFramedLabel(parent)
{
    setValueIndicatorLook();
}

VisIndicFlow::VisIndicFlow(QObject *parent)
    : VisIndicatorBase(new VisIndicFlowWdg, PlainActivation, parent)
{
}

void VisIndicFlow::refreshState()
{
    const int linkFault = getVar(4).toInt();
    const int error = getVar(3).toInt();
    if (linkFault > 0) {
        setWidgetText(QStringLiteral("ErrCon"));
        setBackgroundColor(visIndicFlowRed);
    } else if (error > 0) {
        // With error 7 and state 3 this shows "Err-7" for ErrorCode and "St-3" otherwise.
        if (m_options == ErrorCode)
            setWidgetText(QStringLiteral("Err-%1").arg(error));
        else
            setWidgetText(QStringLiteral("St-%1").arg(getVar(2).toInt()));
        setBackgroundColor(visIndicFlowRed);
    } else {
        setWidgetText(QString::number(getVar(m_valueIndex).toInt()));
        setBackgroundColor(visIndicFlowGreen);
    }
}

void VisIndicFlow::copyContentTo(Component *target)
{
    auto *other = qobject_cast<VisIndicFlow *>(target);
    if (!other)
        return;
    copyFrameTo(other, false, false);
    copyLinksTo(other);
    other->m_valueIndex = m_valueIndex;
    other->m_options = m_options;
}
