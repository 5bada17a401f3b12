/*
 * Refreshes a label in two stages: the script runs first, then the sensor's value is written as
 * text. start() resolves the sensor and prepares the script with the label widget; workStop()
 * undoes this in reverse before the base stops. Search and copying work on the links, not on the
 * resolved sensor.
 */
#include "visual/visindicator.h"

#include "equipment/eqmdta.h"
#include "equipment/eqparameters.h"

VisIndicatorWdg::VisIndicatorWdg(QWidget *parent)
    : VisFramedLabel(parent)
{
    setValueIndicatorLook();
}

VisIndicator::VisIndicator(QObject *parent)
    : VisIndicatorBase(new VisIndicatorWdg, PlainActivation, parent)
    , m_script(this, QStringLiteral("lbl"))
{
}

EqMDTA *VisIndicator::sensor() const
{
    return m_sensor;
}

void VisIndicator::start(ProcessController *controller)
{
    VisIndicatorBase::start(controller);
    // Stays null when the equipment is not an EqMDTA; the text is then left to the script.
    m_sensor = resolved<EqMDTA>(equipment());
    m_script.prepare(labelWidget());
}

void VisIndicator::workStop()
{
    m_script.stop();
    m_sensor = nullptr;
    VisIndicatorBase::workStop();
}

void VisIndicator::refreshState()
{
    // A false result ends the refresh here, so the sensor's value is not written either.
    if (!m_script.run())
        return;
    if (!m_sensor)
        return;
    // The sensor's text goes over the script's; the script still has the colours.
    setWidgetText(numbertext::impliedDecimals(m_sensor->valueValue(), m_sensor->valuePointPos()));
}

void VisIndicator::replaceInName(const QString &from, const QString &to, int flags)
{
    VisIndicatorBase::replaceInName(from, to, flags);
    renameInTexts(from, to, flags, false);
}

void VisIndicator::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    // A match on the name ends the search; otherwise the linked equipment is asked, and the
    // parameter set only while result is not 1.
    if (flags.flag(6) && matchTextWhole(objectName(), pattern, result))
        return;
    if (Component *linked = equipment().object()) {
        linked->matchSearch(pattern, flags, result);
        if (result == 1)
            return;
    }
    if (auto *parameters = resolved<EqParameters>(eqParameters()))
        parameters->matchSearch(pattern, flags, result);
}

void VisIndicator::copyContentTo(Component *target)
{
    auto *other = qobject_cast<VisIndicator *>(target);
    if (!other)
        return;
    copyFrameTo(other, false, false);
    other->setScript(script());
    copyLinksTo(other);
}
