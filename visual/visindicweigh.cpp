/*
 * Shows one of three views of a weighing block, chosen by m_options: weight, run state or counter.
 * refreshState() reads all the variables first, lets a lost link override each view, and passes
 * its result to showText(), which sets the label and then announces the change.
 */
#include "visual/visindicweigh.h"

namespace {
const QColor visIndicWeighRed(255, 0, 0);
const QColor visIndicWeighGreen(0, 255, 0);
const QColor visIndicWeighWorking(0, 128, 0);
const QColor visIndicWeighStopped(119, 119, 119);
} // namespace

VisIndicWeighWdg::VisIndicWeighWdg(QWidget *parent)
    : VisFramedLabel(parent)
{
    setValueIndicatorLook();
}

VisIndicWeigh::VisIndicWeigh(QObject *parent)
    : VisIndicatorBase(new VisIndicWeighWdg, PlainActivation, parent)
{
}

void VisIndicWeigh::showText(const QString &text, const QColor &background)
{
    setWidgetText(text);
    if (background.isValid())
        setBackgroundColor(background);
    // Emitted on every call, even when the text is the same as before.
    emit textChanged();
}

void VisIndicWeigh::refreshState()
{
    const float weight = float(getVar(0).toInt());
    const int runState = getVar(1).toInt();
    const QString alarmCode = getVar(2).toString();
    const int linkFault = getVar(3).toInt();
    const quint32 low = quint32(getVar(4).toInt());
    const quint32 high = quint32(getVar(5).toInt());
    // An unknown option leaves the label untouched, even when the link is lost.
    if (m_options != Output && m_options != State && m_options != WeightCnt)
        return;
    if (linkFault > 0) {
        showText(QStringLiteral("НЕТ_СВ"), visIndicWeighRed);
        return;
    }
    switch (m_options) {
    case Output:
        // Run state 2 is the alarm and replaces the weight; otherwise a raw 12345 shows as
        // "12.345".
        if (runState == 2)
            showText(QStringLiteral("Авр-") + alarmCode, visIndicWeighRed);
        else
            showText(QString::number(weight / 1000.0f, 'f', 3), visIndicWeighGreen);
        break;
    case State:
        if (runState == 1)
            showText(QStringLiteral("Работа"), visIndicWeighWorking);
        else if (runState == 2)
            showText(QStringLiteral("Авария! ") + alarmCode, visIndicWeighRed);
        else if (runState == 0)
            showText(QStringLiteral("СТОП"), visIndicWeighStopped);
        else
            showText(QStringLiteral("---"), QColor());
        break;
    case WeightCnt: {
        // Unsigned 32-bit arithmetic: the counter wraps as the block's does.
        const quint32 counter = (high << 16) + low;
        // High word 2 and low word 500 make 131572, and the integer division drops the remainder,
        // showing "131".
        showText(QString::number(counter / 1000u), visIndicWeighGreen);
        break;
    }
    }
}

void VisIndicWeigh::copyContentTo(Component *target)
{
    auto *other = qobject_cast<VisIndicWeigh *>(target);
    if (!other)
        return;
    copyFrameTo(other, false, false);
    copyLinksTo(other);
    other->m_options = m_options;
}
