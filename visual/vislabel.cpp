/*
 * Drives a framed label from a script. Starting runs the base start and then prepares the script
 * on the widget, each refresh runs the script, and stopping takes the reverse order.
 */
#include "visual/vislabel.h"

#include "visual/vislabelwdg.h"

VisLabel::VisLabel(QObject *parent)
    : VisIndicatorBase(new VisLabelWdg, ActivationWithMessages, parent)
    , m_script(this, QStringLiteral("lbl"))
{
}

VisLabelWdg *VisLabel::labelWdg() const
{
    // The static cast holds because the constructor hands the base a VisLabelWdg.
    return static_cast<VisLabelWdg *>(labelWidget());
}

void VisLabel::start(ProcessController *controller)
{
    VisIndicatorBase::start(controller);
    m_script.prepare(labelWidget());
}

void VisLabel::workStop()
{
    // Stopped first, so the script no longer runs while the base shuts down.
    m_script.stop();
    VisIndicatorBase::workStop();
}

void VisLabel::refreshState()
{
    m_script.run();
}

void VisLabel::replaceInName(const QString &from, const QString &to, int flags)
{
    VisIndicatorBase::replaceInName(from, to, flags);
    renameInTexts(from, to, flags, true);
}

void VisLabel::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    searchLabel(pattern, flags, result);
}

void VisLabel::copyContentTo(Component *target)
{
    auto *other = qobject_cast<VisLabel *>(target);
    if (!other)
        return;
    copyFrameTo(other, true, true);
    other->setScript(script());
    copyLinksTo(other);
}
